// Tests of the LZSS codec: stream format, encoder choices, streaming, bounds and the file object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/files/CompressedFile.h"
#include "core/files/Lzss.h"
#include "support/TempDir.h"

using namespace Vorngen;

namespace {

using Bytes = std::vector<uint8_t>;

// The caller's seed fixes the whole sequence, since std::mt19937 gives the same numbers on every
// platform, so a failing input can be rebuilt from its arguments. Values stay below alphabet,
// which is a divisor and must not be 0; an alphabet of 3 yields only 0, 1 and 2.
Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
  return out;
}

Bytes RunHeavyBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    uint8_t b = static_cast<uint8_t>(rng() % 4);
    size_t run = 1 + rng() % 60;
    for (size_t i = 0; i < run && out.size() < n; ++i) out.push_back(b);
  }
  return out;
}

Bytes Compress(const Bytes& in) {
  CLzssStream codec;
  EXPECT_EQ(codec.Init(kLzssCheckValue), 0);
  Bytes out(LzssCompressBound(in.size()));
  int n = LzssCompress(codec, in.data(), out.data(), static_cast<int>(in.size()), out.size());
  EXPECT_GT(n, 0);
  // A negative error code cast to size_t would ask for a huge vector; clamped to 0 it gives an
  // empty one, and the check above has already recorded the failure.
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

// Lowest byte first. Each byte is widened to uint32_t before the shift, so a top byte of 0x80 or
// more does not run into the sign bit of an int. The caller keeps i + 3 inside the vector.
uint32_t WordAt(const Bytes& s, size_t i) {
  return static_cast<uint32_t>(s[i]) | static_cast<uint32_t>(s[i + 1]) << 8 |
         static_cast<uint32_t>(s[i + 2]) << 16 | static_cast<uint32_t>(s[i + 3]) << 24;
}

// Independent reading of the bit stream into its symbols.
struct Symbol {
  bool literal;
  int value;   // literal byte or ring position
  int length;  // bytes copied by a reference
};

// Reading starts behind the 4-byte length word and takes the bits of each word from the top down.
// Flag 1 is followed by an 8-bit literal, flag 0 by a 10-bit ring position and a 4-bit length
// stored minus 2. A literal costs 9 bits, a reference 15 bits for 2 to 17 bytes.
std::vector<Symbol> ParseSymbols(const Bytes& stream) {
  std::vector<Symbol> out;
  size_t word = 4;
  int bit = 0;
  auto take = [&](int w) {
    int v = 0;
    for (int i = 0; i < w; ++i) {
      // Checked before each bit, so a stream without an end marker ends in an exception, which
      // gtest reports as a failure, and not in a read past the vector.
      if (word + 4 > stream.size()) throw std::runtime_error("ran off the stream");
      uint32_t x = WordAt(stream, word);
      v = (v << 1) | static_cast<int>((x >> (31 - bit)) & 1);
      if (++bit == 32) bit = 0, word += 4;
    }
    return v;
  };
  for (;;) {
    if (take(1)) {
      out.push_back({true, take(8), 1});
      continue;
    }
    int p = take(10);
    // Position 0 is reserved for the end marker and has no length field behind it. The marker is
    // therefore 11 zero bits, and references can name only ring positions 1 to 1023.
    if (p == 0) break;
    out.push_back({false, p, take(4) + 2});
  }
  return out;
}

// Source over a byte vector that hands out at most `chunk` bytes per request.
struct MemorySource {
  Bytes data;
  size_t at = 0;
  int chunk = 1 << 30;
  Bytes buffer = Bytes(1 << 16);
  // Delivers the smallest of the request, chunk and the bytes left. When the data is used up it
  // still returns the buffer, with a count of 0. The remainder is unsigned, so the position has to
  // stay within the data.
  static uint8_t* Fill(int count, void* user, int* done) {
    auto* s = static_cast<MemorySource*>(user);
    size_t n = std::min(
        {static_cast<size_t>(count), static_cast<size_t>(s->chunk), s->data.size() - s->at});
    std::memcpy(s->buffer.data(), s->data.data() + s->at, n);
    s->at += n;
    *done = static_cast<int>(n);
    return s->buffer.data();
  }
  static bool Seek(int position, void* user) {
    static_cast<MemorySource*>(user)->at = static_cast<size_t>(position);
    return true;
  }
};

// Destination that writes the buffer's bytes at its current position.
struct MemorySink {
  Bytes data;
  size_t at = 0;
  Bytes buffer;
  explicit MemorySink(int size) : buffer(static_cast<size_t>(size)) {}
  static uint8_t* Flush(int count, void* user, int* done) {
    auto* s = static_cast<MemorySink*>(user);
    *done = count;
    if (count == 0) return s->buffer.data();
    // Grows the data only when the write passes its end. After a seek back to the start, the
    // length word is overwritten and everything behind it is kept.
    if (s->data.size() < s->at + static_cast<size_t>(count)) s->data.resize(s->at + count);
    std::memcpy(s->data.data() + s->at, s->buffer.data(), static_cast<size_t>(count));
    s->at += static_cast<size_t>(count);
    return s->buffer.data();
  }
  static bool Seek(int position, void* user) {
    static_cast<MemorySink*>(user)->at = static_cast<size_t>(position);
    return true;
  }
};

// Piece sizes are used in turn and start over when the list runs out, with the last write cut to
// fit: {10, 4000} on 5000 bytes gives writes of 10, 4000, 10 and 980. The data is taken after
// Close because the length word gets its final value there.
Bytes WriteInPieces(const Bytes& in, const std::vector<size_t>& pieces, int bufferSize) {
  CLzssStream codec;
  MemorySink sink(bufferSize);
  EXPECT_EQ(codec.Init(kLzssCheckValue), 0);
  EXPECT_EQ(codec.SetCallbacks(&MemorySink::Flush, &MemorySink::Seek, bufferSize, &sink), 0);
  EXPECT_EQ(codec.Open(0), 0);
  size_t at = 0, k = 0;
  while (at < in.size()) {
    size_t n = std::min(pieces[k++ % pieces.size()], in.size() - at);
    EXPECT_GE(codec.Write(in.data() + at, static_cast<int>(n)), 0);
    at += n;
  }
  EXPECT_GE(codec.Close(), 0);
  return sink.data;
}

// Open(1) returns the decoded length or a negative code, which becomes an empty result here. Read
// returns the number of bytes it could not deliver, so 0 means the request was met in full. The
// three sizes vary separately what the source gives, what the codec buffers and what the caller
// asks for.
Bytes ReadInPieces(const Bytes& stream, int chunk, int bufferSize, int piece) {
  CLzssStream codec;
  MemorySource src;
  src.data = stream;
  src.chunk = chunk;
  EXPECT_EQ(codec.Init(kLzssCheckValue), 0);
  EXPECT_EQ(codec.SetCallbacks(&MemorySource::Fill, &MemorySource::Seek, bufferSize, &src), 0);
  int total = codec.Open(1);
  EXPECT_GE(total, 0);
  Bytes out(static_cast<size_t>(std::max(total, 0)));
  for (int at = 0; at < total; at += piece) {
    int n = std::min(piece, total - at);
    EXPECT_EQ(codec.Read(out.data() + at, n), 0) << "at " << at;
  }
  EXPECT_EQ(codec.Close(), 0);
  return out;
}

TEST(Lzss, RoundTripsRandomAndRunHeavyDataThroughEveryPath) {
  const std::vector<Bytes> inputs = {
      RandomBytes(1, 1),     RandomBytes(17, 2),       RandomBytes(1000, 3),
      RandomBytes(70000, 4), RandomBytes(50000, 5, 3), RunHeavyBytes(100000, 6),
      Bytes(5000, 0x41),     RunHeavyBytes(1023, 7),
  };
  for (const Bytes& in : inputs) {
    SCOPED_TRACE(in.size());
    Bytes stream = Compress(in);
    CLzssStream codec;
    ASSERT_EQ(codec.Init(kLzssCheckValue), 0);
    Bytes out(in.size());
    EXPECT_EQ(LzssDecompress(codec, stream.data(), stream.size(), out.data(), out.size()),
              static_cast<int>(in.size()));
    EXPECT_EQ(out, in);
    // Streaming readers: odd request sizes, the smallest buffer, sources that give 1-3 bytes.
    EXPECT_EQ(ReadInPieces(stream, 1 << 20, 16384, 4096), in);
    EXPECT_EQ(ReadInPieces(stream, 3, kLzssMinBufferSize, 7), in);
    EXPECT_EQ(ReadInPieces(stream, 1, 64, 1), in);
    // A writer fed in pieces produces exactly the one-shot stream.
    if (in.size() >= 17) {
      // The guard leaves out the one-byte input: a first write of 16 bytes or fewer is stored and
      // would not match the one-shot stream. The first piece is 17 for the same reason; a later
      // piece of 1 byte no longer affects the form.
      EXPECT_EQ(WriteInPieces(in, {17, 1, 300, 5}, kLzssMinBufferSize), stream);
      EXPECT_EQ(WriteInPieces(in, {in.size()}, 16384), stream);
    }
  }
}

TEST(Lzss, RunHeavyDataCompresses) {
  Bytes in = RunHeavyBytes(100000, 9);
  // A run of 30 bytes fits in a literal and references of 17 and 12 bytes, 9 + 15 + 15 = 39 bits
  // against 240, so a third is a loose limit.
  EXPECT_LT(Compress(in).size(), in.size() / 3);
}

TEST(LzssFormat, FirstSymbolIsALiteral) {
  for (const Bytes& in : {Bytes(100, 7), RunHeavyBytes(200, 3), RandomBytes(50, 8)}) {
    std::vector<Symbol> symbols = ParseSymbols(Compress(in));
    ASSERT_FALSE(symbols.empty());
    EXPECT_TRUE(symbols[0].literal);
    EXPECT_EQ(symbols[0].value, in[0]);
  }
}

TEST(LzssFormat, RunOfFortyEqualBytesReferencesThePositionJustBehind) {
  std::vector<Symbol> symbols = ParseSymbols(Compress(Bytes(40, 'z')));
  // One literal and references of 17, 17 and 5 bytes: 1 + 17 + 17 + 5 = 40.
  ASSERT_EQ(symbols.size(), 4u);
  EXPECT_TRUE(symbols[0].literal);
  EXPECT_EQ(symbols[0].value, 'z');
  int writePosition = 2;  // ring position of the byte after the literal
  int total = 1;
  for (size_t i = 1; i < symbols.size(); ++i) {
    EXPECT_FALSE(symbols[i].literal);
    // The source lies one byte behind the write position, so a reference goes on to copy bytes it
    // has just written. With write positions 2, 19 and 36 the references name 1, 18 and 35.
    EXPECT_EQ(symbols[i].value, writePosition - 1);
    writePosition += symbols[i].length;
    total += symbols[i].length;
  }
  EXPECT_EQ(symbols[1].length, 17);
  EXPECT_EQ(symbols[2].length, 17);
  EXPECT_EQ(total, 40);
}

// The size of the first write chooses the form: 16 bytes are kept raw behind a negative length,
// which makes 4 + 16 = 20 bytes, while 17 are compressed behind a positive one.
TEST(LzssFormat, ShortFirstWriteIsStoredLongerIsCompressed) {
  Bytes sixteen = RandomBytes(16, 11);
  Bytes stored = WriteInPieces(sixteen, {16}, 64);
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(static_cast<int32_t>(WordAt(stored, 0)), -16);
  EXPECT_TRUE(std::equal(sixteen.begin(), sixteen.end(), stored.begin() + 4));
  EXPECT_EQ(ReadInPieces(stored, 5, 17, 3), sixteen);

  Bytes seventeen = RandomBytes(17, 12);
  Bytes compressed = WriteInPieces(seventeen, {17}, 64);
  EXPECT_EQ(static_cast<int32_t>(WordAt(compressed, 0)), 17);
  EXPECT_EQ(compressed, Compress(seventeen));

  // A stored stream keeps growing in stored form after its short first write.
  Bytes more = RandomBytes(5000, 13);
  // The 4000-byte write is far above the limit, yet the stream stays stored, because the first 10
  // bytes settled the form. The length word covers all the writes together.
  Bytes grown = WriteInPieces(more, {10, 4000}, 100);
  EXPECT_EQ(static_cast<int32_t>(WordAt(grown, 0)), -5000);
  EXPECT_EQ(grown.size(), 5004u);
  EXPECT_EQ(ReadInPieces(grown, 1000, 100, 333), more);
}

TEST(LzssFormat, WriterClosedWithoutWritesLeavesOnlyTheLengthWord) {
  CLzssStream codec;
  MemorySink sink(64);
  ASSERT_EQ(codec.Init(kLzssCheckValue), 0);
  ASSERT_EQ(codec.SetCallbacks(&MemorySink::Flush, &MemorySink::Seek, 64, &sink), 0);
  ASSERT_EQ(codec.Open(0), 0);
  EXPECT_EQ(codec.Close(), 4);
  EXPECT_EQ(sink.data, Bytes(4, 0));
}

TEST(LzssFormat, EndPaddingFollowsTheFreeBitsOfTheLastWord) {
  // Distinct bytes code as 9-bit literals, which puts the end of the data where we want it.
  struct Case {
    size_t literals;
    size_t words;  // after the length word
    bool zeroTail;
  } cases[] = {
      {32, 10, true},  // 288 bits: ends on a word boundary, then one zero word
      {13, 5, true},   // 117 bits: last word has 11 free bits, then one more zero word
      {20, 6, false},  // 180 bits: 12 free bits hold the end marker
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literals);
    Bytes in(c.literals);
    // Values run from 1 to 31 * 7 + 1 = 218 without wrapping, so no byte occurs twice, no
    // reference is possible and the data takes exactly 9 bits per byte.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 + 1);
    Bytes stream = Compress(in);
    // The end marker needs 11 bits. 13 literals use 117 of 128 bits and leave exactly 11, yet one
    // more word follows; 20 literals use 180 of 192, and with 12 bits left no word is added.
    ASSERT_EQ(stream.size(), 4 + 4 * c.words);
    EXPECT_EQ(WordAt(stream, stream.size() - 4) == 0, c.zeroTail);
    EXPECT_EQ(ParseSymbols(stream).size(), c.literals);
  }
}

