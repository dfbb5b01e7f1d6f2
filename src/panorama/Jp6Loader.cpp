// The JP6 loader: header reading with every offset and size checked, faces in cube order,
// alpha and depth chunks, and the chunked writer.
#include "panorama/Jp6Loader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/ByteReader.h"
#include "image/Image.h"

namespace Vorngen {
// Reads the faces of a JP6 file one after another and writes new files in the chunked format.
// CheckVersion has to accept a version before Open or CreateFile will open anything. When reading,
// Open checks the header, each ReadFace takes the next face, and ReadAux works on the face last
// read. When writing, CreateFile puts down a provisional header, WriteFace appends chunks, and
// Finish returns to the start to store the entries. Both directions share the header, the face
// index and the decoder, so a loader handles one file at a time.
CJP6Loader::CJP6Loader(CFileManager& files) : m_files(files) {}

CJP6Loader::~CJP6Loader() { Close(); }

// Returns false so that a caller can store the reason and fail in one statement.
bool CJP6Loader::Refuse(std::string why) {
  m_refusal = std::move(why);
  return false;
}

bool CJP6Loader::CheckVersion(const char* version) {
  m_accepted = version && std::strcmp(version, "v2.00.00") == 0;
  return m_accepted;
}

void CJP6Loader::ErrorText(int code, char* buffer) {
  static const char* const kTexts[] = {"Erreur de lecture !",
                                       "Erreur allocation buffer de lecture !",
                                       "Erreur Lecture des donnés impossible !",
                                       "Erreur decompression des données impossible !",
                                       "Erreur interne !",
                                       "Erreur Source de donné inconnu !",
                                       "Erreur Format de couleur inconnu !",
                                       "Erreur pointeur de fichier null !",
                                       "Erreur flux invalide !",
                                       "Erreur d'écriture !"};
  // Codes run downward from -8101, so -8103 gives index 2. The buffer's size is not passed in: it
  // must hold the longest of these texts and its terminator.
  const char* text = code <= -8101 && code >= -8110 ? kTexts[-8101 - code] : "Erreur inconu !";
  std::strcpy(buffer, text);
}

bool CJP6Loader::Open(const char* fileName) {
  m_refusal.clear();
  if (!m_accepted) return Refuse("the loader's version is not accepted");
  // An earlier file is closed only once the version test has passed. Close returns early when no
  // file is open, hence the separate reset of the face index below.
  Close();
  m_faceIndex = 0;
  FileHandle file = 0;
  if (!m_files.Open(file, fileName, "rb") || file == 0) {
    // A failed open may still have set a handle, which is given back here.
    if (file) m_files.Close(file);
    return Refuse("the file does not open");
  }
  m_file = file;
  // The decoder also does the plain reads, seeks and writes on the file, not just the JPEG work.
  m_decoder = std::make_unique<CJpegDecoder>(m_files, file);
  m_fileSize = m_decoder->GetDataSize();
  m_header = JP6Header();
  // Eight bytes are enough to tell the formats apart. The position then goes back to 0, because
  // both header readers start from the first byte.
  uint8_t start[8];
  bool ok;
  if (!m_decoder->Read(start, 8))
    ok = Refuse("the header is cut short");
  else if (std::string why = Jp6FormatRefusal(start); !why.empty())
    ok = Refuse(why);
  else if (!m_decoder->Seek(0, 0))
    ok = Refuse("the file does not read");
  else
    ok = host::Le32(start + 4) == kJp6FormatOld ? OpenOld(m_fileSize) : OpenCurrent(m_fileSize);
  // Closing does not touch m_refusal, so the reason outlives the file.
  if (!ok) Close();
  return ok;
}

bool CJP6Loader::OpenOld(int fileSize) {
  uint8_t bytes[kJp6OldHeaderSize];
  if (!m_decoder->Read(bytes, kJp6OldHeaderSize)) return Refuse("the header is cut short");
  uint32_t offsets[kJp6FaceCount];
  // The six offsets fill bytes 16 to 39, the end of the old header.
  for (int i = 0; i < kJp6FaceCount; ++i) offsets[i] = host::Le32(bytes + 16 + 4 * i);
  const uint32_t size = static_cast<uint32_t>(fileSize);
  if (std::string why = Jp6OldOffsetsRefusal(offsets, size); !why.empty()) return Refuse(why);
  JP6FaceEntry inFile[kJp6FaceCount];
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const uint32_t next = i + 1 < kJp6FaceCount ? offsets[i + 1] : size;
    // The old header gives no sizes, so each face runs to the start of the next and the last to
    // the end of the file. The offsets check has made sure that these differences are positive.
    inFile[i] = {16, offsets[i], next - offsets[i], kJp6OldFlags[i]};
  }
  m_header.format = kJp6FormatOld;
  // From file order to cube order: cube face 0 comes from position 4 of the file.
  for (int k = 0; k < kJp6FaceCount; ++k)
    m_header.entries[k] = inFile[kJp6OldPositionOfCubeFace[k]];
  // The old header holds no face size: the first face of the file gives it.
  if (!m_decoder->Seek(static_cast<int>(offsets[0]), 0) || !m_decoder->ScanFrameHeader())
    return Refuse("the first face holds no JPEG frame header");
  const int width = m_decoder->GetWidth(), height = m_decoder->GetHeight();
  if (std::string why = Jp6FaceSizeRefusal(width, height); !why.empty()) return Refuse(why);
  m_header.faceWidth = static_cast<uint16_t>(width);
  m_header.faceHeight = static_cast<uint16_t>(height);
  return true;
}

