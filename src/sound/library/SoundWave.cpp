// Sound library WAV loading: the RIFF WAV reader behind the file forms, read through mmio from
// plain files or, by the "VBFM" I/O procedure, from the current big-file archive.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/files/BigFile.h"
#include "host/ByteReader.h"
#include "host/Winmm.h"
#include "platform/DebugLog.h"
#include "sound/library/SoundInternal.h"
#include "sound/library/SoundManager.h"

namespace soundlib {

// Reads RIFF WAVE files through mmio for the sound manager, from disk or from the current big-file
// archive. WaveFileInfo opens the file, checks its chunks and leaves it at the first sample byte,
// so it has to succeed before WaveFileRead or WaveFileSeek can work on the reader. The manager's
// file forms create a reader, pass it with these functions as callbacks to LoadSound or
// OpenStream, and delete it when that call fails. Archive access goes through one process-wide
// pointer, which the I/O procedure consults when a file is opened.
struct WaveFileReader {
  host::HMMIO file = nullptr;
  host::MMCKINFO riff;
  host::MMCKINFO chunk;
  uint32_t formatBytes = 0;
  uint32_t dataBytes = 0;
  uint8_t format[20] = {};
  CSoundManager* manager = nullptr;
  Vorngen::CBigFile* archive = nullptr;  // the current archive at the first open
  bool firstOpen = true;
  std::string refusal;  // why the last information call failed, in English for the tools
};

}  // namespace soundlib

namespace {

using soundlib::WaveFileReader;

constexpr host::FOURCC kBigFileCode = host::mmioFOURCC('V', 'B', 'F', 'M');
// Shared by all managers, with null meaning plain files. It is atomic because BigFileIOProc and
// CurrentBigFile load it without taking the I/O lock.
std::atomic<Vorngen::CBigFile*> g_bigFile{nullptr};

using host::Le16;
using host::Le32;

// Serves mmio requests from an archive. The open case stores the archive in pInfoObject and its
// handle in adwInfo[0], and the later messages work from those two, so a file stays tied to the
// archive it was opened from even after SetBigFile changes the current one.
int32_t BigFileIOProc(host::MMIOINFO* info, uint32_t message, void* data, int32_t value1,
                      int32_t value2) {
  auto* archive = static_cast<Vorngen::CBigFile*>(info->pInfoObject);
  const int handle = info->adwInfo[0];
  switch (message) {
    case host::MMIOM_OPEN: {
      const std::string path = host::mmioRealName(static_cast<const char*>(data));
      Vorngen::CBigFile* current = g_bigFile.load();
      int opened = 0;
      // A handle of zero or less counts as a failed open even when Open itself reports success.
      // Nothing is stored in info before this test passes.
      if (!current || !current->Open(path.c_str(), &opened, Vorngen::kBigFileBinary) || opened <= 0)
        return int32_t(host::MMIOERR_CANNOTOPEN);
      info->adwInfo[0] = opened;
      info->pInfoObject = current;
      // lDiskOffset has to follow the archive's own position, so it is refreshed after the open
      // and after each successful read or seek.
      info->lDiskOffset = current->Tell(opened);
      return 0;
    }
    case host::MMIOM_READ: {
      if (!archive || value1 < 0) return -1;
      int got = 0;
      if (!archive->Read(handle, data, uint32_t(value1), &got)) return -1;
      info->lDiskOffset = archive->Tell(handle);
      return archive->IsEof(handle) == 1 ? 0 : got;
    }
    case host::MMIOM_SEEK: {
      // value1 is the offset and value2 the origin: 0 from the start, 1 from the current position,
      // 2 from the end.
      if (!archive || value2 < 0 || value2 > 2) return -1;
      if (!archive->Seek(handle, value1, value2)) return -1;
      info->lDiskOffset = archive->Tell(handle);
      return info->lDiskOffset;
    }
    case host::MMIOM_CLOSE: {
      if (!archive) return 1;
      info->lDiskOffset = archive->Tell(handle);
      return archive->Close(handle) ? 0 : 1;
    }
    default:
      return -1;
  }
}

// Clearing the handle makes a second call harmless, which matters because reopening, refusal,
// WaveFileClose and DeleteWaveReader all come through here.
void CloseReaderFile(WaveFileReader* r) {
  if (r->file) host::mmioClose(r->file, 0);
  r->file = nullptr;
}

// Why a file is refused: the log's words and the tools' (English).
struct Refusal {
  const char* log;
  const char* text;
};
constexpr Refusal kNotWave{"pas un fichier RIFF WAVE", "not a RIFF WAVE file"};
constexpr Refusal kNoFormat{"bloc \"fmt \" absent", "no \"fmt \" chunk"};
constexpr Refusal kFormatSize{"taille du bloc \"fmt \" refusee",
                              "\"fmt \" chunk of a size other than 16 to 20 bytes"};
constexpr Refusal kFormatCut{"bloc \"fmt \" tronque", "\"fmt \" chunk cut short"};
constexpr Refusal kNoData{"bloc \"data\" absent", "no \"data\" chunk"};
constexpr Refusal kUnreadable{"fichier illisible", "unreadable file"};
constexpr Refusal kEmptyData{"bloc \"data\" vide", "empty \"data\" chunk"};

// Common exit for a file that opened but cannot be used. It keeps the English text for
// WaveFileRefusal, logs the French one and closes the file, so later reads and seeks on the reader
// fail. It returns 0 so that WaveFileInfo can return its result directly.
int RefuseWave(WaveFileReader* r, const char* name, const char* log, const std::string& text) {
  r->refusal = text;
  LogMessage("Erreur( CSoundManager \\ WaveFileInfo ) : %s : %s\n", log, name);
  CloseReaderFile(r);
  return 0;
}

int RefuseWave(WaveFileReader* r, const char* name, const Refusal& why) {
  return RefuseWave(r, name, why.log, why.text);
}

int RefuseFormat(WaveFileReader* r, const char* name, uint16_t tag, uint32_t bits,
                 uint32_t channels, uint32_t rate) {
  return RefuseWave(r, name, soundlib::UnplayableFormatLog(tag, bits, channels, rate).c_str(),
                    soundlib::UnplayableFormatText(tag, bits, channels, rate));
}

}  // namespace

