// Movie benchmarks at 640x480, in frames/s, on a clip of twelve pictures (the test picture
// shifted a little each frame). Inter rows: the IX clip as a movie codes it (one key frame, then
// eleven delta frames, mostly copies of the previous picture) at 16 and 32 bits, beside the bare
// xvidcore decoder on the same pictures coded by xvidcore the same way (one key frame, eleven
// predicted ones). Intra rows: the twelve pictures each coded as an IX key frame, beside the bare
// TurboJPEG decoder on the same pictures as twelve JPEG pictures. Every reference is coded at
// the PSNR of the IX rows it stands beside, or just above. The frame row converters in pixels/s,
// plain, SSE2 and AVX2, beside a memcpy of the same bytes. The JPEG wrapper
// (host::DecodeJpegBgr24Into, header read included) beside a bare tjDecompress2 of the same
// pictures into the same packed B,G,R rows.
// bench-libs: video authoring image host turbojpeg xvidcore
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <xvid.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/IxEncoder.h"
#include "host/Jpeg.h"
#include "image/RowConverters.h"
#include "video/MovieFrameDecoder.h"
#include "video/VideoFixtures.h"
#include "video/player/XvidDecoder.h"

using namespace Vorngen;

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 12, kIxQuality = 40;
constexpr size_t kPixels = size_t{kWidth} * kHeight;

double MeanPsnr(const std::vector<std::vector<uint32_t>>& a,
                const std::vector<std::vector<uint32_t>>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    sum += authoring::PicturePsnr(a[i].data(), b[i].data(), kPixels);
  return sum / static_cast<double>(a.size());
}

std::vector<uint32_t> FromBgrx(const uint8_t* bytes) {
  std::vector<uint32_t> p(kPixels);
  for (size_t i = 0; i < kPixels; ++i)
    p[i] = static_cast<uint32_t>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16);
  return p;
}

// A coded xvidcore frame followed by the zeroed bytes the library may read past its data.
struct PaddedFrame {
  PaddedFrame(const uint8_t* data, size_t n) : bytes(n + CXvidDecoder::kInputPadding), size(n) {
    std::memcpy(bytes.data(), data, n);
  }
  std::vector<uint8_t> bytes;
  size_t size;
};

// One xvidcore decoder to 32-bit B,G,R,A pixels.
class XvidDecoder {
 public:
  XvidDecoder() {
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = kWidth;
    create.height = kHeight;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) >= 0) m_handle = create.handle;
  }
  ~XvidDecoder() {
    if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
  }
  XvidDecoder(const XvidDecoder&) = delete;
  XvidDecoder& operator=(const XvidDecoder&) = delete;

  // One coded frame (a stream header before it is read on the way); false on an error.
  bool Decode(const PaddedFrame& frame, uint8_t* out) {
    if (!m_handle) return false;
    const uint8_t* data = frame.bytes.data();
    int left = static_cast<int>(frame.size);
    for (int type = XVID_TYPE_VOL; left > 0 && type == XVID_TYPE_VOL;) {
      xvid_dec_frame_t f{};
      f.version = XVID_VERSION;
      f.bitstream = const_cast<uint8_t*>(data);
      f.length = left;
      f.output.csp = XVID_CSP_BGRA;
      f.output.plane[0] = out;
      f.output.stride[0] = kWidth * 4;
      xvid_dec_stats_t stats{};
      stats.version = XVID_VERSION;
      const int used = xvid_decore(m_handle, XVID_DEC_DECODE, &f, &stats);
      if (used <= 0) return false;
      data += used;
      left -= used;
      type = stats.type;
    }
    return true;
  }

 private:
  void* m_handle = nullptr;
};

struct Clip {
  std::vector<std::vector<uint32_t>> pictures;
  std::vector<std::vector<uint8_t>> ix;  // one key frame, then delta frames
  double ixPsnr = 0;
  std::vector<std::vector<uint8_t>> ixKey;  // every picture a key frame
  double ixKeyPsnr = 0;

  std::vector<std::vector<uint8_t>> jpeg;
  int jpegQuality = 0;
  double jpegPsnr = 0;

  std::vector<PaddedFrame> xvid;  // the first holds the stream header too
  int xvidQuant = 0;
  double xvidPsnr = 0;
  std::string xvidError;