TEST(LzssFormat, GetSizeReadsBothKindsOfLengthWord) {
  uint8_t stored[4] = {0x9C, 0xFF, 0xFF, 0xFF};  // -100
  uint8_t compressed[4] = {100, 0, 0, 0};
  uint8_t broken[4] = {0, 0, 0, 0x80};
  EXPECT_EQ(LzssGetSize(stored, 4), 100);
  EXPECT_EQ(LzssGetSize(compressed, 4), 100);
  // 0x80000000 is the smallest 32-bit integer, and its magnitude does not fit in an int, so it is
  // refused and not negated.
  EXPECT_EQ(LzssGetSize(broken, 4), -1);
  EXPECT_EQ(LzssGetSize(stored, 3), -1);
}

// Opens a reader in one step. The results of the setup calls are not checked here; total holds the
// decoded length or the negative code from Open. The codec is given the address of src, so the
// fixture has to stay where it was built.
struct ReaderFixture {
  CLzssStream codec;
  MemorySource src;
  int total = 0;
  explicit ReaderFixture(const Bytes& stream, int chunk = 1 << 20) {
    src.data = stream;
    src.chunk = chunk;
    codec.Init(kLzssCheckValue);
    codec.SetCallbacks(&MemorySource::Fill, &MemorySource::Seek, 256, &src);
    total = codec.Open(1);
  }
};

