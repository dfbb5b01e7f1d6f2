// Loading sprite containers through the program's file callbacks, and the check of a whole
// container that every later call relies on.
#include <cstring>

#include "platform/DebugLog.h"
#include "sprite/SprLocal.h"

namespace sprlib {
namespace {

// Reads a whole container into the caller's buffer through registered callbacks, then checks it
// before marking it as loaded. The callbacks must be registered first and are shared, with the
// serial counter, by both kinds of load. Load clears the library words, has Check validate the
// header and tables, and Check passes each picture to a Checker that follows its rows run by run.
// Only a container that passes gets a nonzero serial in its header.
struct FileCallbacks {
  SprOpenCallback open = nullptr;
  SprReadCallback read = nullptr;
  SprCloseCallback close = nullptr;
  void* context = nullptr;
};
FileCallbacks g_files;
uint32_t g_lastSerial = 0;

// Returns false so that a failing check can log its reason and return in one statement.
bool Damaged(const char* path, const char* what) {
  LogMessage("Erreur( SprLib \\ Load ) : %s endommagé : %s !\n", path, what);
  return false;
}

// Walks the container's pictures once; `walked` counts the bytes read of row tables and rows,
// which may not exceed the file (pictures sharing bytes cannot make the check or a draw long).
class Checker {
 public:
  // Pictures lie after the frame table (from `picturesAt` on), where Spr_Modoff and the
  // library words never write.
  Checker(const uint8_t* data, uint32_t size, uint32_t picturesAt, const char* path)
      : m_data(data), m_size(size), m_picturesAt(picturesAt), m_path(path) {}

  // Follows each row from its offset in the leading table until its runs cover exactly `width`
  // pixels. Offsets are relative to the block, and every read is bounded by `length` first.
  bool Picture(uint32_t offset, uint32_t length, uint32_t width, uint32_t height,
               uint32_t pixelBytes) {
    if (width > sprfile::kMaxSide || height > sprfile::kMaxSide)
      return Damaged(m_path, "image trop grande");
    // The order matters: `offset > m_size` is ruled out before the subtraction, which would
    // otherwise wrap.
    if (offset < m_picturesAt || offset > m_size || length > m_size - offset)
      return Damaged(m_path, "image hors de la zone des images");
    if (height == 0) return true;
    if (length / 4 < height) return Damaged(m_path, "table des lignes hors de l'image");
    if (!Walk(4u * height)) return false;
    const uint8_t* block = m_data + offset;
    for (uint32_t y = 0; y < height; ++y) {
      uint32_t at = host::Le32(block + 4 * y);
      // An offset equal to `length` passes here, which suits a zero-width row; a wider one fails
      // at its first control byte.
      if (at > length) return Damaged(m_path, "ligne hors de l'image");
      for (uint32_t covered = 0; covered < width;) {
        if (at >= length) return Damaged(m_path, "ligne coupée");
        const uint8_t c = block[at++];
        const uint32_t n = (c & 0x7Fu) + 1;
        // Runs may not cross the row's end: at width 10 with 8 covered, control byte 0x02 means 3
        // pixels and is refused.
        if (n > width - covered) return Damaged(m_path, "plage au-delà de la ligne");
        uint32_t bytes = 1;
        if (c & sprfile::kOpaqueRun) {
          bytes += n * pixelBytes;
          if (n * pixelBytes > length - at) return Damaged(m_path, "pixels hors de l'image");
          at += n * pixelBytes;
        }
        if (!Walk(bytes)) return false;
        covered += n;
      }
    }
    return true;
  }

