// LZSS codec: compressed and stored streams read or written in pieces through two callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vorngen {

constexpr int kLzssCheckValue = 10000;
constexpr int kLzssRingSize = 1024;
constexpr int kLzssMaxMatch = 17;  // longest back reference, also the encoder's lookahead
constexpr int kLzssMinBufferSize = 17;

enum LzssResult {
  LZSS_OK = 0,
  LZSS_ERR_CHECK_VALUE = -1,      // Init got a check value other than kLzssCheckValue
  LZSS_ERR_ALLOC = -2,            // Init could not allocate the ring or the tree
  LZSS_ERR_NO_CALLBACK = -3,      // a callback the operation needs is missing
  LZSS_ERR_READ_ON_WRITER = -4,   // Read or Seek on a stream being written
  LZSS_ERR_WRITE_ON_READER = -5,  // Write on a stream being read
  LZSS_ERR_NOT_OPEN = -6,         // the stream is not open (or Open on an open stream)
  LZSS_ERR_BUFFER_SIZE = -7,      // buffer below kLzssMinBufferSize, or a destination too small
  LZSS_ERR_NO_BUFFER = -8,        // the buffer callback returned no buffer
  LZSS_ERR_SHORT_IO = -9,         // the source ended inside the stream, or a write fell short
};

enum LzssMode { LZSS_WRITE = 0, LZSS_READ = 1, LZSS_READ_STORED = 2, LZSS_WRITE_STORED = 3 };

// Reading: fills a buffer with up to `count` bytes of the source, sets *done to the number of
// bytes it holds and returns it. Writing: writes the first `count` bytes of the buffer to the
// destination, sets *done to the number written and returns the buffer to fill next.
// Null means failure.
using LzssBufferCallback = uint8_t* (*)(int count, void* user, int* done);
// Moves the source or destination to `position` bytes from the stream's start.
using LzssSeekCallback = bool (*)(int position, void* user);

class CLzssStream {
 public:
  CLzssStream();
  ~CLzssStream();
  CLzssStream(const CLzssStream&) = delete;
  CLzssStream& operator=(const CLzssStream&) = delete;

  int Init(int checkValue);
  void Free();
  int SetCallbacks(LzssBufferCallback buffer, LzssSeekCallback seek, int bufferSize, void* user);

  // Writing (0) or reading (1). Reading returns the stream's length.
  int Open(int direction);
  // Delivers up to count bytes; returns the count not delivered (the stream ended) or an error.
  int Read(void* buffer, int count);
  // Returns the compressed bytes produced so far, length word included, or an error.
  int Write(const void* data, int count);
  // Origin 0 from the start, 1 from the current position, 2 back from the end.
  int Seek(int offset, int origin);
  int Tell() const;
  int Close();

  bool IsOpen() const { return m_open; }
  int Mode() const { return m_mode; }
  int TotalLength() const { return m_totalLength; }
  // True once a reader has met the end marker.
  bool AtEndMarker() const { return m_endSeen; }

 private:
  friend int LzssCompress(CLzssStream&, const void*, void*, int, size_t);
  friend int LzssDecompress(CLzssStream&, const void*, size_t, void*, size_t);

  struct Tree {
    int16_t parent[kLzssRingSize + 1];
    int16_t nonNegative[kLzssRingSize + 1];
    int16_t negative[kLzssRingSize + 1];
  };

  // Reader side.
  void ResetReader();
  int Deliver(uint8_t* out, int count);  // out null: skip
  int DeliverStored(uint8_t* out, int count);
  int DeliverCompressed(uint8_t* out, int count);
  bool Refill();
  bool FetchWordSlow();
  bool NeedBits(int bits);
  uint32_t TakeBits(int bits);

  // Writer side.
  void ResetWriter();
  void StartEncoder();
  void Encode(bool finishing);
  void StepOver();
  void PutBits(uint32_t value, int bits);
  void PutWord(uint32_t word);
  void PutStoredBytes();
  bool FlushOutput();
  bool NextOutputBuffer(int count);
  void InsertNode(int p);
  void DeleteNode(int q);
  void ReplaceNode(int oldNode, int newNode);
  void Relink(int parent, int oldChild, int newChild);

  std::unique_ptr<uint8_t[]> m_ring;
  std::unique_ptr<Tree> m_tree;
  LzssBufferCallback m_bufferCallback = nullptr;
  LzssSeekCallback m_seekCallback = nullptr;
  void* m_user = nullptr;
  int m_bufferSize = 0;

  int m_mode = LZSS_WRITE;
  bool m_open = false;
  int m_totalLength = 0;
  int m_position = 0;
  int m_ringPosition = 1;
  int m_error = 0;

  // Reader.
  const uint8_t* m_in = nullptr;
  int m_inBytes = 0;
  bool m_sourceEnded = false;
  bool m_endSeen = false;
  uint64_t m_bits = 0;  // pending bits, next bit at the top
  int m_bitCount = 0;
  int m_pending = 0;   // bytes of the current request still to deliver
  int m_copyLeft = 0;  // bytes still to copy of an interrupted back reference
  int m_copyFrom = 0;

  // Writer.
  const uint8_t* m_src = nullptr;
  int m_srcLeft = 0;
  bool m_started = false;
  bool m_complete = false;
  int m_lookahead = 0;
  int m_matchLength = 0;
  int m_matchPosition = 0;
  int m_advance = 0;
  uint32_t m_word = 0;
  int m_freeBits = 32;
  uint8_t* m_out = nullptr;
  int m_outFill = 0;
  int m_outFree = 0;
  int m_compressedBytes = 0;
};

// Worst-case size of LzssCompress's output for `length` input bytes.
size_t LzssCompressBound(size_t length);
// The data size of a compressed or stored stream (absolute value of its length word), or -1.
int LzssGetSize(const void* stream, size_t available);
// Compresses length (>= 1) bytes into destination; returns the bytes written or an error.
int LzssCompress(CLzssStream& codec, const void* source, void* destination, int length,
                 size_t destinationCapacity);
// Decodes a compressed stream into destination; returns the length word or an error.
int LzssDecompress(CLzssStream& codec, const void* source, size_t sourceSize, void* destination,
                   size_t destinationCapacity);

}  // namespace Vorngen