namespace soundlib {

namespace {
// The WAVE format tag for IEEE floating-point samples; here it only changes the wording of the
// messages.
constexpr uint16_t kFloatTag = 3;
}

std::string UnplayableFormatLog(uint16_t tag, uint32_t bits, uint32_t channels, uint32_t rate) {
  char text[192];
  std::snprintf(text, sizeof text,
                "format non lisible : %u bits%s, %u voie(s), %u Hz (la bibliotheque joue du PCM de "
                "8 ou 16 bits, 1 ou 2 voies, 100 a 100000 Hz)",
                bits, tag == kFloatTag ? " en virgule flottante" : "", channels, rate);
  return text;
}

// Tag 3 with 32 bits, 2 channels and 44100 Hz gives "32-bit floating-point samples, 2 channels,
// 44100 Hz: ...". snprintf cuts the text to the buffer, so a longer wording needs a larger array.
std::string UnplayableFormatText(uint16_t tag, uint32_t bits, uint32_t channels, uint32_t rate) {
  char text[192];
  std::snprintf(text, sizeof text,
                "%u-bit%s samples, %u channel%s, %u Hz: the sound library plays PCM of 8 or 16 "
                "bits, 1 or 2 channels, 100 to 100000 Hz",
                bits, tag == kFloatTag ? " floating-point" : "", channels, channels == 1 ? "" : "s",
                rate);
  return text;
}

// Returns null when memory runs out instead of throwing; the callers turn that into SM_ERR_ALLOC.
// The manager is kept for its I/O lock, needed on a reopen.
WaveFileReader* NewWaveReader(CSoundManager* manager) {
  auto* r = new (std::nothrow) WaveFileReader();
  if (r) r->manager = manager;
  return r;
}

// Accepts null, and closes the file if it is still open, so no WaveFileClose is needed first.
void DeleteWaveReader(void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  if (!r) return;
  CloseReaderFile(r);
  delete r;
}

// Returns 1 with the file placed on the first byte of sample data, or 0 with the file closed and
// the reason in refusal. It may be called again on the same reader, which reopens the file and
// parses it from the start.
int WaveFileInfo(const char* name, uint32_t* dataBytes, uint32_t* samplesPerSec,
                 uint32_t* bitsPerSample, uint32_t* channels, void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  if (!r || !name) return 0;
  // Without this, a reopen would overwrite the handle of the previous open and leak it.
  CloseReaderFile(r);
  if (r->firstOpen) {
    r->archive = g_bigFile.load();
    r->firstOpen = false;
    r->file = host::mmioOpen(name, nullptr, host::MMIO_READ);
  } else {
    // A reopen reads from the archive of the first open, whatever is current now.
    CMaybeLock lock(r->manager ? r->manager->IoLock() : nullptr);
    // The open procedure takes its archive from the global pointer, so the remembered one is
    // swapped in just for this call and the previous one put back. SetBigFile and MakeBigFileName
    // take the same lock, so they neither see the temporary value nor have their change undone by
    // the store.
    Vorngen::CBigFile* previous = g_bigFile.exchange(r->archive);
    r->file = host::mmioOpen(name, nullptr, host::MMIO_READ);
    g_bigFile.store(previous);
  }
  // The reader may carry results from an earlier call; clearing them keeps WaveFileRefusal and
  // WaveFileFormatTag from reporting the previous open.
  r->refusal.clear();
  r->formatBytes = 0;
  if (!r->file) {
    r->refusal = "file not found";
    return 0;
  }

  r->riff = host::MMCKINFO();
  r->riff.fccType = host::mmioFOURCC('W', 'A', 'V', 'E');
  if (host::mmioDescend(r->file, &r->riff, nullptr, host::MMIO_FINDRIFF) != 0)
    return RefuseWave(r, name, kNotWave);
  r->chunk = host::MMCKINFO();
  r->chunk.ckid = host::mmioFOURCC('f', 'm', 't', ' ');
  if (host::mmioDescend(r->file, &r->chunk, &r->riff, host::MMIO_FINDCHUNK) != 0)
    return RefuseWave(r, name, kNoFormat);
  // 16 to 20 bytes: PCM with at most an extra-size word and two bytes; anything else unread.
  if (r->chunk.cksize < 16 || r->chunk.cksize > sizeof r->format)
    return RefuseWave(r, name, kFormatSize);
  r->formatBytes = r->chunk.cksize;
  // The size check above keeps this read within the 20 bytes of format. A short count means the
  // file ends inside the chunk.
  if (host::mmioRead(r->file, r->format, int32_t(r->formatBytes)) != int32_t(r->formatBytes))
    return RefuseWave(r, name, kFormatCut);
  // Leaves the format chunk, so that the search for the data chunk starts at the next chunk
  // header. The search only goes forward, so a data chunk placed before the format chunk is not
  // found.
  if (host::mmioAscend(r->file, &r->chunk, 0) != 0) return RefuseWave(r, name, kFormatCut);
  // Fields of the WAVE format block, little-endian: tag at 0, channels at 2, rate at 4, bits per
  // sample at 14. Rate bytes 44 AC 00 00 read as 0xAC44, or 44100 Hz.
  const uint32_t rate = Le32(r->format + 4), bits = Le16(r->format + 14),
                 channelCount = Le16(r->format + 2);
  if (!PlayableFormat(rate, bits, channelCount))
    return RefuseFormat(r, name, Le16(r->format), bits, channelCount, rate);
  r->chunk = host::MMCKINFO();
  r->chunk.ckid = host::mmioFOURCC('d', 'a', 't', 'a');
  if (host::mmioDescend(r->file, &r->chunk, &r->riff, host::MMIO_FINDCHUNK) != 0)
    return RefuseWave(r, name, kNoData);
  // The data cannot go past the end of the file.
  const int32_t at = host::mmioSeek(r->file, 0, host::MMIO_SEEK_CUR);
  const int32_t end = host::mmioSeek(r->file, 0, host::MMIO_SEEK_END);
  // Going to the end was only to measure the file; the position must return to the first data
  // byte, where WaveFileRead will start.
  if (at < 0 || end < at || host::mmioSeek(r->file, at, host::MMIO_SEEK_SET) != at)
    return RefuseWave(r, name, kUnreadable);
  // With a declared size of 1000, data starting at 44 and a file of 544 bytes, 500 bytes are kept.
  // A file cut short therefore still plays as far as it goes.
  r->dataBytes = std::min<uint32_t>(r->chunk.cksize, uint32_t(end - at));
  if (r->dataBytes == 0) return RefuseWave(r, name, kEmptyData);
  if (r->dataBytes < r->chunk.cksize)
    LogMessage(
        "Erreur( CSoundManager \\ WaveFileInfo ) : bloc \"data\" plus long que le "
        "fichier, %u octets gardes : %s\n",
        r->dataBytes, name);
  // Each output is optional, and none is written unless the whole file was accepted.
  if (dataBytes) *dataBytes = r->dataBytes;
  if (samplesPerSec) *samplesPerSec = rate;
  if (bitsPerSample) *bitsPerSample = bits;
  if (channels) *channels = channelCount;
  return 1;
}

// Still answers after a refusal for an unplayable format, since closing the file does not clear
// the format block. Gives 0 when no format chunk of an accepted size was found.
uint16_t WaveFileFormatTag(void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  return r && r->formatBytes ? Le16(r->format) : 0;
}

// The pointer belongs to the reader and is valid until the next WaveFileInfo call or the reader's
// deletion. Null means that nothing was refused.
const char* WaveFileRefusal(void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  return r && !r->refusal.empty() ? r->refusal.c_str() : nullptr;
}

// All or nothing: a short read gives 0, even though some bytes may have reached the destination.
// It does not stop at the end of the data chunk, so the caller must keep within the size from
// WaveFileInfo.
int WaveFileRead(void* destination, uint32_t bytes, void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  if (!r || !r->file || bytes > INT32_MAX) return 0;
  return host::mmioRead(r->file, destination, int32_t(bytes)) == int32_t(bytes) ? 1 : 0;
}

// Offsets are positions in the file, not in the sample data: kSeekStart with 0 lands on the RIFF
// header. Returns the new position, or -1 without an open file or with an unknown origin.
int32_t WaveFileSeek(int32_t offset, int origin, void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  if (!r || !r->file) return -1;
  int32_t whence;
  switch (origin) {
    case kSeekStart:
      whence = host::MMIO_SEEK_SET;
      break;
    case kSeekCurrent:
      whence = host::MMIO_SEEK_CUR;
      break;
    case kSeekEnd:
      whence = host::MMIO_SEEK_END;
      break;
    default:
      return -1;
  }
  return host::mmioSeek(r->file, offset, whence);
}

int WaveFileClose(void* reader) {
  auto* r = static_cast<WaveFileReader*>(reader);
  if (r) CloseReaderFile(r);
  return 1;
}

}  // namespace soundlib

