// mmio: files read through an I/O procedure (plain files or an installed one chosen by its
// four-character code), and RIFF chunk descent and ascent over them.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/ByteReader.h"
#include "host/Paths.h"
#include "host/Winmm.h"

namespace host {

// Opens, reads and seeks files by sending messages to an I/O procedure, and walks RIFF chunks on
// top of that. mmioOpen settles which procedure serves the file and keeps it in the handle's
// MMIOINFO; later calls reach it through Call. Descent and ascent use just mmioRead and mmioSeek,
// so they work over an installed procedure as well as over plain files. The list of installed
// procedures is shared and guarded by g_procLock, while a handle has no lock of its own. A handle
// lives from mmioOpen to mmioClose, which deletes it.
struct CMmioFile {
  MMIOINFO info;
};

namespace {

std::mutex g_procLock;
std::vector<std::pair<FOURCC, MmioProc>> g_procs;  // the last one installed for a code wins

// Plain files: the FILE* is the procedure's object.
int32_t PlainFileProc(MMIOINFO* info, uint32_t message, void* data, int32_t value1,
                      int32_t value2) {
  FILE* f = static_cast<FILE*>(info->pInfoObject);
  switch (message) {
    case MMIOM_OPEN: {
      const char* name = static_cast<const char*>(data);
      // The name is tried as given first; only when that fails is it looked up from the current
      // folder regardless of case.
      f = std::fopen(name, "rb");
      if (!f) {
        std::string path;
        if (ResolveDataPath(".", name, path)) f = std::fopen(path.c_str(), "rb");
      }
      if (!f) return int32_t(MMIOERR_CANNOTOPEN);
      info->pInfoObject = f;
      info->lDiskOffset = 0;
      return 0;
    }
    case MMIOM_READ: {
      if (!f || value1 < 0) return -1;
      // A short read at the end of the file is no error: the smaller count is returned, and -1 is
      // kept for a real stream error.
      size_t n = std::fread(data, 1, size_t(value1), f);
      if (std::ferror(f)) return -1;
      info->lDiskOffset += int32_t(n);
      return int32_t(n);
    }
    case MMIOM_SEEK: {
      static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
      if (!f || value2 < 0 || value2 > 2) return -1;
      if (std::fseek(f, value1, kWhence[value2]) != 0) return -1;
      long at = std::ftell(f);
      // Positions travel as int32_t, so one above INT32_MAX is reported as a failure instead of
      // being cut.
      if (at < 0 || at > INT32_MAX) return -1;
      info->lDiskOffset = int32_t(at);
      return info->lDiskOffset;
    }
    case MMIOM_CLOSE:
      if (f) std::fclose(f);
      info->pInfoObject = nullptr;
      return 0;
    default:
      return -1;
  }
}

MmioProc FindProc(FOURCC code) {
  std::lock_guard<std::mutex> lock(g_procLock);
  for (auto it = g_procs.rbegin(); it != g_procs.rend(); ++it)
    if (it->first == code) return it->second;
  return nullptr;
}

// The code of a name of the form ...name.CODE+rest, 0 when it has none.
FOURCC CodeOfName(const char* name) {
  // For "a.ABCD+wav" the last dot before the last plus is at 1 and the plus at 6; the distance of
  // 5 leaves exactly four letters for the code. Any other distance means no code.
  const char* plus = std::strrchr(name, '+');
  if (!plus) return 0;
  const char* dot = nullptr;
  for (const char* p = name; p < plus; ++p)
    if (*p == '.') dot = p;
  if (!dot || plus - dot != 5) return 0;
  return mmioFOURCC(dot[1], dot[2], dot[3], dot[4]);
}

// Where the extension's dot is (npos without one), and where the file part starts.
size_t ExtensionDot(const std::string& name) {
  const size_t cut = name.find_last_of("\\/:");
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  // A dot inside a folder name does not count: in "a.b/c" the dot is at 1 but the file part starts
  // at 4, so there is no extension.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < start ? std::string::npos : dot;
}

int32_t Call(HMMIO file, uint32_t message, void* data, int32_t a, int32_t b) {
  // The procedure gets the handle's own MMIOINFO, so what it stores there at open, such as
  // pInfoObject, is there again at the next message.
  return file->info.pIOProc(&file->info, message, data, a, b);
}

bool ReadExact(HMMIO file, void* buffer, int32_t count) {
  return mmioRead(file, buffer, count) == count;
}

}  // namespace

MmioProc mmioInstallIOProc(FOURCC code, MmioProc proc, uint32_t flags) {
  // Must come before the lock is taken: FindProc locks g_procLock itself, and a std::mutex cannot
  // be locked twice by one thread.
  if (flags & MMIO_FINDPROC) return FindProc(code);
  std::lock_guard<std::mutex> lock(g_procLock);
  if (flags & MMIO_INSTALLPROC) {
    if (!proc) return nullptr;
    g_procs.emplace_back(code, proc);
    return proc;
  }
  if (flags & MMIO_REMOVEPROC) {
    for (auto it = g_procs.rbegin(); it != g_procs.rend(); ++it) {
      // Searched from the newest back; a null proc removes the latest one installed for the code,
      // whichever it is.
      if (it->first == code && (!proc || it->second == proc)) {
        MmioProc removed = it->second;
        // The base of a reverse iterator points one element further on, so the next one's base is
        // the element found.
        g_procs.erase(std::next(it).base());
        return removed;
      }
    }
  }
  return nullptr;
}

// Puts the code, low byte first, before the extension: "a.wav" with the code ABCD becomes
// "a.ABCD+wav", the form CodeOfName reads. A name without an extension becomes "a.ABCD+", and
// mmioRealName turns both back.
std::string mmioProcName(const std::string& name, FOURCC code) {
  const size_t dot = ExtensionDot(name);
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  const char letters[4] = {char(code & 0xFF), char(code >> 8 & 0xFF), char(code >> 16 & 0xFF),
                           char(code >> 24 & 0xFF)};
  return base + "." + std::string(letters, 4) + "+" + ext;
}

std::string mmioRealName(const std::string& name) {
  const size_t dot = ExtensionDot(name);
  // Searching from the dot on leaves a plus in the base name alone: "a+b.wav" comes back
  // unchanged.
  const size_t plus = dot == std::string::npos ? std::string::npos : name.find('+', dot);
  if (plus == std::string::npos) return name;
  const std::string ext = name.substr(plus + 1);
  return name.substr(0, dot) + (ext.empty() ? "" : "." + ext);
}

HMMIO mmioOpen(const char* name, MMIOINFO* info, uint32_t /*flags*/) {
  MMIOINFO local;
  if (info) {
    local.fccIOProc = info->fccIOProc;
    local.pIOProc = info->pIOProc;
    std::memcpy(local.adwInfo, info->adwInfo, sizeof local.adwInfo);
    local.pInfoObject = info->pInfoObject;
  }
  if (!name) {
    if (info) info->wErrorRet = MMSYSERR_INVALPARAM;
    return nullptr;
  }
  if (!local.pIOProc) {
    FOURCC code = local.fccIOProc ? local.fccIOProc : CodeOfName(name);
    if (code) local.pIOProc = FindProc(code);
    // A code the caller asked for must be installed, or the open fails. A code merely found in the
    // name is optional: without a procedure for it, the name is opened as a plain file.
    if (!local.pIOProc && local.fccIOProc) {
      if (info) info->wErrorRet = MMIOERR_FILENOTFOUND;
      return nullptr;
    }
    if (!local.pIOProc) local.pIOProc = &PlainFileProc;
  }
  auto* file = new CMmioFile{local};
  file->info.hmmio = file;
  std::string copy(name);
  int32_t result = Call(file, MMIOM_OPEN, copy.data(), 0, 0);
  // No close message follows a failed open, so a procedure has to release what it took before
  // returning an error.
  if (result != 0) {
    if (info) info->wErrorRet = uint32_t(result);
    delete file;
    return nullptr;
  }
  if (info) info->wErrorRet = 0;
  return file;
}

int32_t mmioRead(HMMIO file, void* buffer, int32_t count) {
  if (!file || !buffer || count < 0) return -1;
  if (count == 0) return 0;
  return Call(file, MMIOM_READ, buffer, count, 0);
}

int32_t mmioSeek(HMMIO file, int32_t offset, int32_t origin) {
  if (!file) return -1;
  return Call(file, MMIOM_SEEK, nullptr, offset, origin);
}

MMRESULT mmioClose(HMMIO file, uint32_t flags) {
  if (!file) return MMSYSERR_INVALHANDLE;
  int32_t result = Call(file, MMIOM_CLOSE, nullptr, int32_t(flags), 0);
  // The handle is gone even when the procedure reports a failed close, so it must not be used
  // again.
  delete file;
  return result == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, uint32_t /*flags*/) {
  if (!file || !info) return MMSYSERR_INVALPARAM;
  *info = file->info;
  return MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  // ckid is the key for MMIO_FINDCHUNK and fccType the one for MMIO_FINDRIFF and MMIO_FINDLIST;
  // without these flags the next chunk matches, whatever it is.
  const FOURCC wantId = chunk->ckid;
  const FOURCC wantType = chunk->fccType;
  // Summed in 64 bits, as offset and size are 32-bit values from the file. A parent with data at 8
  // and size 36 ends the search at 44.
  const int64_t limit = parent ? int64_t(parent->dwDataOffset) + parent->cksize : INT64_MAX;
  for (;;) {
    int32_t at = mmioSeek(file, 0, MMIO_SEEK_CUR);
    if (at < 0) return MMIOERR_CANNOTSEEK;
    if (int64_t(at) + 8 > limit) return MMIOERR_CHUNKNOTFOUND;
    uint8_t header[12];
    if (!ReadExact(file, header, 8)) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found;
    found.ckid = Le32(header);
    found.cksize = Le32(header + 4);
    // For RIFF and LIST this is the offset of the type, not of the first subchunk, because their
    // size counts the four type bytes too.
    found.dwDataOffset = uint32_t(at) + 8;
    const bool group = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (group) {
      if (!ReadExact(file, header + 8, 4)) return MMIOERR_CHUNKNOTFOUND;
      found.fccType = Le32(header + 8);
    }
    bool match;
    if (flags & MMIO_FINDRIFF)
      match = found.ckid == FOURCC_RIFF && found.fccType == wantType;
    else if (flags & MMIO_FINDLIST)
      match = found.ckid == FOURCC_LIST && found.fccType == wantType;
    else if (flags & MMIO_FINDCHUNK)
      match = found.ckid == wantId;
    else
      match = true;
    if (match) {
      *chunk = found;
      // A group is left just behind its type, at its first subchunk; a plain chunk is left at its
      // first data byte.
      if (group) mmioSeek(file, int32_t(found.dwDataOffset + 4), MMIO_SEEK_SET);
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to an even length: data at 20 with size 5 puts the next header at 26. A
    // group that does not match is skipped whole, so its subchunks are not searched.
    int64_t next = int64_t(found.dwDataOffset) + found.cksize + (found.cksize & 1);
    if (next > limit || next > INT32_MAX) return MMIOERR_CHUNKNOTFOUND;
    if (mmioSeek(file, int32_t(next), MMIO_SEEK_SET) != int32_t(next)) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t /*flags*/) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  // Worked out from the chunk alone, so it does not matter how much of the data was read. The
  // padding byte is skipped as in mmioDescend, which must have filled the chunk.
  int64_t next = int64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
  if (next > INT32_MAX) return MMIOERR_CANNOTSEEK;
  return mmioSeek(file, int32_t(next), MMIO_SEEK_SET) == int32_t(next) ? MMSYSERR_NOERROR
                                                                       : MMIOERR_CANNOTSEEK;
}

}  // namespace host