  Clip() {
    std::vector<std::vector<uint32_t>> decoded;
    authoring::IxClipEncoder encoder(kWidth, kHeight, kIxQuality);
    for (int f = 0; f < kFrames; ++f) {
      pictures.push_back(videotest::TestPicture(kWidth, kHeight, f));
      ix.push_back(encoder.Encode(pictures.back().data()));
      decoded.push_back(encoder.Decoded());
    }
    ixPsnr = MeanPsnr(pictures, decoded);
    decoded.clear();
    MovieFrameDecoder keyDecoder;
    keyDecoder.IxInit32(kHeight, kWidth);
    std::vector<uint32_t> out(kPixels);
    for (const auto& picture : pictures) {
      ixKey.push_back(
          authoring::EncodeIxFrame(picture.data(), kWidth, kHeight, nullptr, kIxQuality));
      keyDecoder.IxDecodeFrame(ixKey.back().data(), ixKey.back().size(), nullptr, out.data());
      decoded.push_back(out);
    }
    ixKeyPsnr = MeanPsnr(pictures, decoded);
    CodeJpeg();
    CodeXvid();
  }

  // The lowest JPEG quality whose mean PSNR reaches the IX key frames'.
  void CodeJpeg() {
    for (int q = 30; q <= 100; q += 2) {
      std::vector<std::vector<uint8_t>> coded;
      std::vector<std::vector<uint32_t>> decoded;
      for (const auto& picture : pictures) {
        std::vector<uint8_t> bgr(kPixels * 3), out;
        for (size_t i = 0; i < kPixels; ++i)
          for (int k = 0; k < 3; ++k) bgr[3 * i + k] = static_cast<uint8_t>(picture[i] >> (8 * k));
        coded.emplace_back();
        host::EncodeJpegBgr24(bgr.data(), kWidth, kHeight, 0, q, coded.back(), true);
        int w, h;
        host::DecodeJpegBgr24(coded.back().data(), coded.back().size(), w, h, out);
        std::vector<uint32_t> p(kPixels);
        for (size_t i = 0; i < kPixels; ++i)
          p[i] = static_cast<uint32_t>(out[3 * i] | out[3 * i + 1] << 8 | out[3 * i + 2] << 16);
        decoded.push_back(p);
      }
      jpeg = coded;
      jpegQuality = q;
      jpegPsnr = MeanPsnr(pictures, decoded);
      if (jpegPsnr >= ixKeyPsnr) return;
    }
  }

  // The coarsest fixed quantiser whose mean PSNR reaches the IX clip's; one key frame, then
  // predicted frames, no B-frames.
  void CodeXvid() {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) {
      xvidError = "xvid_global failed";
      return;
    }
    std::vector<std::vector<uint8_t>> bgra;
    for (const auto& picture : pictures) {
      bgra.emplace_back(kPixels * 4);
      std::memcpy(bgra.back().data(), picture.data(), kPixels * 4);
    }
    for (int quant = 31; quant >= 1; --quant) {
      xvid_enc_create_t create{};
      create.version = XVID_VERSION;
      create.width = kWidth;
      create.height = kHeight;
      create.fincr = 1;
      create.fbase = 25;
      create.max_key_interval = kFrames;
      create.max_bframes = 0;
      if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0) {
        xvidError = "XVID_ENC_CREATE failed";
        return;
      }
      std::vector<PaddedFrame> coded;
      std::vector<uint8_t> buffer(kPixels * 4);
      for (auto& picture : bgra) {
        xvid_enc_frame_t f{};
        f.version = XVID_VERSION;
        f.vop_flags = XVID_VOP_HALFPEL;
        f.motion = XVID_ME_HALFPELREFINE16;
        f.input.csp = XVID_CSP_BGRA;
        f.input.plane[0] = picture.data();
        f.input.stride[0] = kWidth * 4;
        f.type = XVID_TYPE_AUTO;
        f.quant = quant;
        f.bitstream = buffer.data();
        f.length = static_cast<int>(buffer.size());
        const int bytes = xvid_encore(create.handle, XVID_ENC_ENCODE, &f, nullptr);
        if (bytes <= 0) break;
        coded.emplace_back(buffer.data(), static_cast<size_t>(bytes));
      }
      xvid_encore(create.handle, XVID_ENC_DESTROY, nullptr, nullptr);
      if (coded.size() != pictures.size()) {
        xvidError = "xvidcore did not code every frame";
        return;
      }
      std::vector<std::vector<uint32_t>> decoded;
      std::vector<uint8_t> out(kPixels * 4);
      XvidDecoder decoder;
      for (const auto& frame : coded) {
        if (!decoder.Decode(frame, out.data())) {
          xvidError = "xvidcore could not decode its own clip";
          return;
        }
        decoded.push_back(FromBgrx(out.data()));
      }
      xvid = std::move(coded);
      xvidQuant = quant;
      xvidPsnr = MeanPsnr(pictures, decoded);
      if (xvidPsnr >= ixPsnr) return;
    }
  }
};