TEST(LzssReader, SeeksForwardBackwardAndFromTheEnd) {
  Bytes in = RunHeavyBytes(3000, 21);
  for (const Bytes& stream :
       {Compress(in), WriteInPieces(Bytes(in.begin(), in.begin() + 10), {10}, 64)}) {
    ReaderFixture r(stream);
    int total = r.total;
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // a positive offset with origin 2 moves towards the start. In the 10-byte stream the seeks
    // land on 10, 5, 3 and 6, and the last one-byte read leaves 7, which is total - 3.
    EXPECT_EQ(r.codec.Seek(0, 2), total);
    EXPECT_EQ(r.codec.Seek(total / 2, 0), total / 2);
    uint8_t b = 0;
    EXPECT_EQ(r.codec.Read(&b, 1), 0);
    EXPECT_EQ(b, in[static_cast<size_t>(total / 2)]);
    EXPECT_EQ(r.codec.Seek(-3, 1), total / 2 - 2);  // backwards: rewinds and decodes again
    EXPECT_EQ(r.codec.Read(&b, 1), 0);
    EXPECT_EQ(b, in[static_cast<size_t>(total / 2 - 2)]);
    EXPECT_EQ(r.codec.Seek(4, 2), total - 4);
    EXPECT_EQ(r.codec.Read(&b, 1), 0);
    EXPECT_EQ(b, in[static_cast<size_t>(total - 4)]);
    EXPECT_EQ(r.codec.Seek(1, 9), total - 3);  // unknown origin: position unchanged
  }
}

