// Compressed file: binds an LZSS codec to a duplicate descriptor of an open file.
#include "core/files/CompressedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace Vorngen {

// Runs an LZSS codec over a private descriptor and buffer, starting at the stream's current
// position. The codec moves its bytes through BufferCallback and repositions through SeekCallback,
// both working on m_offset. Positioned reads and writes are used because a duplicate descriptor
// shares its file offset with the original. One codec runs at a time, from a successful open until
// Close.
CCompressedFile::CCompressedFile() = default;

CCompressedFile::~CCompressedFile() {
  if (m_codec) Close();
}

int CCompressedFile::OpenRead(FILE* stream) { return Open(stream, 1); }

int CCompressedFile::OpenWrite(FILE* stream) { return Open(stream, 0); }

int CCompressedFile::Open(FILE* stream, int direction) {
  if (m_codec || !stream) return 0;
  // Bytes still held by stdio must reach the file first, since the codec bypasses that buffer.
  if (std::fflush(stream) != 0) return 0;
  off_t start = ftello(stream);
  if (start < 0) return 0;
  // A reader can outlive the caller's stream thanks to this duplicate; a writer cannot, because
  // Close repositions the stream.
  int fd = dup(fileno(stream));
  if (fd < 0) return 0;
  if (direction == 0) {
    int flags = fcntl(fd, F_GETFL);
    // In append mode every write would land at the end, the length word included.
    if (flags < 0 || (flags & O_APPEND) || (flags & O_ACCMODE) == O_RDONLY) {
      // The duplicate is not in m_fd yet, so Release would not close it.
      close(fd);
      return 0;
    }
  }
  // The callbacks use these members, so they are set before the codec opens; -1 in m_savedOffset
  // means no seek has happened.
  m_fd = fd;
  m_start = start;
  m_offset = start;
  m_savedOffset = -1;
  m_direction = direction;
  m_codec.reset(new (std::nothrow) CLzssStream());
  m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]);
  if (!m_codec || !m_buffer || m_codec->Init(kLzssCheckValue) != LZSS_OK ||
      m_codec->SetCallbacks(&BufferCallback, &SeekCallback, kBufferSize, this) != LZSS_OK ||
      m_codec->Open(direction) < 0) {
    Release();
    return 0;
  }
  m_stream = stream;
  return 1;
}

void CCompressedFile::Release() {
  if (m_codec) m_codec->Free();
  m_codec.reset();
  m_buffer.reset();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_stream = nullptr;
}

// Fills the buffer when reading, writes it out when writing. With 300 bytes asked and 100 left,
// the first pread moves 100, the next returns 0, and *done is 100. An error also ends the loop,
// keeping the count moved so far.
uint8_t* CCompressedFile::BufferCallback(int count, void* user, int* done) {
  auto* self = static_cast<CCompressedFile*>(user);
  uint8_t* buffer = self->m_buffer.get();
  int moved = 0;
  if (count > kBufferSize) count = kBufferSize;
  while (moved < count) {
    ssize_t n = self->m_direction == 1
                    ? pread(self->m_fd, buffer + moved, static_cast<size_t>(count - moved),
                            static_cast<off_t>(self->m_offset))
                    : pwrite(self->m_fd, buffer + moved, static_cast<size_t>(count - moved),
                             static_cast<off_t>(self->m_offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    moved += static_cast<int>(n);
    self->m_offset += n;
  }
  *done = moved;
  return buffer;
}

bool CCompressedFile::SeekCallback(int position, void* user) {
  auto* self = static_cast<CCompressedFile*>(user);
  if (position < 0) return false;
  // Keeps the place being left: with start 100 and offset 160, a seek to 0 saves 160 and continues
  // at 100.
  self->m_savedOffset = self->m_offset;
  self->m_offset = self->m_start + position;
  return true;
}

int CCompressedFile::Read(void* buffer, int count, int* delivered) {
  if (delivered) *delivered = 0;
  if (!m_codec) return 0;
  int before = m_codec->Tell();
  int r = m_codec->Read(buffer, count);
  // Counted from the codec's position, so bytes delivered before a failure are still reported.
  if (delivered) *delivered = m_codec->Tell() - before;
  return r >= 0 ? 1 : 0;
}

int CCompressedFile::Write(const void* data, int count) {
  if (!m_codec) return 0;
  return m_codec->Write(data, count) >= 0 ? 1 : 0;
}

int CCompressedFile::Seek(int offset, int origin) {
  if (!m_codec) return LZSS_ERR_NOT_OPEN;
  return m_codec->Seek(offset, origin);
}

int CCompressedFile::Tell() const { return m_codec ? m_codec->Tell() : LZSS_ERR_NOT_OPEN; }

int CCompressedFile::Length() const { return m_codec ? m_codec->TotalLength() : 0; }

int CCompressedFile::Close() {
  if (!m_codec) return LZSS_ERR_NOT_OPEN;
  // The codec closes first, while buffer and descriptor still exist for its callbacks; its result
  // is returned after everything is released.
  int result = m_codec->Close();
  FILE* stream = m_stream;
  // If the writer went back, the saved offset is the end of its data, not m_offset.
  int64_t end = m_savedOffset >= 0 ? m_savedOffset : m_offset;
  bool writer = m_direction == 0;
  Release();
  // pwrite leaves the stream's position alone, so without this the caller's next write would land
  // on the compressed data.
  if (writer && stream) fseeko(stream, static_cast<off_t>(end), SEEK_SET);
  return result;
}

}  // namespace Vorngen