// The reader is deleted here if loading fails. On success it stays with the sound, and
// kLoadOwnsReader records that.
int CSoundManager::LoadSoundFile(const char* name, SoundData* sound, uint32_t loadFlags) {
  if (!CheckOpen()) return 0;
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  if (!sound) return Fail(SM_ERR_ARGUMENT, 2);
  soundlib::WaveFileReader* reader = soundlib::NewWaveReader(this);
  if (!reader) return Fail(SM_ERR_ALLOC, 0);
  std::string archiveName = MakeBigFileName(name);
  if (!LoadSound(archiveName.c_str(), sound, &soundlib::WaveFileInfo, &soundlib::WaveFileRead,
                 &soundlib::WaveFileClose, reader, loadFlags)) {
    soundlib::DeleteWaveReader(reader);
    return 0;
  }
  sound->loadFlags |= kLoadOwnsReader;
  return 1;
}

// Shared by the plain and 3D forms: null params select OpenStream, others OpenStream3D. The reader
// is deleted here on failure and belongs to the stream on success, marked by kStreamOwnsReader.
int CSoundManager::OpenStreamFileCommon(const char* name, Sound3DParams* params, uint32_t flags,
                                        SoundStream** stream) {
  ClearError();
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  soundlib::WaveFileReader* reader = soundlib::NewWaveReader(this);
  if (!reader) return Fail(SM_ERR_ALLOC, 0);
  std::string archiveName = MakeBigFileName(name);
  const int opened = params
                         ? OpenStream3D(archiveName.c_str(), params, flags, stream,
                                        &soundlib::WaveFileInfo, &soundlib::WaveFileRead,
                                        &soundlib::WaveFileSeek, &soundlib::WaveFileClose, reader)
                         : OpenStream(archiveName.c_str(), flags, stream, &soundlib::WaveFileInfo,
                                      &soundlib::WaveFileRead, &soundlib::WaveFileSeek,
                                      &soundlib::WaveFileClose, reader);
  if (!opened) {
    soundlib::DeleteWaveReader(reader);
    return 0;
  }
  (*stream)->flags |= kStreamOwnsReader;
  return 1;
}