TEST(LzssReader, StopsAtTheLengthWordAndAtTheEndMarker) {
  Bytes in = RandomBytes(100, 31);
  Bytes stream = Compress(in);
  {  // Length word smaller than the data: never more than it says.
    Bytes shorter = stream;
    // The length 100 is stored as the bytes 100, 0, 0, 0, so changing the first one alone makes it
    // 10. Read then returns the 90 bytes it did not deliver.
    shorter[0] = 10;
    ReaderFixture r(shorter);
    Bytes out(100, 0xEE);
    EXPECT_EQ(r.codec.Read(out.data(), 100), 90);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 10, out.begin()));
    EXPECT_EQ(out[10], 0xEE);
  }
  {  // Length word larger than the data: the end marker stops the decoder.
    Bytes longer = stream;
    longer[0] = 0xFF;
    longer[1] = 0xFF;
    ReaderFixture r(longer);
    Bytes out(65535, 0xEE);
    // Meeting the marker early is no error for Read, which returns the shortfall and leaves the
    // rest of the output untouched. The one-shot decoder below treats the same stream as an error.
    EXPECT_EQ(r.codec.Read(out.data(), 65535), 65535 - 100);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(out[100], 0xEE);
    EXPECT_TRUE(r.codec.AtEndMarker());
    EXPECT_EQ(r.codec.Read(out.data(), 10), 10);
    CLzssStream oneShot;
    oneShot.Init(kLzssCheckValue);
    EXPECT_EQ(LzssDecompress(oneShot, longer.data(), longer.size(), out.data(), out.size()),
              LZSS_ERR_SHORT_IO);
  }
}

