// The JPEG decoder: whole-stream reads, decoding through the host JPEG library, marker scan.
#include "panorama/JpegDecoder.h"

#include "host/Jpeg.h"
#include "image/Image.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Keeps one compressed stream between two calls: ReadHeader fills m_data from the open file, and
// ReadImage decodes it and drops it, so each picture needs its own ReadHeader. The position
// belongs to the file handle, so reads, seeks and the marker scan move one shared cursor.
// ScanFrameHeader is a second way to the size and format that walks the segments in the file and
// leaves m_data alone.
CJpegDecoder::CJpegDecoder(CFileManager& files, FileHandle file) : m_files(files), m_file(file) {
  m_dataSize = GetFileSize();
}

bool CJpegDecoder::ReadHeader() {
  m_data.clear();
  m_width = m_height = 0;
  // The constructor sets the size to the whole file, so once the position has moved, SetDataSize
  // must come first or this check fails. It also stops a bad length before the buffer is
  // allocated: 501 bytes wanted with 500 left is refused.
  if (m_dataSize <= 0 || m_dataSize > Remaining()) return false;
  m_data.resize(static_cast<size_t>(m_dataSize));
  int width = 0, height = 0;
  if (!Read(m_data.data(), m_dataSize) ||
      !host::ReadJpegHeader(m_data.data(), m_data.size(), width, height)) {
    m_data.clear();
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

bool CJpegDecoder::ReadImage(CImage& destination) {
  bool ok = false;
  if (m_data.empty() || !destination.pixels || destination.format.bitsPerPixel != 24) {
    LogMessage("Jpg %d\n", -1);
  } else if (host::DecodeJpegBgr24Into(m_data.data(), m_data.size(), destination.pixels,
                                       static_cast<int>(destination.RowStride()),
                                       static_cast<int>(destination.width),
                                       static_cast<int>(destination.height)) &&
             static_cast<int>(destination.width) == m_width &&
             static_cast<int>(destination.height) == m_height) {
    ok = true;
  } else {
    LogMessage("Jpg %d\n", host::JpegLastErrorCode());
  }
  // The stream goes after a failure too, so a second call without ReadHeader ends in the branch
  // that logs -1.
  m_data.clear();
  m_data.shrink_to_fit();
  return ok;
}

bool CJpegDecoder::Read(void* buffer, int size) {
  if (size == 0) return true;
  if (!buffer || size < 0) return false;
  return m_files.Read(m_file, buffer, size) == size;
}

int CJpegDecoder::Tell() { return m_files.Tell(m_file); }

bool CJpegDecoder::Seek(int offset, int origin) { return m_files.Seek(m_file, offset, origin); }

bool CJpegDecoder::Write(const void* data, int size) {
  if (size == 0) return true;
  if (!data || size < 0) return false;
  return m_files.Write(m_file, data, size) == size;
}

int CJpegDecoder::GetFileSize() {
  const int size = m_files.GetSize(m_file);
  return size < 0 ? 0 : size;
}

int CJpegDecoder::Remaining() {
  const int at = Tell();
  const int size = GetFileSize();
  return at < 0 || at > size ? 0 : size - at;
}

bool CJpegDecoder::ReadByte(uint8_t& byte) { return Read(&byte, 1); }

int CJpegDecoder::NextMarker() {
  uint8_t b = 0;
  if (!ReadByte(b)) return -1;
  for (;;) {
    // Fill bytes are eaten here: FF FF C0 returns C0.
    while (b == 0xFF)
      if (!ReadByte(b)) return -1;
    if (b != 0) return b;
    // A zero byte: skip to the next 0xFF and take the byte after it.
    do {
      if (!ReadByte(b)) return -1;
    } while (b != 0xFF);
    if (!ReadByte(b)) return -1;
    if (b != 0) return b;
  }
}

bool CJpegDecoder::SkipSegment() {
  uint8_t length[2];
  if (!Read(length, 2)) return false;
  // The stored length counts its own two bytes: 00 43 is 67, so 65 are skipped. A length of 0
  // wraps to 65534 instead of seeking backwards.
  const int skip = ((length[0] << 8 | length[1]) - 2) & 0xFFFF;
  if (skip > Remaining()) return false;
  return Seek(skip, 1);
}

bool CJpegDecoder::ReadFrameHeader() {
  uint8_t b[8];
  if (!Read(b, 8)) return false;
  m_height = static_cast<int16_t>(b[3] << 8 | b[4]);
  m_width = static_cast<int16_t>(b[5] << 8 | b[6]);
  // A component count other than 1 or 3 leaves the format as it was.
  if (b[7] == 1) m_format = CPixelFormat(kFormatL8);
  if (b[7] == 3) m_format = CPixelFormat(kFormatR8G8B8);
  return true;
}

bool CJpegDecoder::ScanFrameHeader() {
  for (;;) {
    const int m = NextMarker();
    if (m < 0) return false;
    // C4, C8 and CC lie in the frame range but do not start a frame.
    const bool frame = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) return ReadFrameHeader();
    const bool segment = m == 0xC4 || m == 0xCC || m == 0xD0 || m == 0xD9 || m == 0xDA ||
                         m == 0xDB || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
    if (segment && !SkipSegment()) return false;
  }
}

}  // namespace Vorngen
