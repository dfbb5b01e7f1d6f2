// JP6 panorama files: opens one through the file manager, hands out its six JPEG faces in cube
// face order with their alpha chunks, and writes chunked files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/files/FileManager.h"
#include "panorama/Jp6Format.h"
#include "panorama/JpegDecoder.h"

namespace Vorngen {

class CImage;

class CJP6Loader {
 public:
  explicit CJP6Loader(CFileManager& files);
  // Closes the file and deletes the decoder.
  ~CJP6Loader();
  CJP6Loader(const CJP6Loader&) = delete;
  CJP6Loader& operator=(const CJP6Loader&) = delete;

  // Accepts exactly "v2.00.00"; until then every other operation returns false.
  bool CheckVersion(const char* version);
  // Copies the text of a loader error code (-8101 to -8110) into the buffer (64 bytes do).
  static void ErrorText(int code, char* buffer);

  // Reads the header; false for a file that is missing, not a JP6 file, of another format, with
  // a face size outside 1..1024 or with face data outside the file. A 0x10000 file takes its
  // face size from its first JPEG.
  bool Open(const char* fileName);
  // Decodes the next face into a 24-bit image of the face size; false when the face's chunk is
  // not "JPG", its data lies outside the file or does not decode.
  bool ReadFace(CImage& destination);
  // Alpha (kind 256) or depth (kind 128) of the face read last. Without the chunk, kind 256 sets
  // every alpha byte of a 32-bit image to 255 and returns false. "AL" runs fill the alpha bytes
  // of a 32-bit image up to its last pixel; "ZBF" data is passed over.
  bool ReadAux(CImage& image, int kind);
  void Close();

  // Writing: a header for faces of the 24-bit image's size, then the faces' JPEG streams
  // (kind 64) with their "ZBF" (128) or "AL" (256) data, then Finish writes the header. Every
  // write failure gives false.
  bool CreateFile(const char* fileName, const CImage& image);
  bool WriteFace(int kind, const void* data, int size);
  bool Finish();
  bool BeginChunk(const char* tag);
  bool EndChunk();

  int GetWidth() const { return m_header.faceWidth; }
  int GetHeight() const { return m_header.faceHeight; }
  const JP6Header& GetHeader() const { return m_header; }
  int GetFaceIndex() const { return m_faceIndex; }
  // Why the last Open or ReadFace failed (the checks of Jp6Format.h); empty after a success.
  const std::string& GetRefusal() const { return m_refusal; }
  CJpegDecoder* Decoder() { return m_decoder.get(); }

 private:
  bool Refuse(std::string why);  // false, with the reason kept
  bool IsOpen() const { return m_accepted && m_file != 0 && m_decoder; }
  bool OpenOld(int fileSize);
  bool OpenCurrent(int fileSize);
  bool ReadChunkHeader(char tag[4], uint32_t& length);
  void FillAlpha(CImage& image);
  bool DecodeAlpha(CImage& image, int bytes);

  CFileManager& m_files;
  JP6Header m_header;
  int m_faceCount = kJp6FaceCount;
  int m_faceIndex = 0;
  int m_fileSize = 0;
  int m_chunkStart = 0;
  FileHandle m_file = 0;
  bool m_accepted = false;
  std::unique_ptr<CJpegDecoder> m_decoder;
  std::string m_refusal;
};

}  // namespace Vorngen
