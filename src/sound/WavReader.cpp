// WAV reader: the RIFF walk to the format record and the data, and its reader callbacks.
#include "sound/WavReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "host/ByteReader.h"
#include "sound/library/SoundInternal.h"

namespace Vorngen {

namespace {

// Reads WAV files by walking their RIFF chunks to the first PCM byte, and supplies a source that
// goes through the multimedia I/O calls. CFastFileSource opens, reads and seeks with the mmio
// functions, whose messages FastIOProc passes on to a CGameFileSource. WavOpen lets ReadWavHeader
// check the file and leave it at its data, which is where WavRead then starts. The I/O procedure
// is shared by the open fast sources, so a use count under this lock decides when it is installed
// and removed.
std::mutex g_fastLock;
// Each open CFastFileSource holds one use; the procedure is installed on going from 0 to 1 and
// removed on going back to 0.
int g_fastUses = 0;

constexpr uint32_t kMinFormatBytes = 16;
// The fields up to the bits fill 16 bytes; what follows goes to `extra`, and stays zero when the
// record is shorter.
constexpr uint32_t kFormatBytes = 24;

using host::Le16;
using host::Le32;

bool ReadExactly(ISoundSource& source, void* buffer, int count) {
  return source.Read(buffer, count) == count;
}

// Finds the chunk `id` between the source's position and `end`, skipping others (with their
// pad byte); leaves the source at its data. The size is bounded by `end`.
bool FindChunk(ISoundSource& source, const char* id, int64_t end, uint32_t& size,
               uint32_t& declared) {
  for (;;) {
    const int at = source.Tell();
    if (at < 0 || at + 8 > end) return false;
    uint8_t header[8];
    if (!ReadExactly(source, header, 8)) return false;
    declared = Le32(header + 4);
    const int64_t dataAt = at + 8;
    // `declared` keeps the announced size for skipping, `size` what fits: with a header at 36,
    // 1000 bytes declared and an end of 500, the data starts at 44 and `size` is 456.
    size = static_cast<uint32_t>(std::min<int64_t>(declared, end - dataAt));
    if (std::memcmp(header, id, 4) == 0) return true;
    // Chunks start on even offsets: 5 bytes of data at 44 put the next header at 50. The 64-bit
    // sum cannot wrap on a huge declared size, and the test against `end` comes before the cast to
    // int.
    const int64_t next = dataAt + declared + (declared & 1);
    if (next >= end || !source.Seek(static_cast<int>(next), 0)) return false;
  }
}

WavReaderState* State(void* state) { return static_cast<WavReaderState*>(state); }

}  // namespace

void InstallFastIOProc() {
  std::lock_guard<std::mutex> lock(g_fastLock);
  // Installing under the lock keeps a second opener from going on before the procedure is there.
  if (g_fastUses == 0) host::mmioInstallIOProc(kFastIOCode, &FastIOProc, host::MMIO_INSTALLPROC);
  ++g_fastUses;
}

void RemoveFastIOProc() {
  std::lock_guard<std::mutex> lock(g_fastLock);
  if (g_fastUses == 0) return;
  if (--g_fastUses == 0) host::mmioInstallIOProc(kFastIOCode, &FastIOProc, host::MMIO_REMOVEPROC);
}

int GetFastIOUseCount() {
  std::lock_guard<std::mutex> lock(g_fastLock);
  return g_fastUses;
}

int32_t FastIOProc(host::MMIOINFO* info, uint32_t message, void* data, int32_t value1,
                   int32_t value2) {
  if (!info) return -1;
  // pInfoObject changes its meaning: it is the file manager when the open message arrives and the
  // opened source afterwards, so `file` must not be used in the open case.
  auto* file = static_cast<CGameFileSource*>(info->pInfoObject);
  switch (message) {
    case host::MMIOM_OPEN: {
      auto* files = static_cast<CFileManager*>(info->pInfoObject);
      // Cleared before anything can fail, so that a failed open never leaves the file manager to
      // be taken for a source.
      info->pInfoObject = nullptr;
      if (!data) return static_cast<int32_t>(host::MMIOERR_CANNOTOPEN);
      const std::string path = host::mmioRealName(static_cast<const char*>(data));
      std::unique_ptr<CGameFileSource> opened(new (std::nothrow) CGameFileSource());
      if (!opened || !opened->Open(files, path.c_str()))
        return static_cast<int32_t>(host::MMIOERR_CANNOTOPEN);
      info->lDiskOffset = opened->Tell();
      // Ownership passes to the info record here; the close message deletes the source.
      info->pInfoObject = opened.release();
      return 0;
    }
    case host::MMIOM_READ: {
      if (!file || !data || value1 <= 0) return 0;
      const int n = file->Read(data, value1);
      if (n < 0) return -1;
      info->lDiskOffset = file->Tell();
      return n;
    }
    case host::MMIOM_SEEK:
      if (!file || value2 < host::MMIO_SEEK_SET || value2 > host::MMIO_SEEK_END ||
          !file->Seek(value1, value2))
        return -1;
      info->lDiskOffset = file->Tell();
      return info->lDiskOffset;
    case host::MMIOM_CLOSE:
      // The last position must be taken before the delete, which closes the handle.
      if (file) info->lDiskOffset = file->Tell();
      delete file;
      info->pInfoObject = nullptr;
      return 0;
    default:
      return -1;
  }
}

bool CFastFileSource::Open(CFileManager* files, const char* path) {
  Close();
  if (!files || !path) return false;
  // The procedure must be in place before mmioOpen names it by its code; a failed open gives the
  // use back.
  InstallFastIOProc();
  host::MMIOINFO info;
  info.pInfoObject = files;
  m_file = host::mmioOpen(host::mmioProcName(path, kFastIOCode).c_str(), &info, host::MMIO_READ);
  if (!m_file) RemoveFastIOProc();
  return m_file != nullptr;
}

int CFastFileSource::Read(void* buffer, int count) {
  return m_file ? host::mmioRead(m_file, buffer, count) : -1;
}

bool CFastFileSource::Seek(int offset, int origin) {
  return m_file && host::mmioSeek(m_file, offset, origin) >= 0;
}

int CFastFileSource::Tell() { return m_file ? host::mmioSeek(m_file, 0, host::MMIO_SEEK_CUR) : -1; }

// Measures by seeking to the end and back, so the position moves for a moment; if it cannot be
// restored the result is -1.
int CFastFileSource::GetSize() {
  const int at = Tell();
  if (at < 0) return -1;
  const int end = host::mmioSeek(m_file, 0, host::MMIO_SEEK_END);
  return host::mmioSeek(m_file, at, host::MMIO_SEEK_SET) == at ? end : -1;
}

void CFastFileSource::Close() {
  if (!m_file) return;
  // The close message still goes through the procedure, so the use is given up only afterwards.
  host::mmioClose(m_file, 0);
  m_file = nullptr;
  RemoveFastIOProc();
}

bool ReadWavHeader(ISoundSource& source, WavInfo& info, const char* path, std::string* why) {
  // The log's words, and the tools' (English).
  auto refuse = [&](const std::string& log, const std::string& text) {
    LogSoundFileError("WavOpen", path, log.c_str());
    if (why) *why = text;
    return false;
  };
  // A refusal can leave `info` partly filled, so its fields count only when the result is true.
  info = WavInfo();
  const int fileSize = source.GetSize();
  uint8_t riff[12];
  if (fileSize < 12 || !source.Seek(0, 0) || !ReadExactly(source, riff, 12) ||
      std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return refuse("pas un fichier RIFF WAVE", "not a RIFF WAVE file");
  // The RIFF size leaves out its own first 8 bytes: a size of 500 ends the walk at 508 even in a
  // file of 1000 bytes, and a size beyond the file is cut to the file.
  const int64_t riffEnd = std::min<int64_t>(fileSize, 8 + static_cast<int64_t>(Le32(riff + 4)));
  uint32_t size = 0, declared = 0;
  if (!FindChunk(source, "fmt ", riffEnd, size, declared))
    return refuse("chunk \"fmt \" introuvable", "no \"fmt \" chunk");
  const int formatAt = source.Tell();
  uint8_t record[kFormatBytes] = {};
  // `size` below `declared` means that the record runs past the end of the RIFF data.
  if (declared < kMinFormatBytes || size < declared ||
      !ReadExactly(source, record, static_cast<int>(std::min(declared, kFormatBytes))))
    return refuse("chunk \"fmt \" trop court", "\"fmt \" chunk too short");
  info.formatSize = declared;
  WavFormatRecord& f = info.format;
  f.tag = Le16(record);
  f.channels = Le16(record + 2);
  f.rate = Le32(record + 4);
  f.byteRate = Le32(record + 8);
  f.blockAlign = Le16(record + 12);
  f.bits = Le16(record + 14);
  std::memcpy(f.extra, record + 16, sizeof f.extra);
  if (!IsPlayableFormat(f.channels, f.bits, f.rate))
    return refuse(soundlib::UnplayableFormatLog(f.tag, f.bits, f.channels, f.rate),
                  soundlib::UnplayableFormatText(f.tag, f.bits, f.channels, f.rate));
  // Out of "fmt ": past its data and its pad byte.
  const int64_t after = formatAt + static_cast<int64_t>(declared) + (declared & 1);
  // The position is worked out from `formatAt` because at most 24 bytes of the record were read:
  // 18 bytes at 20 lead to 38.
  if (after >= riffEnd || !source.Seek(static_cast<int>(after), 0) ||
      !FindChunk(source, "data", riffEnd, size, declared))
    return refuse("chunk \"data\" introuvable", "no \"data\" chunk");
  // `size` is the bounded one, so a data chunk cut short by the end of the file is accepted with
  // the bytes that are there.
  if (size == 0) return refuse("chunk \"data\" vide", "empty \"data\" chunk");
  if (size > kSoundMaxPcmBytes)
    return refuse("chunk \"data\" trop grand", "\"data\" chunk too large");
  info.dataSize = size;
  info.dataStart = source.Tell();
  return info.dataStart >= 0 || refuse("fichier illisible", "unreadable file");
}

int WavOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state) {
  WavReaderState* s = State(state);
  if (!s || !pcmBytes || !rate || !bits || !channels) return 0;
  // On either failure the outputs stay unwritten and the file is closed.
  if (!s->file.Open(s->files, path)) return 0;
  if (!ReadWavHeader(s->file, s->info, path)) {
    s->file.Close();
    return 0;
  }
  *pcmBytes = s->info.dataSize;
  *rate = s->info.format.rate;
  *bits = s->info.format.bits;
  *channels = s->info.format.channels;
  return 1;
}

int WavRead(void* buffer, uint32_t count, void* state) {
  WavReaderState* s = State(state);
  if (!s || !buffer || count > kSoundMaxPcmBytes) return 0;
  // A short read counts as a failure, though the bytes it delivered have already moved the
  // position.
  return s->file.Read(buffer, static_cast<int>(count)) == static_cast<int>(count) ? 1 : 0;
}

int WavSeek(int offset, int origin, void* state) {
  WavReaderState* s = State(state);
  // Positions count from the start of the file, header included, not from the first PCM byte.
  return s ? SeekReaderSource(s->file, offset, origin) : 0;
}

int WavClose(void* state) {
  WavReaderState* s = State(state);
  if (!s) return 0;
  // Only the file is closed; the state itself remains the caller's.
  s->file.Close();
  return 1;
}

}  // namespace Vorngen
