// HNM movie files: header checks, bounded frame reads and the chunk walk.
#include "video/HnmFile.h"

#include "host/ByteReader.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Turns the bytes of a movie into a checked header, bounded frame bodies and tagged chunks.
// CHnmReader::Open has to succeed before ReadFrame, which checks each body's size against the
// bytes left before it fills the shared m_frame buffer. Those bytes are the area that NextHnmChunk
// walks and the Find functions search. A chunk's payload points into the area instead of copying
// it, so the next ReadFrame can overwrite or move what an earlier chunk refers to.
float HnmHeader::FramesPerSecond() const {
  return rateDivisor ? 200.0f / static_cast<float>(rateDivisor) : kHnmDefaultFrameRate;
}

bool ParseHnmHeader(const uint8_t* bytes, size_t size, HnmHeader& header) {
  if (!bytes || size < kHnmHeaderSize) {
    LogMessage("Film HNM : en-tête incomplet (%zu octets sur 64)\n", bytes ? size : 0);
    return false;
  }
  // Filled locally and copied out at the end, so a refused header leaves the caller's one
  // unchanged.
  HnmHeader h;
  h.jpegRgb = bytes[4];
  h.trackCount = bytes[5];
  h.hasSound = bytes[6];
  h.width = host::Le16(bytes + 8);
  h.height = host::Le16(bytes + 10);
  h.frameCount = host::Le16(bytes + 16);
  h.rateDivisor = host::Le16(bytes + 24);
  if (h.width == 0 || h.height == 0 || h.width > kHnmMaxSide || h.height > kHnmMaxSide) {
    LogMessage("Film HNM : taille d'image %ux%u refusée (1 à %d)\n", h.width, h.height,
               kHnmMaxSide);
    return false;
  }
  if (h.frameCount == 0) {
    LogMessage("Film HNM : aucune image\n");
    return false;
  }
  header = h;
  return true;
}

HnmResult CheckHnmFrameCount(const HnmHeader& header, uint64_t fileSize) {
  // The size is tested first because the unsigned subtraction would wrap for a file shorter than
  // the header. 100 frames need 400 bytes after it, so a file of at least 464.
  if (fileSize >= kHnmHeaderSize && uint64_t{header.frameCount} * 4 <= fileSize - kHnmHeaderSize)
    return kHnmOk;
  LogMessage("Film HNM : %u images annoncées, le fichier n'en contient pas autant\n",
             header.frameCount);
  return kHnmReadError;
}

HnmResult HnmFrameBodySize(const uint8_t word[4], uint64_t bytesLeft, int index, uint32_t& body) {
  // The top byte of the word is not part of the size: 0x80000010 gives 16, hence a body of 12
  // bytes.
  const uint32_t size = host::Le32(word) & 0xFFFFFF;
  if (size < 4) {
    LogMessage("Film HNM : image %d de taille %u\n", index, size);
    return kHnmBadFrame;
  }
  // The subtraction cannot wrap, since sizes below 4 have already returned.
  if (size - 4 > bytesLeft) {
    LogMessage("Film HNM : image %d de %u octets, il en reste %llu\n", index, size,
               static_cast<unsigned long long>(bytesLeft));
    return kHnmReadError;
  }
  body = size - 4;
  return kHnmOk;
}

bool NextHnmChunk(const uint8_t* area, size_t areaSize, size_t& offset, HnmChunk& chunk) {
  if (!area || offset + 8 > areaSize) return false;
  const uint8_t* head = area + offset;
  const uint32_t n = host::Le32(head);
  // Computed in 64 bits, because rounding up a size close to the 32-bit limit would wrap to 0.
  const uint64_t r = (uint64_t{n} + 3) & ~uint64_t{3};
  // Refusing sizes below 8 also guarantees progress: a size of 0 would keep the walk at the same
  // offset forever.
  if (n < 8 || r > areaSize - offset) return false;
  // A size that is not a multiple of 4 sets the padding itself; otherwise the stored count does.
  const uint64_t padding = (n & 3) ? r - n : head[7] & 3;
  chunk.tag[0] = static_cast<char>(head[4]);
  chunk.tag[1] = static_cast<char>(head[5]);
  chunk.instance = head[6];
  chunk.paddingByte = head[7];
  chunk.size = n;
  chunk.occupied = r;
  chunk.payload = head + 8;
  // Size 13 occupies 16 bytes with 3 of padding, leaving 5 of payload; size 16 with a stored count
  // of 2 leaves 6. Size 8 with a count of 3 has no room for its padding, and the test yields 0
  // instead of wrapping.
  chunk.length = r >= padding + 8 ? static_cast<size_t>(r - padding - 8) : 0;
  offset += static_cast<size_t>(r);
  return true;
}