 private:
  // Keeps `m_walked` at or below `m_size`, so the subtraction cannot wrap.
  bool Walk(uint32_t bytes) {
    if (bytes > m_size - m_walked) return Damaged(m_path, "images partagées au-delà du fichier");
    m_walked += bytes;
    return true;
  }
  const uint8_t* m_data;
  uint32_t m_size;
  uint32_t m_picturesAt;
  const char* m_path;
  uint32_t m_walked = 0;
};

bool Check(const uint8_t* data, uint32_t size, bool spw, const char* path) {
  using namespace sprfile;
  if (size < kHeaderSize) return Damaged(path, "en-tête coupé");
  if (std::memcmp(data, spw ? kSpwMagic : kSprMagic, 4) != 0)
    return Damaged(path, spw ? "pas un fichier SPW" : "pas un fichier SPR");
  if (host::Le16(data + 4) != kVersion) return Damaged(path, "version inconnue");
  const uint32_t color = host::Le16(data + 6);
  if (color != kColorDirect && color != kColorIndexed)
    return Damaged(path, "codage des couleurs inconnu");
  // `size` must therefore be the container's exact length, not the capacity of a larger buffer.
  if (host::Le32(data + kTotalSizeAt) != size) return Damaged(path, "taille différente du fichier");
  const uint32_t tableAt = FrameTableAt(static_cast<uint16_t>(color));
  if (tableAt > size) return Damaged(path, "palette coupée");
  const uint32_t frames = host::Le32(data + kFrameCountAt);
  const uint32_t entry = spw ? kFaceEntrySize * kFaceCount : kFrameEntrySize;
  // Dividing avoids an overflowing product and keeps the table's end within `size`. A
  // direct-colour SPR of 1000 bytes has room for (1000 - 24) / 20 = 48 frames.
  if (frames > (size - tableAt) / entry) return Damaged(path, "table des images coupée");
  Checker checker(data, size, tableAt + frames * entry, path);
  const uint32_t pixelBytes = PixelBytes(static_cast<uint16_t>(color));
  for (uint32_t f = 0; f < frames; ++f) {
    const uint8_t* e = data + tableAt + f * entry;
    if (!spw) {
      if (!checker.Picture(host::Le32(e + 12), host::Le32(e + 16), host::Le16(e), host::Le16(e + 2),
                           pixelBytes))
        return false;
      continue;
    }
    for (int k = 0; k < kFaceCount; ++k, e += kFaceEntrySize) {
      const uint32_t w = host::Le16(e + 4), h = host::Le16(e + 6);
      // An empty face is skipped with its offset and length unchecked, whereas an SPR frame of
      // zero size still has them checked.
      if (w == 0 || h == 0) continue;
      if (!checker.Picture(host::Le32(e + 8), host::Le32(e + 12), w, h, pixelBytes)) return false;
    }
  }
  return true;
}

int Load(const char* path, void* buffer, int32_t size, bool spw) {
  if (!path || !buffer || size <= 0) return kSprErrArgument;
  if (!g_files.open || !g_files.read || !g_files.close) return kSprErrNotReady;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const uint32_t handle = g_files.open(path, g_files.context);
  if (!handle) {
    LogMessage("Erreur( SprLib \\ Load ) : Ouverture %s impossible !\n", path);
    return kSprErrFile;
  }
  int32_t got = 0;
  bool failed = false;
  // A read may deliver fewer bytes than asked; the loop continues until the buffer is full or a
  // call returns zero or less.
  while (got < size) {
    const int32_t n = g_files.read(handle, bytes + got, size - got, g_files.context);
    if (n <= 0) break;
    if (n > size - got) {
      failed = true;  // a callback that fills more than it was given
      break;
    }
    got += n;
  }
  g_files.close(handle, g_files.context);
  const uint32_t length = static_cast<uint32_t>(size);
  // Done before any failure return below, so serial values stored in the file never pass for a
  // completed load.
  if (length >= sprfile::kHeaderSize) std::memset(bytes + sprfile::kLibraryWordsAt, 0, 8);
  if (failed || got != size) {
    LogMessage("Erreur( SprLib \\ Load ) : Lecture %s impossible (%d octets sur %d) !\n", path, got,
               size);
    return kSprErrFile;
  }
  if (!Check(bytes, length, spw, path)) return kSprErrDamaged;
  // Zero means not loaded, so the counter skips it on wrapping: 0xFFFFFFFF is followed by 1.
  if (++g_lastSerial == 0) ++g_lastSerial;
  Set32(bytes + sprfile::kLibraryWordsAt, g_lastSerial);
  return kSprOk;
}

}  // namespace

// Loads return kSprErrNotReady after this until callbacks are registered again.
void ResetFileCallbacks() { g_files = FileCallbacks(); }

}  // namespace sprlib

// A call with a missing callback changes nothing, leaving the earlier set in force.
int Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close,
                     void* context) {
  if (!open || !read || !close) return kSprErrArgument;
  sprlib::g_files = {open, read, close, context};
  return kSprOk;
}

int Spr_Load(const char* path, void* buffer, int32_t size) {
  return sprlib::Load(path, buffer, size, false);
}

int Spw_Load(const char* path, void* buffer, int32_t size) {
  return sprlib::Load(path, buffer, size, true);
}
