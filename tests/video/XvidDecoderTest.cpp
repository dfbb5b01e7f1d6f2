// The XviD decoder on frames that end where readable memory ends: xvidcore reads a few bytes past
// the data it is given, which the decoder must hand it from its own padded copy.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "VideoFixtures.h"
#include "authoring/XvidWriter.h"
#include "video/player/XvidDecoder.h"

namespace {

// Bytes whose last one sits right before a page that cannot be read, so a read past them faults
// (xvidcore is not instrumented: AddressSanitizer would not see its reads).
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    m_span = (bytes.size() + page - 1) / page * page + page;
    void* base = mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    m_base = static_cast<uint8_t*>(base);
    if (mprotect(m_base + m_span - page, page, PROT_NONE) != 0) std::abort();
    m_data = m_base + m_span - page - bytes.size();
    if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { munmap(m_base, m_span); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  const uint8_t* data() const { return m_data; }

 private:
  uint8_t* m_base = nullptr;
  uint8_t* m_data = nullptr;
  size_t m_span = 0;
};

// The mean distance of each colour channel from the source picture's.
double MeanChannelError(const std::vector<uint32_t>& decoded, const std::vector<uint32_t>& source) {
  double sum = 0;
  for (size_t i = 0; i < source.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(int(decoded[i] >> shift & 0xFF) - int(source[i] >> shift & 0xFF));
  return sum / (3.0 * double(source.size()));
}

TEST(XvidDecoder, FramesEndingAtUnreadableMemoryDecodeToTheirPictures) {
  const int width = 64, height = 48;
  authoring::XvidClipEncoder encoder(width, height, 2);
  ASSERT_TRUE(encoder.Valid());
  Vorngen::CXvidDecoder decoder;
  ASSERT_TRUE(decoder.Create(width, height));
  for (int frame = 0; frame < 4; ++frame) {
    const std::vector<uint32_t> source = videotest::TestPicture(width, height, frame);
    const std::vector<uint8_t> payload = encoder.Encode(source.data());
    ASSERT_FALSE(payload.empty());
    const GuardedBytes guarded(payload);
    std::vector<uint32_t> picture(source.size());
    ASSERT_TRUE(decoder.Decode(guarded.data(), payload.size(), 32, picture.data(), width * 4))
        << "frame " << frame;
    EXPECT_LT(MeanChannelError(picture, source), 6.0) << "frame " << frame;
  }
}

TEST(XvidDecoder, FramesCutShortAtUnreadableMemoryFailOrDecodeWithoutReadingPast) {
  const int width = 64, height = 48;
  authoring::XvidClipEncoder encoder(width, height);
  ASSERT_TRUE(encoder.Valid());
  const std::vector<uint8_t> first = encoder.Encode(videotest::TestPicture(width, height).data());
  const std::vector<uint8_t> second =
      encoder.Encode(videotest::TestPicture(width, height, 1).data());
  std::vector<uint32_t> picture(size_t(width) * height);
  for (size_t cut = 1; cut < first.size(); cut += 7) {
    Vorngen::CXvidDecoder decoder;
    ASSERT_TRUE(decoder.Create(width, height));
    const GuardedBytes head(std::vector<uint8_t>(first.begin(), first.begin() + long(cut)));
    decoder.Decode(head.data(), cut, 32, picture.data(), width * 4);
    const GuardedBytes whole(first);
    ASSERT_TRUE(decoder.Decode(whole.data(), first.size(), 32, picture.data(), width * 4));
    const size_t part = cut % second.size();
    const GuardedBytes next(std::vector<uint8_t>(second.begin(), second.begin() + long(part)));
    decoder.Decode(next.data(), part, 32, picture.data(), width * 4);
  }
}

}  // namespace