// Writes to the caller's chunk only on a match. The walk ends at the first malformed chunk, so a
// match lying behind one is not found.
bool FindHnmChunk(const uint8_t* area, size_t areaSize, const char* tag, uint8_t instance,
                  HnmChunk& chunk) {
  size_t offset = 0;
  HnmChunk c;
  while (NextHnmChunk(area, areaSize, offset, c)) {
    if (c.Is(tag) && c.instance == instance) {
      chunk = c;
      return true;
    }
  }
  return false;
}

// Each search starts again at the beginning of the area, so the tag order decides and not the
// order in the frame: a "JP" stored before an "IX" still loses to it.
HnmPicture FindHnmPicture(const uint8_t* area, size_t areaSize, HnmChunk& chunk) {
  if (FindHnmChunk(area, areaSize, "IX", 0, chunk)) return HnmPicture::kIx;
  if (FindHnmChunk(area, areaSize, "JP", 0, chunk)) return HnmPicture::kJpeg;
  if (FindHnmChunk(area, areaSize, "XV", 0, chunk)) return HnmPicture::kXvid;
  return HnmPicture::kNone;
}

HnmResult FindHnmFramePicture(const uint8_t* area, size_t areaSize, int frameIndex, HnmChunk& chunk,
                              HnmPicture& picture) {
  picture = FindHnmPicture(area, areaSize, chunk);
  if (picture != HnmPicture::kNone) return kHnmOk;
  LogMessage("Film HNM : image %d sans bloc \"IX\", \"JP\" ni \"XV\" tenant dans l'image\n",
             frameIndex);
  return kHnmNoPicture;
}

HnmResult CHnmReader::Open(std::istream& in) {
  // Set again only once every check has passed, so after a failed Open both ReadFrame and Rewind
  // refuse to run.
  m_in = nullptr;
  m_next = 0;
  m_frameSize = 0;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  if (!in || end < 0) {
    LogMessage("Film HNM : flux sans longueur connue\n");
    return kHnmReadError;
  }
  uint8_t bytes[kHnmHeaderSize];
  in.read(reinterpret_cast<char*>(bytes), kHnmHeaderSize);
  // A short read still reports how many bytes arrived, and ParseHnmHeader refuses fewer than 64.
  const size_t got = static_cast<size_t>(in.gcount());
  if (!ParseHnmHeader(bytes, got, m_header)) return kHnmReadError;
  m_fileSize = static_cast<uint64_t>(end);
  if (const HnmResult r = CheckHnmFrameCount(m_header, m_fileSize)) return r;
  // The stream is borrowed: it must outlive the reader's use of it.
  m_in = &in;
  m_position = kHnmHeaderSize;
  return kHnmOk;
}

HnmResult CHnmReader::ReadFrame() {
  // Cleared up front so that a failed read leaves an empty chunk area and not the previous
  // frame's.
  m_frameSize = 0;
  if (!m_in || AtEnd()) {
    LogMessage("Film HNM : lecture après la dernière image\n");
    return kHnmReadError;
  }
  uint8_t word[4];
  if (m_fileSize - m_position < 4 || !m_in->read(reinterpret_cast<char*>(word), 4)) {
    LogMessage("Film HNM : image %d incomplète\n", m_next);
    return kHnmReadError;
  }
  m_position += 4;
  uint32_t body = 0;
  if (const HnmResult r = HnmFrameBodySize(word, m_fileSize - m_position, m_next, body)) return r;
  // The buffer only grows, so its own size may exceed the current frame; ChunksSize gives the
  // valid length.
  if (m_frame.size() < body) m_frame.resize(static_cast<size_t>(body));
  if (!m_in->read(reinterpret_cast<char*>(m_frame.data()), static_cast<std::streamsize>(body))) {
    LogMessage("Film HNM : image %d illisible\n", m_next);
    return kHnmReadError;
  }
  m_position += body;
  m_frameSize = static_cast<size_t>(body);
  ++m_next;
  return kHnmOk;
}

bool CHnmReader::Rewind() {
  if (!m_in) return false;
  // After a failed read the stream's error state would make the seek fail, so it is cleared first.
  m_in->clear();
  m_in->seekg(static_cast<std::streamoff>(kHnmHeaderSize), std::ios::beg);
  if (!*m_in) return false;
  m_position = kHnmHeaderSize;
  m_next = 0;
  m_frameSize = 0;
  return true;
}

}  // namespace Vorngen
