// Sound fixtures: tones as samples, the signal-to-noise ratio, and a game file tree whose sounds
// are loose files or entries of an archive, read through the file manager. WAV files come from
// the authoring WAV writer.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "core/files/FileManager.h"
#include "host/Paths.h"

namespace soundtest {

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline std::string PcmBytes(const std::vector<int16_t>& samples) {
  std::string s;
  for (int16_t v : samples) Put16(s, static_cast<uint16_t>(v));
  return s;
}

// frames x channels interleaved samples of a sine (the same in every channel).
inline std::vector<int16_t> Sine(size_t frames, int channels, int rate, double hz,
                                 double amplitude) {
  std::vector<int16_t> out;
  out.reserve(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(std::lround(v)));
  }
  return out;
}

// Signal-to-noise ratio in dB of `decoded` against `original`.
inline double SnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < original.size() && i < decoded.size(); ++i) {
    signal += static_cast<double>(original[i]) * original[i];
    const double e = static_cast<double>(original[i]) - decoded[i];
    noise += e * e;
  }
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

inline bool RefuseDisc(int, void*) { return false; }

// A fresh temporary folder, removed with its contents at the end (the benchmarks have no
// test support library).
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombra-snd-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path m_path;
};

// Game files under a temporary root: loose ones on the hard disk, archived ones in the
// installed "cmn_cmn.bf" of disc 1. Mount writes the archive and the install list.
class SoundFileTree {
 public:
  SoundFileTree() {
    host::FlushPathCache();
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetDataFolder("datas");
    files.SetLanguageIndex(0);
    files.SetQualityIndex(Vorngen::kQualityMedium);
    files.SetMediaCallback(&RefuseDisc, nullptr);
  }
  ~SoundFileTree() {
    files.Reset();
    host::FlushPathCache();
  }
  void Add(const std::string& name, const std::string& bytes, bool archived) {
    if (archived) {
      archive.AddFile(name, bytes, authoring::Compression::Never);
      ++archivedCount;
    } else {
      dir.Write("root/cmn/Cmn/" + Slashes(name), bytes);
    }
    list.AddFile(name, archived ? 0 : 255, archived);
  }
  bool Mount() {
    if (archivedCount) {
      dir.Write("root/cd1/cmn_cmn.bf", archive.Build());
      list.AddBigFile("cmn_cmn.bf", 0, true);
    }
    dir.Write("root/cmn/Cmn/ins/install.INS", list.Text());
    return files.ReadInstallList("INS\\Install.ins");
  }

  TempFolder dir;
  Vorngen::CFileManager files;

 private:
  static std::string Slashes(std::string name) {
    for (char& c : name)
      if (c == '\\') c = '/';
    return name;
  }
  authoring::CBigFileWriter archive;
  authoring::CInstallListWriter list;
  int archivedCount = 0;
};

}  // namespace soundtest