int CSoundManager::OpenStreamFile(const char* name, uint32_t flags, SoundStream** stream) {
  return OpenStreamFileCommon(name, nullptr, flags, stream);
}

int CSoundManager::OpenStream3DFile(const char* name, Sound3DParams* params, uint32_t flags,
                                    SoundStream** stream) {
  ClearError();
  // Null has to be refused here, because OpenStreamFileCommon would take it as a request for a
  // stream without 3D.
  if (!params || params->tag != kSound3DParamsTag) return Fail(SM_ERR_ARGUMENT, 2);
  return OpenStreamFileCommon(name, params, flags, stream);
}

// The notify block is copied into the stream after a successful open, so the caller's own copy
// need not outlive the call.
int CSoundManager::OpenStreamFileNotify(const SoundStreamNotify* notify, const char* name,
                                        uint32_t flags, SoundStream** stream) {
  ClearError();
  if (!notify) return Fail(SM_ERR_ARGUMENT, 1);
  if (!OpenStreamFile(name, flags, stream)) return 0;
  (*stream)->notify = *notify;
  return 1;
}

int CSoundManager::OpenStream3DFileNotify(const SoundStreamNotify* notify, const char* name,
                                          Sound3DParams* params, uint32_t flags,
                                          SoundStream** stream) {
  ClearError();
  if (!notify) return Fail(SM_ERR_ARGUMENT, 1);
  if (!OpenStream3DFile(name, params, flags, stream)) return 0;
  (*stream)->notify = *notify;
  return 1;
}

