// Checked reads of level-file fields through the engine core's file manager: little-endian
// numbers and length-prefixed strings, each failing on a cut file, and record counts bounded by
// the bytes that remain. While a LevelFileImage of a handle lives on the thread, the reads of
// that handle come from the image, with the file manager's results and positions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/files/FileManager.h"
#include "render3d/3DVector.h"
#include "world/PayloadStore.h"

namespace Vorngen {

class LevelFileImage;

struct LevelFile {
  static CFileManager& Files();
  static bool Int32(FileHandle file, int32_t& value) { return Fixed(file, value); }
  static bool Float(FileHandle file, float& value) { return Fixed(file, value); }
  static bool Byte(FileHandle file, uint8_t& value) { return Fixed(file, value); }
  static bool Vector(FileHandle file, C3DVector& value);
  static bool String(FileHandle file, std::string& value);
  // A string kept in the store of a payload made by CPayloadStore::New, with a zero byte after
  // it; false as above, or when the store has no room.
  static bool String(FileHandle file, const void* payload, std::string_view& value);
  // Position, size and absolute seek; -1 or false when the file cannot tell or move.
  static int Tell(FileHandle file);
  static int Size(FileHandle file);
  static bool Seek(FileHandle file, int offset);
  // Bytes between the position and the end; -1 when the file cannot tell.
  static int BytesLeft(FileHandle file);
  // A count of records of at least minBytes bytes each; false, logged with what names the
  // records, for a negative count or one that the bytes left cannot hold.
  static bool Count(FileHandle file, int32_t& count, int minBytes, const char* what);

 private:
  template <typename T>
  static bool Fixed(FileHandle file, T& value);
  static bool ReadFromFile(FileHandle file, void* out, int count);
  static bool StringFromImage(LevelFileImage& image, std::string& value);
  static bool StoredStringSlow(FileHandle file, const void* payload, std::string_view& value);
};

// An open file read whole with one call: the field reads of the handle on this thread are served
// from memory until the image is destroyed, which moves the file to the position reached. When
// the file cannot be measured or read whole, nothing changes and the reads go to the file
// manager. The thread keeps the buffer of its last image, up to a few megabytes, for the next.
class LevelFileImage {
 public:
  explicit LevelFileImage(FileHandle file);
  ~LevelFileImage();
  LevelFileImage(const LevelFileImage&) = delete;
  LevelFileImage& operator=(const LevelFileImage&) = delete;

  bool IsActive() const { return m_active; }

 private:
  friend struct LevelFile;
  // The image serving the handle on this thread, if any.
  static LevelFileImage* Of(FileHandle file) {
    for (LevelFileImage* image = t_innermost; image; image = image->m_outer)
      if (image->m_file == file) return image;
    return nullptr;
  }
  // Copies up to count bytes and moves past them, as a file read does; the count copied.
  int Read(void* out, int count) {
    const int n = std::clamp(count, 0, Left());
    if (n > 0) std::memcpy(out, m_bytes.get() + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
  }
  int Left() const { return std::max(0, m_size - m_at); }

  static inline thread_local LevelFileImage* t_innermost = nullptr;

  FileHandle m_file;
  std::unique_ptr<char[]> m_bytes;  // not zeroed first: the read fills it
  int m_capacity = 0;               // its length, at least m_size
  int m_size = 0;
  int m_at = 0;
  bool m_active = false;
  LevelFileImage* m_outer = nullptr;
};

// A number: from the image when one serves the handle, else from the file.
template <typename T>
bool LevelFile::Fixed(FileHandle file, T& value) {
  LevelFileImage* image = LevelFileImage::Of(file);
  if (!image) return ReadFromFile(file, &value, sizeof(T));
  if (image->Left() >= static_cast<int>(sizeof(T))) {  // a copy of a known size, inline
    std::memcpy(&value, image->m_bytes.get() + image->m_at, sizeof(T));
    image->m_at += static_cast<int>(sizeof(T));
    return true;
  }
  return image->Read(&value, sizeof(T)) == sizeof(T);
}

inline int LevelFile::Tell(FileHandle file) {
  if (LevelFileImage* image = LevelFileImage::Of(file)) return image->m_at;
  return Files().Tell(file);
}

inline int LevelFile::Size(FileHandle file) {
  if (LevelFileImage* image = LevelFileImage::Of(file)) return image->m_size;
  return Files().GetSize(file);
}

inline bool LevelFile::Vector(FileHandle file, C3DVector& value) {
  LevelFileImage* image = LevelFileImage::Of(file);
  if (image && image->Left() >= 12) {
    float xyz[3];
    image->Read(xyz, 12);
    value = C3DVector(xyz[0], xyz[1], xyz[2]);
    return true;
  }
  return Float(file, value.x) && Float(file, value.y) && Float(file, value.z);
}

inline bool LevelFile::String(FileHandle file, std::string& value) {
  LevelFileImage* image = LevelFileImage::Of(file);
  if (!image) return Files().ReadString(file, value);
  if (image->Left() > 4) {  // the common case inline: a whole string of at least one byte
    const char* at = image->m_bytes.get() + image->m_at;
    int32_t length;
    std::memcpy(&length, at, 4);
    if (length >= 1 && length <= image->Left() - 4) {
      // The image never overlaps the string: an append to the emptied string copies without
      // the overlap checks of assign (a third of its cost for a short string).
      value.clear();
      value.append(at + 4, static_cast<size_t>(length));
      image->m_at += 4 + length;
      return true;
    }
  }
  return StringFromImage(*image, value);
}

inline bool LevelFile::String(FileHandle file, const void* payload, std::string_view& value) {
  LevelFileImage* image = LevelFileImage::Of(file);
  if (image && image->Left() > 4) {  // the common case inline, as for a string
    const char* at = image->m_bytes.get() + image->m_at;
    int32_t length;
    std::memcpy(&length, at, 4);
    if (length >= 1 && length <= image->Left() - 4) {
      if (!CPayloadStore::Text(payload, at + 4, static_cast<size_t>(length), value)) return false;
      image->m_at += 4 + length;
      return true;
    }
  }
  return StoredStringSlow(file, payload, value);
}

}  // namespace Vorngen
