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
class LevelFileReader;

struct LevelFile {
  static CFileManager& Files();
  static bool Int32(FileHandle file, int32_t& value);
  static bool Float(FileHandle file, float& value);
  static bool Byte(FileHandle file, uint8_t& value);
  static bool Vector(FileHandle file, C3DVector& value);
  static bool String(FileHandle file, std::string& value);
  // A string kept in the store of a payload made by CPayloadStore::New, with a zero byte after
  // it; false as above, or when the store has no room.
  static bool String(FileHandle file, const void* payload, std::string_view& value);
  // A string as a view of its bytes: in the image while one serves the handle (the view lasts
  // as long as the image), else read into scratch; false as above.
  static bool StringView(FileHandle file, std::string& scratch, std::string_view& value);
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
  friend class LevelFileReader;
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
  friend class LevelFileReader;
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

// The reads of LevelFile on one handle, with the image serving it on this thread looked up once:
// the same results and positions. For the fields of one record, while no image of the handle is
// made or destroyed.
class LevelFileReader {
 public:
  explicit LevelFileReader(FileHandle file) : m_file(file), m_image(LevelFileImage::Of(file)) {}

  bool Int32(int32_t& value) { return Fixed(value); }
  bool Float(float& value) { return Fixed(value); }
  bool Byte(uint8_t& value) { return Fixed(value); }
  bool Vector(C3DVector& value);
  bool String(std::string& value);
  bool String(const void* payload, std::string_view& value);
  bool StringView(std::string& scratch, std::string_view& value);
  int Tell() const { return m_image ? m_image->m_at : LevelFile::Files().Tell(m_file); }
  int Size() const { return m_image ? m_image->m_size : LevelFile::Files().GetSize(m_file); }

 private:
  template <typename T>
  [[gnu::always_inline]] bool Fixed(T& value);
  // The length of a whole string of at least one byte at the image's position, with its bytes
  // after it; 0 for any other (no image, an empty, negative or cut string).
  int32_t WholeString() const {
    if (!m_image || m_image->Left() <= 4) return 0;
    int32_t length;
    std::memcpy(&length, At(), 4);
    return length >= 1 && length <= m_image->Left() - 4 ? length : 0;
  }
  const char* At() const { return m_image->m_bytes.get() + m_image->m_at; }

  FileHandle m_file;
  LevelFileImage* m_image;  // null when the reads go to the file manager
};

// A number: from the image when one serves the handle, else from the file.
template <typename T>
inline bool LevelFileReader::Fixed(T& value) {
  if (!m_image) return LevelFile::ReadFromFile(m_file, &value, sizeof(T));
  if (m_image->Left() >= static_cast<int>(sizeof(T))) {  // a copy of a known size, inline
    std::memcpy(&value, At(), sizeof(T));
    m_image->m_at += static_cast<int>(sizeof(T));
    return true;
  }
  return m_image->Read(&value, sizeof(T)) == sizeof(T);
}

inline bool LevelFileReader::Vector(C3DVector& value) {
  if (m_image && m_image->Left() >= 12) {
    float xyz[3];
    m_image->Read(xyz, 12);
    value = C3DVector(xyz[0], xyz[1], xyz[2]);
    return true;
  }
  return Float(value.x) && Float(value.y) && Float(value.z);
}

inline bool LevelFileReader::String(std::string& value) {
  if (const int32_t length = WholeString()) {
    // The image never overlaps the string: an append to the emptied string copies without
    // the overlap checks of assign (a third of its cost for a short string).
    value.clear();
    value.append(At() + 4, static_cast<size_t>(length));
    m_image->m_at += 4 + length;
    return true;
  }
  if (!m_image) return LevelFile::Files().ReadString(m_file, value);
  return LevelFile::StringFromImage(*m_image, value);
}

inline bool LevelFileReader::String(const void* payload, std::string_view& value) {
  if (const int32_t length = WholeString()) {
    if (!CPayloadStore::Text(payload, At() + 4, static_cast<size_t>(length), value)) return false;
    m_image->m_at += 4 + length;
    return true;
  }
  return LevelFile::StoredStringSlow(m_file, payload, value);
}

inline bool LevelFileReader::StringView(std::string& scratch, std::string_view& value) {
  if (const int32_t length = WholeString()) {
    value = std::string_view(At() + 4, static_cast<size_t>(length));
    m_image->m_at += 4 + length;
    return true;
  }
  if (!String(scratch)) return false;
  value = scratch;
  return true;
}

inline bool LevelFile::Int32(FileHandle file, int32_t& value) {
  return LevelFileReader(file).Int32(value);
}
inline bool LevelFile::Float(FileHandle file, float& value) {
  return LevelFileReader(file).Float(value);
}
inline bool LevelFile::Byte(FileHandle file, uint8_t& value) {
  return LevelFileReader(file).Byte(value);
}

inline int LevelFile::Tell(FileHandle file) { return LevelFileReader(file).Tell(); }
inline int LevelFile::Size(FileHandle file) { return LevelFileReader(file).Size(); }

inline bool LevelFile::Vector(FileHandle file, C3DVector& value) {
  return LevelFileReader(file).Vector(value);
}

inline bool LevelFile::String(FileHandle file, std::string& value) {
  return LevelFileReader(file).String(value);
}

inline bool LevelFile::String(FileHandle file, const void* payload, std::string_view& value) {
  return LevelFileReader(file).String(payload, value);
}

inline bool LevelFile::StringView(FileHandle file, std::string& scratch,
                                  std::string_view& value) {
  return LevelFileReader(file).StringView(scratch, value);
}

}  // namespace Vorngen
