// LZSS codec: bit-packed literals and back references into a 1024-byte ring, binary-tree
// match finder, stored mode for short data, and the one-shot memory functions.
#include "core/files/Lzss.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "host/ByteReader.h"

namespace Vorngen {

namespace {

// Packs bytes into a bit stream and unpacks it again, either in pieces through callbacks or in one
// go in memory. A stream opens with a little-endian length word, negative when the data is stored
// as is. Compressed data follows as 32-bit words filled from the top bit: flag 1 and 8 bits for a
// literal, flag 0 with a 10-bit ring position and 4-bit length for a reference, position 0 for the
// end. Writing runs from Write through Encode to PutWord, with a search tree over the ring
// supplying matches; reading runs from Read through Deliver to Refill. Errors met while
// transferring data stay in m_error until the stream is reset.
constexpr int kRingMask = kLzssRingSize - 1;
// The link arrays have one extra element for this index, which leaves 0 free to mean that there is
// no link.
constexpr int kRoot = kLzssRingSize;  // tree node above every position
constexpr int kShortestReference = 2;

inline void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Decodes a compressed stream held in memory straight into the destination, which stands in
// for the reader's ring: a reference reaches back 1 to 1024 bytes, and reads zeros before the
// output's start as the fresh ring holds them. Bits come in whole little-endian words, next bit
// at the top, as the streaming reader takes them. Returns the bytes written, fewer than want
// when the end marker or the end of the source came first (*ended tells which).
int DecodeInMemory(const uint8_t* in, size_t inBytes, uint8_t* out, int want, bool* ended) {
  // Only whole words count: of 10 source bytes, 8 are used.
  const uint8_t* const lastWord = in + (inBytes & ~size_t{3});
  uint64_t bits = 0;
  int count = 0;
  int done = 0;
  *ended = false;
  // References that start this far from the end may write 17 bytes whatever their length.
  const int roomy = want - kLzssMaxMatch;
  while (done < want) {
    if (count < 15) {
      if (lastWord - in >= 4) {
        // The new word goes right below the pending bits. With 5 bits left it is shifted by 27, so
        // its top bit lands just after them.
        bits |= static_cast<uint64_t>(host::Le32(in)) << (32 - count);
        in += 4;
        count += 32;
      } else if (static_cast<int64_t>(bits) < 0 ? count < 9 : count < 11 || (bits >> 53) != 0) {
        break;  // the source ends inside a literal or a reference
      }
    }
    if (static_cast<int64_t>(bits) < 0) {
      // The cast drops the flag, the ninth bit, and keeps the literal.
      out[done++] = static_cast<uint8_t>(bits >> 55);
      bits <<= 9;
      count -= 9;
      continue;
    }
    const uint32_t symbol = static_cast<uint32_t>(bits >> 49);  // flag, position, length
    const int from = static_cast<int>(symbol >> 4);
    if (from == 0) {
      *ended = true;
      break;
    }
    bits <<= 15;
    count -= 15;
    const int length = static_cast<int>(symbol & 15) + kShortestReference;
    // The ring position of output byte k is (k + 1) mod the ring size.
    const int distance = ((done - from) & kRingMask) + 1;
    // Past the first 1024 bytes a reference cannot reach before the output's start, so no zero
    // test is needed.
    if (done >= kLzssRingSize && done <= roomy) {
      uint8_t* to = out + done;
      const uint8_t* source = to - distance;
      // Copying 17 bytes for a shorter match does no harm: done advances by the real length, and
      // later symbols overwrite the excess.
      if (distance >= 8) {  // whole 8-byte pieces, each read after the bytes it needs are written
        std::memcpy(to, source, 8);
        std::memcpy(to + 8, source + 8, 8);
        to[16] = source[16];
      } else {
        // Going forward one byte at a time lets the copy read bytes it has just written, so
        // distance 1 repeats a single byte.
        for (int i = 0; i < length; ++i) to[i] = source[i];
      }
      done += length;
      continue;
    }
    // The last reference may run past the announced length, so it is clipped.
    const int n = std::min(length, want - done);
    for (int i = 0; i < n; ++i, ++done) out[done] = done >= distance ? out[done - distance] : 0;
  }
  return done;
}

}  // namespace

CLzssStream::CLzssStream() = default;

CLzssStream::~CLzssStream() { Free(); }

int CLzssStream::Init(int checkValue) {
  if (checkValue != kLzssCheckValue) return LZSS_ERR_CHECK_VALUE;
  m_ring.reset(new (std::nothrow) uint8_t[kLzssRingSize]());
  m_tree.reset(new (std::nothrow) Tree());
  // Ring and tree are kept or dropped together, so a partial allocation leaves neither.
  if (!m_ring || !m_tree) {
    Free();
    return LZSS_ERR_ALLOC;
  }
  return LZSS_OK;
}

void CLzssStream::Free() {
  m_tree.reset();
  m_ring.reset();
}

int CLzssStream::SetCallbacks(LzssBufferCallback buffer, LzssSeekCallback seek, int bufferSize,
                              void* user) {
  if (bufferSize < kLzssMinBufferSize) return LZSS_ERR_BUFFER_SIZE;
  m_bufferCallback = buffer;
  m_seekCallback = seek;
  m_bufferSize = bufferSize;
  m_user = user;
  return LZSS_OK;
}

int CLzssStream::Open(int direction) {
  if (m_open) return LZSS_ERR_NOT_OPEN;
  m_totalLength = 0;
  if (!m_bufferCallback) return LZSS_ERR_NO_CALLBACK;
  if (!m_ring || !m_tree) return LZSS_ERR_ALLOC;
  m_error = 0;
  m_position = 0;
  if (direction == 0) {
    ResetWriter();
    m_open = true;
    return LZSS_OK;
  }
  // Another direction returns LZSS_OK but leaves the stream closed.
  if (direction != 1) return LZSS_OK;

  ResetReader();
  int got = 0;
  // Eight bytes cover the length word and the first word of data.
  uint8_t* head = m_bufferCallback(8, m_user, &got);
  if (!head) return LZSS_ERR_NO_BUFFER;
  m_in = head;
  m_inBytes = std::max(0, std::min(got, 8));
  m_pending = 4;
  uint8_t lengthBytes[4];
  // The source may hand over fewer than four bytes at a time, so the word is gathered bytewise
  // across refills.
  for (int have = 0; have < 4; ++have) {
    if (m_inBytes == 0 && !Refill()) return m_error ? m_error : LZSS_ERR_SHORT_IO;
    lengthBytes[have] = *m_in++;
    --m_inBytes;
  }
  m_pending = 0;
  int32_t word = static_cast<int32_t>(host::Le32(lengthBytes));
  // This value has no positive counterpart in 32 bits, so negating it below would overflow.
  if (word == INT32_MIN) return LZSS_ERR_SHORT_IO;
  m_mode = word < 0 ? LZSS_READ_STORED : LZSS_READ;
  m_totalLength = word < 0 ? -word : word;
  m_open = true;
  return m_totalLength;
}

void CLzssStream::ResetWriter() {
  m_mode = LZSS_WRITE;
  m_error = 0;
  m_started = false;
  m_complete = false;
  m_word = 0;
  m_freeBits = 32;
  // Coding starts at 1 because position 0 in a reference is the end marker.
  m_ringPosition = 1;
  m_compressedBytes = 0;
  m_lookahead = 0;
  m_matchLength = 0;
  m_matchPosition = 0;
  m_advance = 0;
  m_out = nullptr;
  m_outFill = 0;
  // With no free room, the first word or stored byte triggers a flush of zero bytes, which is how
  // the first buffer is obtained.
  m_outFree = 0;
  m_src = nullptr;
  m_srcLeft = 0;
}

void CLzssStream::ResetReader() {
  // A reference may point at positions not written yet; both sides must see zeros there.
  std::memset(m_ring.get(), 0, kLzssRingSize);
  m_ringPosition = 1;
  m_bits = 0;
  m_bitCount = 0;
  m_in = nullptr;
  m_inBytes = 0;
  m_sourceEnded = false;
  m_endSeen = false;
  m_copyLeft = 0;
  m_copyFrom = 0;
  m_pending = 0;
  m_error = 0;
  m_position = 0;
}

int CLzssStream::Read(void* buffer, int count) {
  if (m_mode == LZSS_WRITE || m_mode == LZSS_WRITE_STORED) return LZSS_ERR_READ_ON_WRITER;
  if (!m_open) return LZSS_ERR_NOT_OPEN;
  if (count <= 0) return 0;
  int done = Deliver(static_cast<uint8_t*>(buffer), count);
  if (done < 0) return done;
  // The result is the shortfall: asking for 100 bytes with 30 left returns 70, and 0 means the
  // request was met in full.
  return count - done;
}

int CLzssStream::Deliver(uint8_t* out, int count) {
  if (m_error) return m_error;
  // Requests stop at the announced length, whatever else the source holds.
  int want = std::min(count, std::max(0, m_totalLength - m_position));
  if (want == 0) return 0;
  int done = m_mode == LZSS_READ_STORED ? DeliverStored(out, want) : DeliverCompressed(out, want);
  m_position += done;
  m_pending = 0;
  if (m_error) return m_error;
  return done;
}

bool CLzssStream::Refill() {
  if (m_sourceEnded) return false;
  if (!m_bufferCallback) {
    m_sourceEnded = true;
    return false;
  }
  // A small request is rounded up past itself to a multiple of 4, so 5 pending bytes ask for 8.
  // This limits how far the source is read ahead of what the caller wants.
  int ask = m_pending < m_bufferSize ? (m_pending / 4) * 4 + 4 : m_bufferSize;
  int got = 0;
  uint8_t* data = m_bufferCallback(ask, m_user, &got);
  if (!data) {
    m_error = LZSS_ERR_NO_BUFFER;
    return false;
  }
  if (got <= 0) {
    // The end of the source is not an error in itself; the callers report LZSS_ERR_SHORT_IO if
    // they still needed data.
    m_sourceEnded = true;
    return false;
  }
  m_in = data;
  m_inBytes = std::min(got, ask);
  return true;
}

int CLzssStream::DeliverStored(uint8_t* out, int want) {
  int done = 0;
  while (done < want) {
    m_pending = want - done;
    if (m_inBytes == 0 && !Refill()) break;
    int n = std::min(m_inBytes, want - done);
    if (out) std::memcpy(out + done, m_in, static_cast<size_t>(n));
    m_in += n;
    m_inBytes -= n;
    done += n;
  }
  if (done < want && !m_error) m_error = LZSS_ERR_SHORT_IO;
  return done;
}

// Handles a word split between two source buffers, which the quick path in NeedBits cannot read in
// one piece.
bool CLzssStream::FetchWordSlow() {
  uint8_t bytes[4];
  for (int have = 0; have < 4; ++have) {
    if (m_inBytes == 0 && !Refill()) return false;
    bytes[have] = *m_in++;
    --m_inBytes;
  }
  m_bits |= static_cast<uint64_t>(host::Le32(bytes)) << (32 - m_bitCount);
  m_bitCount += 32;
  return true;
}

inline bool CLzssStream::NeedBits(int bits) {
  while (m_bitCount < bits) {
    if (m_inBytes >= 4) {
      m_bits |= static_cast<uint64_t>(host::Le32(m_in)) << (32 - m_bitCount);
      m_in += 4;
      m_inBytes -= 4;
      m_bitCount += 32;
    } else if (!FetchWordSlow()) {
      return false;
    }
  }
  return true;
}

// The count must be at least 1, since a shift by 64 is undefined, and NeedBits must have succeeded
// for it first.
inline uint32_t CLzssStream::TakeBits(int bits) {
  uint32_t v = static_cast<uint32_t>(m_bits >> (64 - bits));
  m_bits <<= bits;
  m_bitCount -= bits;
  return v;
}

int CLzssStream::DeliverCompressed(uint8_t* out, int want) {
  uint8_t* ring = m_ring.get();
  int rp = m_ringPosition;
  int done = 0;
  // Finishes the reference that the previous call had to cut short before decoding a new symbol.
  // The bytes also go into the ring, as later references may point at them.
  while (m_copyLeft > 0 && done < want) {
    uint8_t b = ring[m_copyFrom];
    ring[rp] = b;
    if (out) out[done] = b;
    ++done;
    rp = (rp + 1) & kRingMask;
    m_copyFrom = (m_copyFrom + 1) & kRingMask;
    --m_copyLeft;
  }
  bool starved = false;
  while (done < want && !m_endSeen) {
    m_pending = want - done;
    // One symbol takes at most 15 bits: top up from buffered bytes without asking the source.
    if (m_bitCount < 15 && m_inBytes >= 4) {
      m_bits |= static_cast<uint64_t>(host::Le32(m_in)) << (32 - m_bitCount);
      m_in += 4;
      m_inBytes -= 4;
      m_bitCount += 32;
    }
    // Bits are requested field by field, so the source is not asked for data beyond the symbol: an
    // end marker needs 11 bits, not 15.
    if (!NeedBits(1)) {
      starved = true;
      break;
    }
    if (TakeBits(1)) {
      if (!NeedBits(8)) {
        starved = true;
        break;
      }
      uint8_t b = static_cast<uint8_t>(TakeBits(8));
      ring[rp] = b;
      if (out) out[done] = b;
      ++done;
      rp = (rp + 1) & kRingMask;
      continue;
    }
    if (!NeedBits(10)) {
      starved = true;
      break;
    }
    int from = static_cast<int>(TakeBits(10));
    if (from == 0) {
      // Meeting the marker before the announced length sets no error here; Read just reports the
      // missing bytes as its shortfall.
      m_endSeen = true;
      break;
    }
    if (!NeedBits(4)) {
      starved = true;
      break;
    }
    int length = static_cast<int>(TakeBits(4)) + kShortestReference;
    int n = std::min(length, want - done);
    for (int i = 0; i < n; ++i) {
      uint8_t b = ring[from];
      ring[rp] = b;
      if (out) out[done + i] = b;
      rp = (rp + 1) & kRingMask;
      from = (from + 1) & kRingMask;
    }
    done += n;
    // If 4 bytes are wanted from a reference of 10, the other 6 wait in m_copyLeft for the next
    // call.
    if (n < length) {
      m_copyLeft = length - n;
      m_copyFrom = from;
    }
  }
  m_ringPosition = rp;
  if (starved && !m_error) m_error = LZSS_ERR_SHORT_IO;
  return done;
}

int CLzssStream::Seek(int offset, int origin) {
  if (m_mode == LZSS_WRITE || m_mode == LZSS_WRITE_STORED) return LZSS_ERR_READ_ON_WRITER;
  if (!m_open) return LZSS_ERR_NOT_OPEN;
  int64_t distance;
  switch (origin) {
    case 0:
      distance = static_cast<int64_t>(offset) - m_position;
      break;
    case 1:
      distance = offset;
      break;
    case 2:
      distance = static_cast<int64_t>(m_totalLength) - offset - m_position;
      break;
    default:
      return m_position;
  }
  // The decoder cannot run backwards, so the source is rewound and the stream decoded again from
  // its start up to the target.
  if (distance < 0) {
    int64_t target = std::max<int64_t>(0, m_position + distance);
    if (!m_seekCallback) return LZSS_ERR_NO_CALLBACK;
    if (!m_seekCallback(0, m_user)) return LZSS_ERR_SHORT_IO;
    // Open refuses a stream that is already open.
    m_open = false;
    int r = Open(1);
    if (r < 0) return r;
    // After reopening, the position is 0, so the absolute target is also the distance to skip.
    distance = target;
  }
  if (distance > 0) {
    // Skipping decodes without an output buffer, which keeps the ring correct. Deliver stops at
    // the end of the stream, so a target beyond it ends there.
    int r = Deliver(nullptr, static_cast<int>(std::min<int64_t>(distance, INT_MAX)));
    if (r < 0) return r;
  }
  return m_position;
}

int CLzssStream::Tell() const { return m_open ? m_position : LZSS_ERR_NOT_OPEN; }

// ---- Writing ----

int CLzssStream::Write(const void* data, int count) {
  if (m_mode == LZSS_READ || m_mode == LZSS_READ_STORED) return LZSS_ERR_WRITE_ON_READER;
  if (!m_open) return LZSS_ERR_NOT_OPEN;
  if (m_error) return m_error;
  if (count <= 0 || !data) return m_compressedBytes;
  // The first write settles the mode for the whole stream: fewer than 17 bytes selects stored
  // mode, and longer writes afterwards do not change it.
  if (m_mode == LZSS_WRITE && count < kLzssMaxMatch && m_position == 0) m_mode = LZSS_WRITE_STORED;
  m_src = static_cast<const uint8_t*>(data);
  m_srcLeft = count;
  if (m_mode == LZSS_WRITE_STORED)
    PutStoredBytes();
  else
    Encode(false);
  m_src = nullptr;
  m_srcLeft = 0;
  if (m_error) return m_error;
  m_position += count;
  return m_compressedBytes;
}

// Hands over the filled bytes and receives the next buffer. LzssCompress removes the callback, so
// running out of room there gives LZSS_ERR_NO_CALLBACK.
bool CLzssStream::NextOutputBuffer(int count) {
  if (!m_bufferCallback) {
    m_error = LZSS_ERR_NO_CALLBACK;
    return false;
  }
  int done = 0;
  uint8_t* next = m_bufferCallback(count, m_user, &done);
  if (!next) {
    m_error = LZSS_ERR_NO_BUFFER;
    return false;
  }
  if (done != count) {
    m_error = LZSS_ERR_SHORT_IO;
    return false;
  }
  m_out = next;
  m_outFill = 0;
  m_outFree = m_bufferSize;
  return true;
}

bool CLzssStream::FlushOutput() { return NextOutputBuffer(m_outFill); }

void CLzssStream::PutStoredBytes() {
  while (m_srcLeft > 0 && !m_error) {
    if (m_outFree == 0 && !FlushOutput()) return;
    // No bytes counted yet means this is the start of the stream.
    if (m_compressedBytes == 0) {  // room for the length word, written at Close
      std::memset(m_out + m_outFill, 0, 4);
      m_outFill += 4;
      m_outFree -= 4;
      m_compressedBytes = 4;
      continue;
    }
    int n = std::min(m_outFree, m_srcLeft);
    std::memcpy(m_out + m_outFill, m_src, static_cast<size_t>(n));
    m_outFill += n;
    m_outFree -= n;
    m_src += n;
    m_srcLeft -= n;
    m_compressedBytes += n;
  }
}

void CLzssStream::PutWord(uint32_t word) {
  if (m_error) return;
  // Words are not split between buffers: up to 3 bytes may stay unused at the end, and the flush
  // writes just the filled part.
  if (m_outFree < 4 && !FlushOutput()) return;
  StoreLe32(m_out + m_outFill, word);
  m_outFill += 4;
  m_outFree -= 4;
  m_compressedBytes += 4;
}

inline void CLzssStream::PutBits(uint32_t value, int bits) {
  if (m_freeBits > bits) {
    m_word |= value << (m_freeBits - bits);
    m_freeBits -= bits;
    return;
  }
  // With 5 bits free and 9 to write, low is 4: the upper 5 bits complete the word and the other 4
  // open the next, leaving 28 free. When the value fits exactly, low is 0 and the test below
  // avoids an undefined shift by 32.
  int low = bits - m_freeBits;
  m_word |= value >> low;
  PutWord(m_word);
  m_word = low ? value << (32 - low) : 0;
  m_freeBits = 32 - low;
}

void CLzssStream::StartEncoder() {
  std::memset(m_ring.get(), 0, kLzssRingSize);
  std::memset(m_tree.get(), 0, sizeof(Tree));
  PutWord(0);  // the length word, filled in at the end
  // The tree starts with position 1 as its single node, where the lookahead is loaded.
  m_tree->nonNegative[kRoot] = 1;
  m_tree->parent[1] = kRoot;
  int n = std::min(kLzssMaxMatch, m_srcLeft);
  std::memcpy(m_ring.get() + 1, m_src, static_cast<size_t>(n));
  m_src += n;
  m_srcLeft -= n;
  m_lookahead = n;
  m_ringPosition = 1;
  // There is nothing to refer to yet, so the first symbol is a literal.
  m_matchLength = 0;
  m_advance = 0;
  m_started = true;
}

// Alternates between emitting a symbol for the best match and stepping over the bytes it covered,
// which finds the next match.
void CLzssStream::Encode(bool finishing) {
  if (!m_started) {
    if (m_srcLeft == 0) return;
    StartEncoder();
  }
  const uint8_t* ring = m_ring.get();
  while (!m_complete && !m_error) {
    while (m_advance > 0) {
      // Between writes the encoder pauses here with m_advance kept, so the next Write resumes in
      // mid-step and the lookahead stays full. Only finishing lets it drain.
      if (m_srcLeft == 0 && !finishing) return;
      StepOver();
      --m_advance;
      if (m_lookahead == 0) {
        m_advance = 0;
        uint32_t word = m_freeBits == 32 ? 0 : m_word;
        int freeBits = m_freeBits;
        PutWord(word);
        // The end marker is 11 zero bits, supplied by the unused part of the last word. With 20
        // bits free it fits there; with 5 it runs into this extra word.
        if (freeBits <= 11) PutWord(0);  // the end marker and the reader's next word find data
        m_word = 0;
        m_freeBits = 32;
        m_complete = true;
        return;
      }
    }
    // Near the end of the input, a match can extend into old ring bytes after the data, so it is
    // cut to what remains.
    int length = std::min(m_matchLength, m_lookahead);
    // A reference costs 15 bits and a literal 9, so references pay off from two bytes.
    if (length <= 1) {
      PutBits(1, 1);
      PutBits(ring[m_ringPosition], 8);
      m_advance = 1;
    } else {
      PutBits(0, 1);
      PutBits(static_cast<uint32_t>(m_matchPosition), 10);
      PutBits(static_cast<uint32_t>(length - kShortestReference), 4);
      m_advance = length;
    }
  }
}

void CLzssStream::StepOver() {
  int incoming = (m_ringPosition + kLzssMaxMatch) & kRingMask;
  // The slot is about to be overwritten, so its node must leave the tree while its links still
  // match the bytes they were sorted by.
  DeleteNode(incoming);
  if (m_srcLeft > 0) {
    m_ring[incoming] = *m_src++;
    --m_srcLeft;
    m_ringPosition = (m_ringPosition + 1) & kRingMask;
    InsertNode(m_ringPosition);
  } else {
    m_ringPosition = (m_ringPosition + 1) & kRingMask;
    // Once the source is empty the lookahead shrinks instead of refilling, and at 0 there is no
    // string left to insert.
    if (--m_lookahead > 0) InsertNode(m_ringPosition);
  }
}

void CLzssStream::Relink(int parent, int oldChild, int newChild) {
  Tree& t = *m_tree;
  if (t.nonNegative[parent] == oldChild)
    t.nonNegative[parent] = static_cast<int16_t>(newChild);
  else
    t.negative[parent] = static_cast<int16_t>(newChild);
}

void CLzssStream::ReplaceNode(int oldNode, int newNode) {
  Tree& t = *m_tree;
  t.parent[newNode] = t.parent[oldNode];
  t.nonNegative[newNode] = t.nonNegative[oldNode];
  t.negative[newNode] = t.negative[oldNode];
  if (t.nonNegative[newNode]) t.parent[t.nonNegative[newNode]] = static_cast<int16_t>(newNode);
  if (t.negative[newNode]) t.parent[t.negative[newNode]] = static_cast<int16_t>(newNode);
  // This needs the old node's parent, so it has to come before the links are cleared.
  Relink(t.parent[oldNode], oldNode, newNode);
  t.parent[oldNode] = 0;
  t.nonNegative[oldNode] = 0;
  t.negative[oldNode] = 0;
}

// Adds the 17-byte string at p to the tree and records the longest match met on the way down,
// which Encode uses for its next symbol.
void CLzssStream::InsertNode(int p) {
  m_matchLength = 0;
  // Position 0 stays out of the tree, as it stands for both a missing link and the end marker.
  if (p == 0) return;
  Tree& t = *m_tree;
  const uint8_t* ring = m_ring.get();
  int q = t.nonNegative[kRoot];
  if (q == 0) {
    t.nonNegative[kRoot] = static_cast<int16_t>(p);
    t.parent[p] = kRoot;
    t.nonNegative[p] = t.negative[p] = 0;
    return;
  }
  for (;;) {
    int i = 0;
    while (i < kLzssMaxMatch && ring[(p + i) & kRingMask] == ring[(q + i) & kRingMask]) ++i;
    bool negative = false;
    if (i < kLzssMaxMatch) {
      // The side depends on the top bit of the byte difference, not on plain byte order: 0x10
      // minus 0xF0 is 0x20 and goes to the non-negative side. DeleteNode must preserve this
      // arrangement.
      uint8_t diff = static_cast<uint8_t>(ring[(p + i) & kRingMask] - ring[(q + i) & kRingMask]);
      negative = (diff & 0x80) != 0;
    }
    // On equal lengths the node met later on the path wins.
    if (i >= m_matchLength) {
      m_matchLength = i;
      m_matchPosition = q;
    }
    if (i == kLzssMaxMatch) {
      // Both strings are identical, so the newer position takes over the node; it will stay in the
      // ring longer.
      ReplaceNode(q, p);
      return;
    }
    int16_t& child = negative ? t.negative[q] : t.nonNegative[q];
    if (child) {
      q = child;
      continue;
    }
    child = static_cast<int16_t>(p);
    t.parent[p] = static_cast<int16_t>(q);
    t.nonNegative[p] = t.negative[p] = 0;
    return;
  }
}

void CLzssStream::DeleteNode(int q) {
  Tree& t = *m_tree;
  // A zero parent marks a position that is not in the tree.
  if (t.parent[q] == 0) return;
  int child;
  if (t.nonNegative[q] == 0) {
    child = t.negative[q];
  } else if (t.negative[q] == 0) {
    child = t.nonNegative[q];
  } else {
    // With two children, the replacement is the last node along the non-negative links of the
    // negative subtree. It has at most one child, so the recursive call does not recurse again.
    int r = t.negative[q];
    while (t.nonNegative[r]) r = t.nonNegative[r];
    // Removing r first matters: it may change q's own links, which ReplaceNode then copies.
    DeleteNode(r);
    ReplaceNode(q, r);
    return;
  }
  Relink(t.parent[q], q, child);
  if (child) t.parent[child] = t.parent[q];
  t.parent[q] = 0;
  t.nonNegative[q] = 0;
  t.negative[q] = 0;
}

int CLzssStream::Close() {
  if (!m_open) return LZSS_ERR_NOT_OPEN;
  // The stream counts as closed even if the steps below fail.
  m_open = false;
  if (m_mode == LZSS_READ || m_mode == LZSS_READ_STORED) return LZSS_OK;
  if (m_error) return m_error;
  int32_t lengthWord;
  int result;
  if (m_mode == LZSS_WRITE) {
    Encode(true);
    lengthWord = m_position;
    result = m_started ? m_compressedBytes : 4;
  } else {
    lengthWord = -m_position;
    result = m_position;
  }
  // Writes out the remaining data and obtains a buffer for the length word, which can be filled in
  // now that the total is known.
  if (m_error || !FlushOutput()) return m_error;
  if (!m_seekCallback) return LZSS_ERR_NO_CALLBACK;
  StoreLe32(m_out, static_cast<uint32_t>(lengthWord));
  // The seek comes after the data flush and before the final one, so the four bytes land on the
  // placeholder at the start.
  if (!m_seekCallback(0, m_user)) return LZSS_ERR_SHORT_IO;
  m_outFill = 4;
  if (!FlushOutput()) return m_error;
  return result;
}

// ---- One-shot functions ----

size_t LzssCompressBound(size_t length) { return 4 + 4 * (9 * length / 32 + 2); }

int LzssGetSize(const void* stream, size_t available) {
  if (!stream || available < 4) return -1;
  int32_t word = static_cast<int32_t>(host::Le32(static_cast<const uint8_t*>(stream)));
  // Refused because its absolute value does not fit an int.
  if (word == INT32_MIN) return -1;
  return word < 0 ? -word : word;
}

int LzssCompress(CLzssStream& codec, const void* source, void* destination, int length,
                 size_t destinationCapacity) {
  if (!codec.m_ring || !codec.m_tree) return LZSS_ERR_ALLOC;
  if (codec.m_open) return LZSS_ERR_NOT_OPEN;
  if (!destination || (length > 0 && !source)) return LZSS_ERR_BUFFER_SIZE;
  if (length < 0) length = 0;
  // The bound assumes literals throughout, at 9 bits per byte, plus spare words: 32 bytes give 4 +
  // 4 * (9 + 2) = 48.
  if (destinationCapacity < LzssCompressBound(static_cast<size_t>(length)) ||
      destinationCapacity > INT_MAX)
    return LZSS_ERR_BUFFER_SIZE;
  uint8_t* out = static_cast<uint8_t*>(destination);
  if (length == 0) {
    StoreLe32(out, 0);
    return 4;
  }
  LzssBufferCallback savedCallback = codec.m_bufferCallback;
  codec.m_bufferCallback = nullptr;  // the destination is large enough: no flush happens
  codec.ResetWriter();
  codec.m_out = out;
  codec.m_outFill = 0;
  codec.m_outFree = static_cast<int>(destinationCapacity);
  codec.m_src = static_cast<const uint8_t*>(source);
  codec.m_srcLeft = length;
  codec.Encode(true);
  // The callback is restored before the error test, so a failed call keeps the codec's setup.
  codec.m_bufferCallback = savedCallback;
  codec.m_src = nullptr;
  codec.m_out = nullptr;
  if (codec.m_error) return codec.m_error;
  // Replaces the zero word that StartEncoder put at the front.
  StoreLe32(out, static_cast<uint32_t>(length));
  return codec.m_compressedBytes;
}

int LzssDecompress(CLzssStream& codec, const void* source, size_t sourceSize, void* destination,
                   size_t destinationCapacity) {
  if (!codec.m_ring || !codec.m_tree) return LZSS_ERR_ALLOC;
  if (codec.m_open) return LZSS_ERR_NOT_OPEN;
  if (!source || sourceSize < 4) return LZSS_ERR_SHORT_IO;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  int32_t word = static_cast<int32_t>(host::Le32(in));
  if (word < 0) return LZSS_ERR_SHORT_IO;  // stored streams are not decoded here
  if (static_cast<size_t>(word) > destinationCapacity || (word > 0 && !destination))
    return LZSS_ERR_BUFFER_SIZE;
  // The ring is not used for decoding here; the reset and the fields below let the codec's
  // accessors describe this stream.
  codec.ResetReader();
  codec.m_mode = LZSS_READ;
  codec.m_totalLength = word;
  bool ended = false;
  int done = DecodeInMemory(in + 4, std::min<size_t>(sourceSize - 4, INT_MAX),
                            static_cast<uint8_t*>(destination), word, &ended);
  codec.m_position = done;
  codec.m_endSeen = ended;
  // The end marker before the announced length, or the source ending first.
  if (done < word) return LZSS_ERR_SHORT_IO;
  return word;
}

}  // namespace Vorngen