TEST(LzssReader, TruncatedSourceIsReportedNotPadded) {
  Bytes in = RandomBytes(400, 41);
  for (const Bytes& full :
       {Compress(in), WriteInPieces(Bytes(in.begin(), in.begin() + 16), {16}, 64)}) {
    Bytes cut(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
    ReaderFixture r(cut, 3);
    Bytes out(static_cast<size_t>(r.total));
    // Input that runs out before the marker gives a negative code, unlike the positive shortfall
    // of a stream that ends properly.
    EXPECT_EQ(r.codec.Read(out.data(), r.total), LZSS_ERR_SHORT_IO);
    EXPECT_LT(r.codec.Tell(), r.total);
    CLzssStream oneShot;
    oneShot.Init(kLzssCheckValue);
    if (full.size() > 20) {
      EXPECT_EQ(LzssDecompress(oneShot, cut.data(), cut.size(), out.data(), out.size()),
                LZSS_ERR_SHORT_IO);
    }
  }
  ReaderFixture tiny(Bytes{1, 0});
  EXPECT_EQ(tiny.total, LZSS_ERR_SHORT_IO);
}

TEST(LzssReader, RingStartsZeroedForEveryStream) {
  // A damaged stream that copies from a ring position nothing has written yet.
  Bytes stream = {8, 0, 0, 0};
  // Bit 31 is the reference flag, bits 30 to 21 hold the position and bits 20 to 17 the length
  // minus 2, so 6 means 8 bytes. The zero bits below them already read as an end marker.
  uint32_t word = (0u << 31) | (500u << 21) | (6u << 17);  // reference to 500, 8 bytes
  for (int i = 0; i < 4; ++i) stream.push_back(static_cast<uint8_t>(word >> (8 * i)));
  stream.insert(stream.end(), {0, 0, 0, 0});
  CLzssStream codec;
  codec.Init(kLzssCheckValue);
  // 2000 bytes are enough to fill all 1024 ring positions with 0x55. The same codec then decodes
  // the damaged stream, so a ring that was not cleared would show up as 0x55 in the output.
  Bytes warm = Compress(Bytes(2000, 0x55));
  Bytes scratch(2000);
  ASSERT_EQ(LzssDecompress(codec, warm.data(), warm.size(), scratch.data(), scratch.size()), 2000);
  Bytes out(8, 0xEE);
  ASSERT_EQ(LzssDecompress(codec, stream.data(), stream.size(), out.data(), out.size()), 8);
  EXPECT_EQ(out, Bytes(8, 0));
}

TEST(LzssErrors, CodesForMisuse) {
  CLzssStream codec;
  EXPECT_EQ(codec.Init(9999), LZSS_ERR_CHECK_VALUE);
  ASSERT_EQ(codec.Init(kLzssCheckValue), 0);
  MemorySink sink(64);
  EXPECT_EQ(codec.Open(0), LZSS_ERR_NO_CALLBACK);
  EXPECT_EQ(codec.SetCallbacks(&MemorySink::Flush, nullptr, 16, &sink), LZSS_ERR_BUFFER_SIZE);
  ASSERT_EQ(codec.SetCallbacks(&MemorySink::Flush, nullptr, 64, &sink), 0);
  EXPECT_EQ(codec.Tell(), LZSS_ERR_NOT_OPEN);
  ASSERT_EQ(codec.Open(0), 0);
  EXPECT_EQ(codec.Open(0), LZSS_ERR_NOT_OPEN);
  uint8_t b[4] = {};
  EXPECT_EQ(codec.Read(b, 1), LZSS_ERR_READ_ON_WRITER);
  EXPECT_EQ(codec.Seek(0, 0), LZSS_ERR_READ_ON_WRITER);
  EXPECT_EQ(codec.Write(b, 4), 8);                 // stored: length word and 4 bytes
  EXPECT_EQ(codec.Close(), LZSS_ERR_NO_CALLBACK);  // no seek callback to write the length
  // The failed Close above has still closed the stream, which is why the codec can be set up again
  // as a reader below.
  EXPECT_EQ(codec.Close(), LZSS_ERR_NOT_OPEN);

  MemorySource src;
  src.data = Compress(Bytes(100, 1));
  ASSERT_EQ(codec.SetCallbacks(&MemorySource::Fill, nullptr, 64, &src), 0);
  ASSERT_EQ(codec.Open(1), 100);
  EXPECT_EQ(codec.Write(b, 4), LZSS_ERR_WRITE_ON_READER);
  EXPECT_EQ(codec.Read(b, 4), 0);
  EXPECT_EQ(codec.Seek(0, 0), LZSS_ERR_NO_CALLBACK);
  EXPECT_EQ(codec.Close(), 0);

  // A null return means there is no buffer at all, a different failure from a buffer with too few
  // bytes. The lambda captures nothing, so it can convert to a plain function pointer.
  auto refuse = [](int, void*, int* done) -> uint8_t* {
    *done = 0;
    return nullptr;
  };
  ASSERT_EQ(codec.SetCallbacks(refuse, nullptr, 64, nullptr), 0);
  EXPECT_EQ(codec.Open(1), LZSS_ERR_NO_BUFFER);
}

TEST(CompressedFile, WritesTheLengthWordInPlaceAndReadsBack) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "c.bin").string();
  Bytes in = RunHeavyBytes(40000, 51);
  // The six header bytes make the stream start at offset 6, so a writer that put its length word
  // at the start of the file would damage them. Close leaves the FILE open, and the test goes on
  // to write the tail and close it.
  FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_TRUE(f);
  std::fputs("HEADER", f);
  CCompressedFile writer;
  ASSERT_EQ(writer.OpenWrite(f), 1);
  ASSERT_EQ(writer.Write(in.data(), 1000), 1);
  ASSERT_EQ(writer.Write(in.data() + 1000, static_cast<int>(in.size()) - 1000), 1);
  int written = writer.Close();
  EXPECT_EQ(written, static_cast<int>(Compress(in).size()));
  EXPECT_EQ(std::ftell(f), 6 + written);  // the file stays at the end of the data
  std::fputs("TAIL", f);
  std::fclose(f);

  std::string file = dir.Read("c.bin");
  ASSERT_EQ(file.size(), static_cast<size_t>(6 + written + 4));
  EXPECT_EQ(file.substr(0, 6), "HEADER");
  EXPECT_EQ(Bytes(file.begin() + 6, file.end() - 4), Compress(in));
  EXPECT_EQ(file.substr(file.size() - 4), "TAIL");

  f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  std::fseek(f, 6, SEEK_SET);
  CCompressedFile reader;
  ASSERT_EQ(reader.OpenRead(f), 1);
  EXPECT_EQ(reader.Length(), static_cast<int>(in.size()));
  Bytes out(in.size());
  int delivered = 0;
  EXPECT_EQ(reader.Read(out.data(), static_cast<int>(out.size()), &delivered), 1);
  EXPECT_EQ(delivered, static_cast<int>(in.size()));
  EXPECT_EQ(out, in);
  EXPECT_EQ(std::ftell(f), 6);  // the original stream did not move
  EXPECT_EQ(reader.Seek(100, 0), 100);
  EXPECT_EQ(reader.Close(), 0);
  EXPECT_EQ(reader.Tell(), LZSS_ERR_NOT_OPEN);
  std::fclose(f);
}

TEST(CompressedFile, RefusesStreamsThatCannotWriteInPlace) {
  testsupport::TempDir dir;
  dir.Write("a.bin", "x");
  std::string path = (dir.Path() / "a.bin").string();
  // In append mode the C library puts every write at the end of the file, whatever the seek
  // position, so the length word could not be filled in afterwards. A file opened with "rb" cannot
  // be written at all.
  for (const char* mode : {"ab", "a+b", "rb"}) {
    FILE* f = std::fopen(path.c_str(), mode);
    ASSERT_TRUE(f) << mode;
    CCompressedFile writer;
    EXPECT_EQ(writer.OpenWrite(f), 0) << mode;
    std::fclose(f);
  }
  EXPECT_EQ(dir.Read("a.bin"), "x");
  CCompressedFile none;
  EXPECT_EQ(none.OpenRead(nullptr), 0);
}

}  // namespace