bool CJP6Loader::OpenCurrent(int fileSize) {
  uint8_t bytes[kJp6HeaderSize];
  if (!m_decoder->Read(bytes, kJp6HeaderSize)) return Refuse("the header is cut short");
  // Parsed into a local copy, so m_header changes only after the check, and the reordering below
  // reads entries that are still in file order. Cube face 0 takes entry 2.
  const JP6Header read = ParseJp6Header(bytes);
  if (std::string why = Jp6HeaderRefusal(read, static_cast<uint32_t>(fileSize)); !why.empty())
    return Refuse(why);
  m_header = read;
  for (int k = 0; k < kJp6FaceCount; ++k)
    m_header.entries[k] = read.entries[kJp6EntryOfCubeFace[k]];
  return true;
}

// Gives the length as stored, counting its own 4 bytes; callers subtract them to get the data
// size.
bool CJP6Loader::ReadChunkHeader(char tag[4], uint32_t& length) {
  uint8_t b[kJp6ChunkHeaderSize];
  if (!m_decoder->Read(b, kJp6ChunkHeaderSize)) return false;
  std::memcpy(tag, b, 4);
  length = host::Le32(b + 4);
  return true;
}

bool CJP6Loader::ReadFace(CImage& destination) {
  m_refusal.clear();
  if (!IsOpen()) return Refuse("no file is open");
  if (m_faceIndex >= m_faceCount) return Refuse("all six faces were read");
  const JP6FaceEntry& e = m_header.entries[m_faceIndex];
  // Each face is found by its offset, so it does not matter where ReadAux or an earlier face left
  // the position.
  if (!m_decoder->Seek(static_cast<int>(e.offset), 0)) return Refuse("the file does not read");
  // A bare face is all JPEG, so the entry's size stands unless a chunk header gives a smaller one.
  uint32_t dataSize = e.size;
  if (m_header.format & 1) {
    uint8_t chunk[kJp6ChunkHeaderSize];
    if (!m_decoder->Read(chunk, kJp6ChunkHeaderSize)) return Refuse("the face chunk is cut short");
    if (std::string why = Jp6FaceChunkRefusal(chunk, e.size, dataSize); !why.empty())
      return Refuse(why);
  }
  m_decoder->SetDataSize(static_cast<int>(dataSize));
  const bool headerRead = m_decoder->ReadHeader();
  if (std::string why =
          Jp6FaceJpegRefusal(headerRead, m_decoder->GetWidth(), m_decoder->GetHeight(), m_header);
      !why.empty()) {
    // An unreadable JPEG header leaves the index alone, so the next call tries the same face
    // again. A readable one of the wrong size counts as read, and the next call goes on to the
    // following face.
    if (headerRead) {
      ++m_faceIndex;
      m_decoder->ReadImage(destination);  // releases the data and logs
    }
    return Refuse(why);
  }
  // Moved on before decoding, so a picture that fails to decode is not tried again and ReadAux
  // still refers to this face.
  ++m_faceIndex;
  return m_decoder->ReadImage(destination) || Refuse(Jp6FaceUndecodable());
}