const Clip& TheClip() {
  static const Clip clip;
  return clip;
}

// What was decoded and its mean PSNR; a reference that could not reach the PSNR of the IX rows
// it stands beside says so.
std::string Label(const std::string& what, double psnr, double target) {
  char text[64];
  std::snprintf(text, sizeof text, ", PSNR %.1f dB%s", psnr,
                psnr < target ? " (the closest to the IX rows')" : "");
  return what + text;
}

void Frames(benchmark::State& state) {
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The clip in a loop: each frame decoded against the previous one (a key frame reads none);
// nothing allocated per frame.
void IxDecode(benchmark::State& state, int depth, bool keyFrames) {
  const Clip& clip = TheClip();
  const auto& frames = keyFrames ? clip.ixKey : clip.ix;
  MovieFrameDecoder decoder;
  if (!(depth == 32 ? decoder.IxInit32(kHeight, kWidth) : decoder.IxInit16(kHeight, kWidth))) {
    state.SkipWithError("set-up refused");
    return;
  }
  std::vector<uint8_t> a(decoder.FrameBytes()), b(decoder.FrameBytes());
  uint8_t *current = a.data(), *previous = b.data();
  size_t f = 0;
  for (auto _ : state) {
    const auto& payload = frames[f];
    if (!decoder.IxDecodeFrame(payload.data(), payload.size(), previous, current)) {
      state.SkipWithError("frame refused");
      return;
    }
    benchmark::DoNotOptimize(current);
    std::swap(current, previous);
    f = (f + 1) % frames.size();
  }
  Frames(state);
  const std::string quality = ", quality " + std::to_string(kIxQuality);
  state.SetLabel(keyFrames ? Label("intra: 12 IX key frames" + quality, clip.ixKeyPsnr, 0)
                           : Label("inter: 1 IX key + 11 delta frames" + quality, clip.ixPsnr, 0));
}
void BM_IxDecode640x480x16(benchmark::State& state) { IxDecode(state, 16, false); }
void BM_IxDecode640x480x32(benchmark::State& state) { IxDecode(state, 32, false); }
void BM_IxKeyDecode640x480x16(benchmark::State& state) { IxDecode(state, 16, true); }
void BM_IxKeyDecode640x480x32(benchmark::State& state) { IxDecode(state, 32, true); }

// tjDecompress2 into 32-bit B,G,R,X pixels.
void BM_TurboJpegDecode640x480x32(benchmark::State& state) {
  const Clip& clip = TheClip();
  tjhandle handle = tjInitDecompress();
  std::vector<uint8_t> out(kPixels * 4);
  size_t f = 0;
  for (auto _ : state) {
    const auto& jpeg = clip.jpeg[f];
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out.data(),
                      kWidth, kWidth * 4, kHeight, TJPF_BGRX, 0) != 0) {
      state.SkipWithError(tjGetErrorStr2(handle));
      break;
    }
    benchmark::DoNotOptimize(out.data());
    f = (f + 1) % clip.jpeg.size();
  }
  tjDestroy(handle);
  Frames(state);
  state.SetLabel(
      Label("ref intra: 12 JPEG 4:4:4 pictures, quality " + std::to_string(clip.jpegQuality),
            clip.jpegPsnr, clip.ixKeyPsnr));
}

