// JPEG decoder over an open file of the file manager: reads one JPEG stream whole into memory,
// decodes it to 24-bit blue, green, red pixels, and gives the JP6 loader its file access.
#pragma once

#include <cstdint>
#include <vector>

#include "core/files/FileManager.h"
#include "image/PixelFormat.h"

namespace Vorngen {

class CImage;

class CJpegDecoder {
 public:
  // Takes the file manager and the handle; the data size becomes the file's size.
  CJpegDecoder(CFileManager& files, FileHandle file);

  // Reads data-size bytes from the current position and reads the JPEG header from them.
  // False, with the data released, when the size is not positive, runs past the end of the
  // file, the read is short, or the bytes are not a JPEG picture.
  bool ReadHeader();
  // Decodes the stream read by ReadHeader into the destination, which must be a 24-bit image
  // of the header's size; releases the data. A decoding error is logged ("Jpg %d\n") and
  // returns false.
  bool ReadImage(CImage& destination);

  void SetDataSize(int size) { m_dataSize = size; }
  int GetDataSize() const { return m_dataSize; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  const CPixelFormat& GetPixelFormat() const { return m_format; }

  // File access for the JP6 loader. Read: true when all bytes were read (size 0 reads nothing
  // and is true); false for a null buffer, a negative size or a short read.
  bool Read(void* buffer, int size);
  int Tell();
  // Origin 0 from the start, 1 from the current position.
  bool Seek(int offset, int origin);
  bool Write(const void* data, int size);
  int GetFileSize();
  // Bytes between the current position and the end of the file (0 when unknown).
  int Remaining();

  // Reads markers from the current position up to the first start-of-frame segment and takes
  // the size and pixel format from it; false when the file ends first.
  bool ScanFrameHeader();

 private:
  int NextMarker();  // -1 at the end of the file
  bool ReadByte(uint8_t& byte);
  bool SkipSegment();
  bool ReadFrameHeader();

  int m_width = 0;
  int m_height = 0;
  CPixelFormat m_format;
  int m_dataSize = 0;
  std::vector<uint8_t> m_data;
  CFileManager& m_files;
  FileHandle m_file;
};

}  // namespace Vorngen