// Makes a 32-bit image opaque by setting the fourth byte of each pixel; other depths are left
// alone.
void CJP6Loader::FillAlpha(CImage& image) {
  if (image.format.bitsPerPixel != 32 || !image.pixels) return;
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < image.width; ++x) row[4 * x + 3] = 255;
  }
}

bool CJP6Loader::DecodeAlpha(CImage& image, int bytes) {
  std::vector<uint8_t> runs(static_cast<size_t>(bytes));
  // The data is read before the image is tested, so the file position passes the chunk even when
  // the image cannot take alpha.
  if (!m_decoder->Read(runs.data(), bytes)) return false;
  if (image.format.bitsPerPixel != 32 || !image.pixels) return false;
  const size_t width = image.width;
  DecodeAlphaRuns(runs.data(), runs.size(), width * image.height, [&](size_t i, uint8_t value) {
    // Pixels are numbered row by row: in an image 100 wide, pixel 250 is row 2, column 50, alpha
    // byte 203. Runs that end early leave the remaining pixels as they were.
    image.Row(static_cast<int>(i / width))[4 * (i % width) + 3] = value;
  });
  return true;
}

bool CJP6Loader::ReadAux(CImage& image, int kind) {
  if (!IsOpen() || m_faceIndex > m_faceCount || m_faceIndex == 0) return false;
  // The index already points past the face last read, hence the step back; at 0 no face has been
  // read.
  const JP6FaceEntry& e = m_header.entries[m_faceIndex - 1];
  if (!(e.flags & static_cast<uint32_t>(kind))) {
    // A face without alpha becomes opaque, yet the result is still false, since nothing came from
    // the file.
    if (kind == static_cast<int>(kJp6HasAlpha)) FillAlpha(image);
    return false;
  }
  // Bare files have no chunks to walk, and the JPEG itself is fetched by ReadFace.
  if (!(m_header.format & 1) || kind == static_cast<int>(kJp6HasJpeg)) return false;
  if (!m_decoder->Seek(static_cast<int>(e.offset), 0)) return false;
  // Kept in 64 bits so that adding a large stored length cannot wrap past the entry's size.
  uint64_t walked = 0;
  while (walked < e.size) {
    char tag[4];
    uint32_t length = 0;
    if (!ReadChunkHeader(tag, length)) return false;
    // A length under 4 would wrap; a chunk must end inside the face's data.
    if (length < 4 || walked + length + 4 > e.size) return false;
    // The tag's 4 bytes are added to the length: 100 bytes of data have length 104 and advance the
    // walk by 108.
    walked += uint64_t{length} + 4;
    const int data = static_cast<int>(length - 4);
    if (kind == static_cast<int>(kJp6HasAlpha) && strncmp(tag, "AL", 4) == 0) {
      if (!DecodeAlpha(image, data)) return false;
    } else if (!m_decoder->Seek(data, 1)) {  // other chunks, and "ZBF" data, are passed over
      return false;
    }
  }
  return true;
}

void CJP6Loader::Close() {
  if (m_file == 0) return;
  // The decoder was built on this file handle, so it goes before the handle is closed.
  m_decoder.reset();
  m_files.Close(m_file);
  m_faceIndex = 0;
  m_file = 0;
}

// Takes just the face size from the image, which must have 24 bits a pixel; no pixels are written
// here.
bool CJP6Loader::CreateFile(const char* fileName, const CImage& image) {
  if (!m_accepted || image.format.bitsPerPixel != 24) return false;
  if (!Jp6FaceSizeRefusal(static_cast<int>(image.width), static_cast<int>(image.height)).empty())
    return false;
  Close();
  m_faceIndex = 0;
  FileHandle file = 0;
  if (!m_files.Open(file, fileName, "wb") || file == 0) {
    if (file) m_files.Close(file);
    return false;
  }
  m_file = file;
  m_decoder = std::make_unique<CJpegDecoder>(m_files, file);
  m_header = JP6Header();
  m_header.faceWidth = static_cast<uint16_t>(image.width);
  m_header.faceHeight = static_cast<uint16_t>(image.height);
  // Offsets and sizes stay zero until WriteFace and Finish supply them. The shift binds tighter
  // than the OR, so entry 0 gets 65 and entry 2 gets 68.
  for (int i = 0; i < kJp6FaceCount; ++i) m_header.entries[i] = {16, 0, 0, kJp6HasJpeg | 1u << i};
  uint8_t bytes[kJp6HeaderSize];
  SerializeJp6Header(m_header, bytes);
  return m_decoder->Write(bytes, kJp6HeaderSize);
}

