// Compressed file: an LZSS stream read from or written to an open file at its current position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/files/Lzss.h"

namespace Vorngen {

// The file object works on its own duplicate of the stream's descriptor and reads and writes at
// explicit offsets, so it never disturbs the position or buffer of the stream it was opened on.
class CCompressedFile {
 public:
  static constexpr int kBufferSize = 16384;

  CCompressedFile();
  ~CCompressedFile();
  CCompressedFile(const CCompressedFile&) = delete;
  CCompressedFile& operator=(const CCompressedFile&) = delete;

  // The stream is positioned where the compressed stream starts. 1 on success, 0 on failure.
  int OpenRead(FILE* stream);
  // Writing needs a descriptor without append mode (the length word is written back in place).
  int OpenWrite(FILE* stream);
  // 1 when the codec did not fail; *delivered (optional) receives the bytes delivered.
  int Read(void* buffer, int count, int* delivered = nullptr);
  int Write(const void* data, int count);
  // The codec's new position, or a negative codec error.
  int Seek(int offset, int origin);
  int Tell() const;
  // The data length from the stream's length word (reading).
  int Length() const;
  // Writer: leaves the original stream at the end of the data written.
  int Close();

  bool IsOpen() const { return m_codec != nullptr; }
  // Absolute file offset of the next byte this object will read or write.
  int64_t FileOffset() const { return m_offset; }

 private:
  int Open(FILE* stream, int direction);
  void Release();
  static uint8_t* BufferCallback(int count, void* user, int* done);
  static bool SeekCallback(int position, void* user);

  std::unique_ptr<CLzssStream> m_codec;
  std::unique_ptr<uint8_t[]> m_buffer;
  int64_t m_start = 0;
  int64_t m_offset = 0;
  int64_t m_savedOffset = 0;
  int m_fd = -1;
  FILE* m_stream = nullptr;
  int m_direction = 0;
};

}  // namespace Vorngen
