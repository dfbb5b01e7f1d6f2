// The reader callback sets by type, the playable formats, and the choice of a reader by name.
#include "sound/SoundReader.h"

#include <cctype>
#include <cstring>

#include "core/files/FileManager.h"
#include "platform/DebugLog.h"
#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/SoundSource.h"
#include "sound/WavReader.h"
#include "sound/library/SoundInternal.h"

namespace Vorngen {

namespace {

// Matches sound files to one of three formats and to the callbacks that decode them. The type that
// ResolveSoundFile returns, after it may have rewritten the name, selects a set through
// SampleReaders or StreamReaders. Both tables are indexed by type minus one, so their rows must
// keep the order of SoundReaderType. DescribeSoundFile takes a separate path: it goes by the
// leading bytes, not the extension, and runs the header code over memory.
const SoundReaderSet kSampleSets[] = {
    {&WavOpen, &WavRead, nullptr, &WavClose},
    {&ApcSampleOpen, &ApcSampleRead, nullptr, &ApcSampleClose},
    {&OggOpen, &OggRead, nullptr, &OggClose},
};
// APC has its own functions here, with another state type than in the sample table, so an APC
// state must stay with the table that opened it.
const SoundReaderSet kStreamSets[] = {
    {&WavOpen, &WavRead, &WavSeek, &WavClose},
    {&ApcStreamOpen, &ApcStreamRead, &ApcStreamSeek, &ApcStreamClose},
    {&OggOpen, &OggRead, &OggSeek, &OggClose},
};

// The file part of a data name (after the last '\', '/' or drive colon).
size_t FilePartStart(const std::string& name) {
  // For wav\voix\a12.wav the last separator is at 8, so the file part starts at 9.
  const size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? 0 : cut + 1;
}

// Only `a` is folded, so `b` must be given in lower case.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  // Both must end together: ".wave" agrees with ".wav" for four characters but has one left over,
  // so it differs.
  return i == a.size() && !b[i];
}

}  // namespace

const SoundReaderSet* SampleReaders(int type) {
  return type >= kReaderWav && type <= kReaderOgg ? &kSampleSets[type - 1] : nullptr;
}

const SoundReaderSet* StreamReaders(int type) {
  return type >= kReaderWav && type <= kReaderOgg ? &kStreamSets[type - 1] : nullptr;
}

bool IsPlayableFormat(uint32_t channels, uint32_t bits, uint32_t rate) {
  // The library takes the rate first and the channels last; all three are plain integers, so a
  // swap would compile unnoticed.
  return soundlib::PlayableFormat(rate, bits, channels);
}

void LogUnplayableFormat(const char* reader, const char* path, uint16_t tag, uint32_t channels,
                         uint32_t bits, uint32_t rate) {
  LogSoundFileError(reader, path, soundlib::UnplayableFormatLog(tag, bits, channels, rate).c_str());
}

int ReaderTypeFromName(const char* name) {
  if (!name) return kReaderNone;
  const std::string text(name);
  const size_t dot = text.rfind('.');
  // A dot before the file part belongs to a folder: in v1.2\boom the dot is at 2 and the file part
  // starts at 5, so there is no extension.
  if (dot == std::string::npos || dot < FilePartStart(text)) return kReaderNone;
  const std::string extension = text.substr(dot);
  if (EqualNoCase(extension, ".wav")) return kReaderWav;
  if (EqualNoCase(extension, ".apc")) return kReaderApc;
  if (EqualNoCase(extension, ".ogg")) return kReaderOgg;
  return kReaderNone;
}

std::string OggFallbackName(const std::string& name) {
  const size_t start = FilePartStart(name);
  const size_t dot = name.rfind('.');
  // Without this test, a dot in a folder name would make `end - start` wrap around. Only the last
  // extension goes: a.b.wav keeps a.b.
  const size_t end = dot == std::string::npos || dot < start ? name.size() : dot;
  return "ogg\\" + name.substr(start, end - start) + ".ogg";
}

int ResolveSoundFile(CFileManager& files, std::string& name) {
  const int type = ReaderTypeFromName(name.c_str());
  // Only WAV names are tried on disk; an APC or Ogg type comes back without proof that the file
  // exists.
  if (type != kReaderWav) return type;
  FileHandle handle = 0;
  if (files.Open(handle, name.c_str(), "rb")) {
    files.Close(handle);
    return kReaderWav;
  }
  // The fallback is not tried here, so a missing Ogg file shows up only when its reader opens it.
  name = OggFallbackName(name);
  return kReaderOgg;
}

int SeekReaderSource(ISoundSource& source, int offset, int origin) {
  const int from = origin == 1 ? 0 : origin == 2 ? 1 : origin == 4 ? 2 : -1;
  if (from < 0 || !source.Seek(offset, from)) return -1;
  return source.Tell();
}

namespace {

bool StartsWith(const uint8_t* bytes, size_t size, const char* magic) {
  const size_t n = std::strlen(magic);
  return size >= n && std::memcmp(bytes, magic, n) == 0;
}

// The header of an APC file whose data is all there.
bool DescribeApc(const uint8_t* bytes, size_t size, SoundFileDescription& info, std::string& why) {
  int32_t pcmBytes = 0, rate = 0, stereo = 0;
  // The size is tested first because AdpcmReadHeader gets no length and could read past a short
  // buffer.
  const int code =
      size < kApcHeaderSize ? kAdpcmNotApc : AdpcmReadHeader(bytes, &pcmBytes, &rate, &stereo);
  if (code != kAdpcmOk) {
    AdpcmGetErrorText(code, &why);
    return false;
  }
  info = {"APC", stereo ? 2u : 1u, static_cast<uint32_t>(rate), 16,
          static_cast<uint32_t>(pcmBytes)};
  // PCM bytes become samples per channel: 16-bit stereo takes 4 bytes for each, mono 2, so 176400
  // stereo bytes are 44100.
  if (size - kApcHeaderSize < ApcDataSize(pcmBytes / (stereo ? 4 : 2), stereo != 0)) {
    why = "the data is shorter than the header announces";
    return false;
  }
  return true;
}

}  // namespace

bool DescribeSoundFile(const char* path, const uint8_t* bytes, size_t size,
                       SoundFileDescription& info, std::string& why) {
  CMemorySource source(bytes, size);
  if (StartsWith(bytes, size, "RIFF")) {
    WavInfo wav;
    std::string reason;
    if (!ReadWavHeader(source, wav, path, &reason))
      return why = "not a WAV file the reader accepts: " + reason, false;
    info = {"WAV", wav.format.channels, wav.format.rate, wav.format.bits, wav.dataSize};
    return true;
  }
  if (StartsWith(bytes, size, "VORN_APC")) return DescribeApc(bytes, size, info, why);
  if (StartsWith(bytes, size, "OggS")) {
    OggVorbis_File decoder{};
    info = {"Ogg Vorbis", 0, 0, 16, 0};
    if (!OpenOggDecoder(&source, &decoder, info.pcmBytes, info.rate, info.channels, path))
      return why = "not an Ogg Vorbis file the reader accepts", false;
    // The decoder reads through the local `source`, so it must be cleared before that goes out of
    // scope.
    ov_clear(&decoder);
    return true;
  }
  why = "neither WAV, APC nor Ogg Vorbis";
  return false;
}

void LogSoundFileError(const char* reader, const char* path, const char* why) {
  LogMessage("Erreur( %s ) : %s : %s\n", reader, path ? path : "", why);
}

}  // namespace Vorngen