// Passing null returns to plain files. Readers that have already opened once keep their own
// archive for reopens. The archive is not owned here and must outlive the readers that use it.
int CSoundManager::SetBigFile(Vorngen::CBigFile* archive) {
  soundlib::CMaybeLock lock(IoLock());
  g_bigFile.store(archive);
  return 1;
}

Vorngen::CBigFile* CSoundManager::CurrentBigFile() { return g_bigFile.load(); }

// With a current archive, the name is marked with the "VBFM" code so that mmio routes the open to
// BigFileIOProc; otherwise it is returned unchanged and opens as a plain file. A null name gives
// an empty string.
std::string CSoundManager::MakeBigFileName(const char* name) {
  soundlib::CMaybeLock lock(IoLock());
  if (!name) return std::string();
  if (!g_bigFile.load()) return name;
  return host::mmioProcName(name, kBigFileCode);
}

// Repeated calls succeed without registering the procedure twice. It must be installed before
// names made for an archive can be opened.
int CSoundManager::InstallBigFileIOProc() {
  if (m_ioProcInstalled) return 1;
  if (!host::mmioInstallIOProc(kBigFileCode, &BigFileIOProc, host::MMIO_INSTALLPROC))
    return Fail(SM_ERR_IO_PROC, 1);
  m_ioProcInstalled = true;
  return 1;
}

int CSoundManager::RemoveBigFileIOProc() {
  if (!m_ioProcInstalled) return Fail(SM_ERR_IO_PROC, 0);
  m_ioProcInstalled = false;
  if (!host::mmioInstallIOProc(kBigFileCode, &BigFileIOProc, host::MMIO_REMOVEPROC))
    return Fail(SM_ERR_IO_PROC, 0);
  return 1;
}