// A JPEG starts the next entry, while depth and alpha join the entry of the JPEG before them.
// Entries fill in the order of the calls with no cube reordering, so the third face written is the
// first one read back.
bool CJP6Loader::WriteFace(int kind, const void* data, int size) {
  if (!IsOpen()) return false;
  if (kind == static_cast<int>(kJp6HasJpeg)) {
    if (m_faceIndex >= m_faceCount || !data || size <= 0) return false;
    JP6FaceEntry& e = m_header.entries[m_faceIndex];
    e.flags |= kJp6HasJpeg;
    // Taken before the chunk header is written, because an entry's offset points at the tag.
    e.offset = static_cast<uint32_t>(m_decoder->Tell());
    if (!BeginChunk("JPG") || !m_decoder->Write(data, size)) return false;
    ++m_faceIndex;
    return EndChunk();
  }
  if (m_faceIndex > m_faceCount || m_faceIndex == 0) return false;
  m_header.entries[m_faceIndex - 1].flags |= static_cast<uint32_t>(kind);
  if (kind != static_cast<int>(kJp6HasDepth) && kind != static_cast<int>(kJp6HasAlpha))
    return false;
  if (!data || size <= 0) return false;
  return BeginChunk(kind == static_cast<int>(kJp6HasDepth) ? "ZBF" : "AL") &&
         m_decoder->Write(data, size) && EndChunk();
}

// Writes the tag, padded with zeros to 4 bytes, and a zero length that EndChunk fills in. One
// start position is kept, so a chunk must be ended before the next begins.
bool CJP6Loader::BeginChunk(const char* tag) {
  if (!IsOpen() || !tag || std::strlen(tag) > 3) return false;
  uint8_t bytes[kJp6ChunkHeaderSize] = {};
  std::memcpy(bytes, tag, std::strlen(tag) + 1);
  m_chunkStart = m_decoder->Tell();
  return m_chunkStart >= 0 && m_decoder->Write(bytes, kJp6ChunkHeaderSize);
}

bool CJP6Loader::EndChunk() {
  if (!IsOpen()) return false;
  const int end = m_decoder->Tell();
  if (end < m_chunkStart + kJp6ChunkHeaderSize) return false;
  // Counted from just after the tag, so the length includes itself: 100 bytes of data give 104, as
  // the reader expects.
  const uint32_t length = static_cast<uint32_t>(end - (m_chunkStart + 4));
  const uint8_t bytes[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  // After the length is stored, the position returns to the end so that the next chunk is appended
  // there.
  return m_decoder->Seek(m_chunkStart + 4, 0) && m_decoder->Write(bytes, 4) &&
         m_decoder->Seek(end, 0);
}

// Call it after all six faces are written, since the sizes come from the differences between their
// offsets. On success the file stays open, and Close is left to the caller.
bool CJP6Loader::Finish() {
  if (!IsOpen()) return false;
  // A face reaches to the start of the next, so its depth and alpha chunks count towards its size.
  // Offsets 110 and 5110 give 5000 bytes.
  for (int i = 0; i + 1 < kJp6FaceCount; ++i)
    m_header.entries[i].size = m_header.entries[i + 1].offset - m_header.entries[i].offset;
  const int end = m_decoder->Tell();
  // The last face has no successor and ends at the current position, which must still be the end
  // of the file.
  m_header.entries[5].size = static_cast<uint32_t>(end) - m_header.entries[5].offset;
  uint8_t bytes[kJp6HeaderSize];
  SerializeJp6Header(m_header, bytes);
  const bool ok = end >= 0 && m_decoder->Seek(0, 0) && m_decoder->Write(bytes, kJp6HeaderSize);
  if (!ok) Close();
  return ok;
}

}  // namespace Vorngen