// The wrapper (arg 0) and a bare tjDecompress2 (arg 1) into packed 24-bit B,G,R rows.
void BM_JpegDecode640x480x24(benchmark::State& state) {
  const Clip& clip = TheClip();
  const bool bare = state.range(0) == 1;
  tjhandle handle = tjInitDecompress();
  std::vector<uint8_t> out(kPixels * 3);
  size_t f = 0;
  for (auto _ : state) {
    const auto& jpeg = clip.jpeg[f];
    const bool ok =
        bare ? tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                             out.data(), kWidth, kWidth * 3, kHeight, TJPF_BGR, 0) == 0
             : host::DecodeJpegBgr24Into(jpeg.data(), jpeg.size(), out.data(), kWidth * 3, kWidth,
                                         kHeight);
    if (!ok) {
      state.SkipWithError("JPEG decoding failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    f = (f + 1) % clip.jpeg.size();
  }
  tjDestroy(handle);
  Frames(state);
  state.SetLabel(bare ? "ref: bare tjDecompress2" : "DecodeJpegBgr24Into");
}
BENCHMARK(BM_JpegDecode640x480x24)->Arg(0)->Arg(1);

// xvid_decore of the clip in a loop into 32-bit B,G,R,A pixels.
void BM_XvidDecode640x480x32(benchmark::State& state) {
  const Clip& clip = TheClip();
  if (clip.xvid.empty()) {
    state.SkipWithError(clip.xvidError.c_str());
    return;
  }
  XvidDecoder decoder;
  std::vector<uint8_t> out(kPixels * 4);
  size_t f = 0;
  for (auto _ : state) {
    if (!decoder.Decode(clip.xvid[f], out.data())) {
      state.SkipWithError("decoding failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
    f = (f + 1) % clip.xvid.size();
  }
  Frames(state);
  state.SetLabel(Label(
      "ref inter: 1 XviD key + 11 predicted frames, quantiser " + std::to_string(clip.xvidQuant),
      clip.xvidPsnr, clip.ixPsnr));
}

// Each IX row beside its reference: inter beside inter, key frames beside whole pictures.
BENCHMARK(BM_IxDecode640x480x16);
BENCHMARK(BM_IxDecode640x480x32);
BENCHMARK(BM_XvidDecode640x480x32);
BENCHMARK(BM_IxKeyDecode640x480x16);
BENCHMARK(BM_IxKeyDecode640x480x32);
BENCHMARK(BM_TurboJpegDecode640x480x32);

// Row converters on a 640x480 frame, destination pitch 640.
template <typename S, typename D>
void Convert(benchmark::State& state, void (*fn)(const S*, D*, int, int, int), int sourceUnits) {
  std::vector<S> source(kPixels * sourceUnits);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<S>(i * 2654435761u);
  std::vector<D> destination(kPixels);
  for (auto _ : state) {
    fn(source.data(), destination.data(), kWidth, kHeight, kWidth);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(kPixels * (sourceUnits * sizeof(S) + sizeof(D))));
}

void Memcpy(benchmark::State& state, size_t bytesPerPixel) {
  const size_t bytes = kPixels * bytesPerPixel;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * bytes));
}

#define ROW_CONVERTER(Name, member, units)              \
  void BM_##Name##Plain(benchmark::State& state) {      \
    Convert(state, PlainRowConverters().member, units); \
  }                                                     \
  void BM_##Name##Sse2(benchmark::State& state) {       \
    Convert(state, SimdRowConverters().member, units);  \
  }                                                     \
  void BM_##Name##Avx2(benchmark::State& state) {       \
    if (!__builtin_cpu_supports("avx2")) {              \
      state.SkipWithError("no AVX2");                   \
      return;                                           \
    }                                                   \
    Convert(state, Avx2RowConverters().member, units);  \
  }                                                     \
  BENCHMARK(BM_##Name##Plain);                          \
  BENCHMARK(BM_##Name##Sse2);                           \
  BENCHMARK(BM_##Name##Avx2)

ROW_CONVERTER(CopyRows32, copyRows32, 1);
ROW_CONVERTER(CopyRows16, copyRows16, 1);
ROW_CONVERTER(Convert565To32, convert565To32, 1);
ROW_CONVERTER(Convert32To555Dither, convert32To555Dither, 1);
ROW_CONVERTER(Convert32To565Dither, convert32To565Dither, 1);
ROW_CONVERTER(Convert24To32, convert24To32, 3);
ROW_CONVERTER(Convert24To555Dither, convert24To555Dither, 3);
ROW_CONVERTER(Convert24To565Dither, convert24To565Dither, 3);

// memcpy of a 640x480 frame of 2, 3 and 4 bytes a pixel: the reference of the converters.
void BM_Memcpy640x480x2(benchmark::State& state) { Memcpy(state, 2); }
void BM_Memcpy640x480x3(benchmark::State& state) { Memcpy(state, 3); }
void BM_Memcpy640x480x4(benchmark::State& state) { Memcpy(state, 4); }
BENCHMARK(BM_Memcpy640x480x2);
BENCHMARK(BM_Memcpy640x480x3);
BENCHMARK(BM_Memcpy640x480x4);

}  // namespace
