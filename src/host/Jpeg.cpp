// JPEG pictures over TurboJPEG: header query, decoding to packed B,G,R rows with one decompressor
// per thread and one header read per decode, and encoding.
#include "host/Jpeg.h"

#include <turbojpeg.h>

#include <cstring>
#include <string>

namespace host {
namespace {

thread_local int t_errorCode = -1;
thread_local std::string t_errorText;

void SetError(int code, const char* text) {
  t_errorCode = code;
  t_errorText = text ? text : "";
}

void SetLibraryError(tjhandle handle) { SetError(tjGetErrorCode(handle), tjGetErrorStr2(handle)); }

// Owns one TurboJPEG instance.
class CTurboHandle {
 public:
  explicit CTurboHandle(tjhandle handle) : m_handle(handle) {
    if (!m_handle) SetError(-1, tjGetErrorStr2(nullptr));
  }
  ~CTurboHandle() {
    if (m_handle) tjDestroy(m_handle);
  }
  CTurboHandle(const CTurboHandle&) = delete;
  CTurboHandle& operator=(const CTurboHandle&) = delete;
  tjhandle Get() const { return m_handle; }

 private:
  tjhandle m_handle;
};

// The calling thread's decompressor, made on its first decode (again after a failed making or
// a failed stream) and destroyed with the thread.
struct DecompressorHolder {
  tjhandle handle = nullptr;
  void Drop() {
    if (handle) tjDestroy(handle);
    handle = nullptr;
  }
  ~DecompressorHolder() { Drop(); }
};
thread_local DecompressorHolder t_decompressor;

tjhandle ThreadDecompressor() {
  if (!t_decompressor.handle) {
    t_decompressor.handle = tjInitDecompress();
    if (!t_decompressor.handle) SetError(-1, tjGetErrorStr2(nullptr));
  }
  return t_decompressor.handle;
}

// A stream the library refused can leave its decompressor in the middle of a header, which
// makes it refuse every later stream: the next decode starts on a fresh one.
void SetLibraryErrorAndDropDecompressor(tjhandle handle) {
  SetLibraryError(handle);
  if (handle == t_decompressor.handle) t_decompressor.Drop();
}

bool SizeAccepted(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide ||
      int64_t{width} * height > kMaxJpegPixels) {
    SetError(-1, "picture size outside the accepted limits");
    return false;
  }
  return true;
}

bool Header(tjhandle handle, const uint8_t* data, size_t size, int& width, int& height) {
  if (!data || size == 0) {
    SetError(-1, "no JPEG data");
    return false;
  }
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height,
                          &subsampling, &colorspace) != 0) {
    SetLibraryErrorAndDropDecompressor(handle);
    return false;
  }
  return SizeAccepted(width, height);
}

}  // namespace

namespace {

// Decodes a stream whose header gave width x height into rows of that size.
bool Decompress(tjhandle handle, const uint8_t* data, size_t size, uint8_t* destination,
                int pitchBytes, int width, int height, int pixelFormat = TJPF_BGR) {
  int flags = TJFLAG_LIMITSCANS;
  uint8_t* start = destination;
  int pitch = pitchBytes;
  if (pitchBytes < 0) {
    // Bottom-up rows: the library walks them upward from the last row in memory.
    start = destination + static_cast<intptr_t>(height - 1) * pitchBytes;
    pitch = -pitchBytes;
    flags |= TJFLAG_BOTTOMUP;
  }
  if (tjDecompress2(handle, data, static_cast<unsigned long>(size), start, width, pitch, height,
                    pixelFormat, flags) != 0) {
    // A warning (a damaged but decodable stream) still gives a complete picture.
    if (tjGetErrorCode(handle) != TJERR_WARNING) {
      SetLibraryErrorAndDropDecompressor(handle);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadJpegHeader(const uint8_t* data, size_t size, int& width, int& height) {
  tjhandle handle = ThreadDecompressor();
  if (!handle) return false;
  int w = 0;
  int h = 0;
  if (!Header(handle, data, size, w, h)) return false;
  width = w;
  height = h;
  return true;
}

bool DecodeJpegBgr24Into(const uint8_t* data, size_t size, uint8_t* destination, int pitchBytes,
                         int width, int height, bool rgbOrder) {
  tjhandle handle = ThreadDecompressor();
  if (!handle) return false;
  int w = 0;
  int h = 0;
  if (!Header(handle, data, size, w, h)) return false;
  if (!destination || w != width || h != height ||
      (pitchBytes < 0 ? -int64_t{pitchBytes} : int64_t{pitchBytes}) < int64_t{width} * 3) {
    SetError(-1, "destination does not match the picture");
    return false;
  }
  return Decompress(handle, data, size, destination, pitchBytes, width, height,
                    rgbOrder ? TJPF_RGB : TJPF_BGR);
}

bool DecodeJpegBgr24(const uint8_t* data, size_t size, int& width, int& height,
                     std::vector<uint8_t>& out) {
  out.clear();
  tjhandle handle = ThreadDecompressor();
  if (!handle) return false;
  int w = 0;
  int h = 0;
  if (!Header(handle, data, size, w, h)) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  if (!Decompress(handle, data, size, pixels.data(), w * 3, w, h)) return false;
  out.swap(pixels);
  width = w;
  height = h;
  return true;
}

int JpegLastErrorCode() { return t_errorCode; }
const char* JpegLastErrorText() { return t_errorText.c_str(); }

bool EncodeJpegBgr24(const uint8_t* pixels, int width, int height, int pitchBytes, int quality,
                     std::vector<uint8_t>& out, bool fullChroma) {
  out.clear();
  if (!SizeAccepted(width, height)) return false;
  if (pitchBytes == 0) pitchBytes = width * 3;
  if (!pixels || quality < 1 || quality > 100 || pitchBytes < width * 3) {
    SetError(-1, "invalid encoder arguments");
    return false;
  }
  CTurboHandle handle(tjInitCompress());
  if (!handle.Get()) return false;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  int result = tjCompress2(handle.Get(), pixels, width, pitchBytes, height, TJPF_BGR, &buffer,
                           &length, fullChroma ? TJSAMP_444 : TJSAMP_420, quality, 0);
  if (result != 0) {
    SetLibraryError(handle.Get());
    tjFree(buffer);
    return false;
  }
  out.assign(buffer, buffer + length);
  tjFree(buffer);
  return true;
}

}  // namespace host
