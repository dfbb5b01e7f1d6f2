// Checked reads of level-file fields.
#include "world/LevelFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Core.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Strings up to this length are read without measuring the bytes left first, as the file
// manager reads them.
constexpr int32_t kShortString = 4096;

}  // namespace

CFileManager& LevelFile::Files() { return CCore::GetInstance()->GetFileManager(); }

LevelFileImage::LevelFileImage(FileHandle file) : m_file(file) {
  CFileManager& files = LevelFile::Files();
  const int at = files.Tell(file);
  const int size = files.GetSize(file);
  if (at < 0 || size < at) return;
  m_bytes.reset(new (std::nothrow) char[size > 0 ? size : 1]);
  if (!m_bytes || (at > 0 && !files.Seek(file, 0, 0))) {
    m_bytes.reset();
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
    m_bytes.reset();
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

int LevelFile::Tell(FileHandle file) {
  if (LevelFileImage* image = LevelFileImage::Of(file)) return image->m_at;
  return Files().Tell(file);
}

int LevelFile::Size(FileHandle file) {
  if (LevelFileImage* image = LevelFileImage::Of(file)) return image->m_size;
  return Files().GetSize(file);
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
