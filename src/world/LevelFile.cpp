// Checked reads of level-file fields.
#include "world/LevelFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "core/Engine.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Strings up to this length are read without measuring the bytes left first, as the file
// manager reads them.
constexpr int32_t kShortString = 4096;

// The buffer of the last image on this thread, kept for the next when it is no larger than this:
// a level loaded again or after another of its size reads into memory the cache still holds.
constexpr int kKeptBuffer = 4 << 20;
thread_local std::unique_ptr<char[]> t_keptBuffer;
thread_local int t_keptSize = 0;

// At least size bytes (one at least); capacity tells how many.
std::unique_ptr<char[]> TakeBuffer(int size, int& capacity) {
  if (t_keptBuffer && t_keptSize >= size) {
    capacity = t_keptSize;
    t_keptSize = 0;
    return std::move(t_keptBuffer);
  }
  capacity = std::max(size, 1);
  return std::unique_ptr<char[]>(new (std::nothrow) char[capacity]);
}

void KeepBuffer(std::unique_ptr<char[]> buffer, int size) {
  if (!buffer || size > kKeptBuffer || (t_keptBuffer && t_keptSize >= size)) return;
  t_keptBuffer = std::move(buffer);
  t_keptSize = size;
}

}  // namespace

CFileManager& LevelFile::Files() { return GetEngine()->GetFileManager(); }

LevelFileImage::LevelFileImage(FileHandle file) : m_file(file) {
  CFileManager& files = LevelFile::Files();
  const int at = files.Tell(file);
  const int size = files.GetSize(file);
  if (at < 0 || size < at) return;
  m_bytes = TakeBuffer(size, m_capacity);
  if (!m_bytes) return;
  if (at > 0 && !files.Seek(file, 0, 0)) {
    KeepBuffer(std::move(m_bytes), m_capacity);
    return;
  }
  int read = 0;
  while (read < size) {
    const int n = files.Read(file, m_bytes.get() + read, size - read);
    if (n <= 0) break;
    read += n;
  }
  if (read != size) {
    files.Seek(file, at, 0);
    KeepBuffer(std::move(m_bytes), m_capacity);
    return;
  }
  m_size = size;
  m_at = at;
  m_active = true;
  m_outer = t_innermost;
  t_innermost = this;
}

LevelFileImage::~LevelFileImage() {
  if (!m_active) return;
  t_innermost = m_outer;
  LevelFile::Files().Seek(m_file, m_at, 0);
  KeepBuffer(std::move(m_bytes), m_capacity);
}

bool LevelFile::ReadFromFile(FileHandle file, void* out, int count) {
  return Files().Read(file, out, count) == count;
}

bool LevelFile::StringFromImage(LevelFileImage& image, std::string& value) {
  int32_t length = 0;
  if (image.Read(&length, 4) != 4) return false;
  if (length < 1) {
    value.clear();
    return true;
  }
  const int left = image.Left();
  if (length > kShortString && length > left) return false;
  if (length > left) {
    image.m_at += left;  // a cut string is consumed, as a short file read consumes it
    return false;
  }
  value.assign(image.m_bytes.get() + image.m_at, static_cast<size_t>(length));
  image.m_at += length;
  return true;
}

bool LevelFile::Seek(FileHandle file, int offset) {
  LevelFileImage* image = LevelFileImage::Of(file);
  if (!image) return Files().Seek(file, offset, 0);
  // Beyond the image, the file says whether the position exists (a loose file goes past its
  // end, an archive entry does not).
  if ((offset < 0 || offset > image->m_size) && !Files().Seek(file, offset, 0)) return false;
  image->m_at = offset;
  return true;
}

bool LevelFile::StoredStringSlow(FileHandle file, const void* payload, std::string_view& value) {
  std::string text;
  if (!String(file, text)) return false;
  if (text.empty()) {
    value = "";
    return true;
  }
  return CPayloadStore::Text(payload, text.data(), text.size(), value);
}

int LevelFile::BytesLeft(FileHandle file) {
  const int at = Tell(file);
  const int size = Size(file);
  return at < 0 || size < at ? -1 : size - at;
}

bool LevelFile::Count(FileHandle file, int32_t& count, int minBytes, const char* what) {
  if (!Int32(file, count)) return false;
  const int left = BytesLeft(file);
  if (count < 0 || left < 0 || static_cast<int64_t>(count) * minBytes > left) {
    LogMessage("Erreur( LevelFile \\ Count ) : nombre de %s invalide (%d) !\n", what, count);
    return false;
  }
  return true;
}

}  // namespace Vorngen
