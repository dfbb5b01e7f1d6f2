// The "IX" frame decoder of HNM movies: 8x8 blocks split down to 2x2 pieces, each copied (with a
// motion displacement, in place, or under one of eight orientations) or transform-coded, into
// 15-, 16- or 32-bit pixels. One object per decoder; every stream read and copy is bounded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorngen {

class MovieFrameDecoder {
 public:
  static constexpr int kMaxWidth = 1024;
  static constexpr int kMaxHeight = 2048;
  static constexpr size_t kHeaderSize = 24;
  // The JPEG zig-zag sequence: natural (row-major) place of zig-zag position p.
  static constexpr uint8_t kZigzag[64] = {
      0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
      41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
      30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

  // Prepares the decoder for the output depth and frame size. False (logged) unless width and
  // height are positive multiples of 8, width at most kMaxWidth and height at most kMaxHeight.
  bool IxInit15(int height, int width) { return Init(15, height, width); }
  bool IxInit16(int height, int width) { return Init(16, height, width); }
  bool IxInit32(int height, int width) { return Init(32, height, width); }

  // Decodes one payload of `length` bytes into destination (width x height pixels of the set-up
  // depth, rows packed). A delta frame also reads reference (the previous picture, a different
  // buffer); a key frame never does and may be given null. False (logged) before a set-up, for a
  // payload whose header or streams run short, a copy whose source leaves the frame, an undefined
  // block code or a coefficient past the 64th: the destination then holds a partial picture.
  bool IxDecodeFrame(const uint8_t* payload, size_t length, const void* reference,
                     void* destination);

  int Depth() const { return m_depth; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BytesPerPixel() const { return m_depth == 32 ? 4 : 2; }
  int Pitch() const { return m_width * BytesPerPixel(); }  // bytes
  size_t FrameBytes() const { return size_t(m_height) * static_cast<size_t>(Pitch()); }

  // Displacements of the motion (spiral), near and far tables, entries 0..4095.
  struct Displacement {
    int dx, dy;
  };
  static Displacement SpiralEntry(int index);
  static Displacement NearEntry(int index);
  static Displacement FarEntry(int index);

  // The three dequantisation tables (Y, Cb, Cr) in zig-zag order for a quality; quality 0 is
  // taken as 1 and anything above 100 as 100.
  static void IxSetQuality(int quality, int32_t tables[3][64]);
  // Transforms one 8x8 component block (natural order) in place; the mask has bit 8 + row and
  // bit column of every coefficient written.
  static void IxInverseDct(int32_t block[64], uint16_t mask);

 private:
  bool Init(int depth, int height, int width);
  template <typename T>
  void DecodeDelta();
  template <typename T>
  void DecodeKey();
  template <typename T>
  struct Tree;

  // Stream readers: on a short stream they return 0 and mark the frame failed.
  bool Bit();
  uint32_t Bits(int count);
  uint16_t CopyWord();
  int MotionIndex();
  void Fail(const char* what);

  template <typename T>
  void DecodeDctBlock(T* destination);
  // A zig-zag position's place in the natural block and its quantiser. The coefficient reader's
  // table writes reach position 72; places past 63 are the block's spare slot 64, with the last
  // quantiser.
  struct Slot {
    int32_t place, quant;
  };
  static constexpr int kSlotCount = 73;
  void SetSlots();
  struct Component;
  bool ReadComponent(Component& component, uint16_t& mask);

  int m_depth = 0;
  int m_width = 0;
  int m_height = 0;

  // per frame
  const uint8_t* m_payload = nullptr;
  size_t m_modePos = 0, m_modeEnd = 0;
  uint32_t m_modeWord = 0;
  int m_modeBits = 0;
  size_t m_copyPos = 0, m_copyEnd = 0;
  size_t m_motionPos = 0, m_motionEnd = 0;
  int m_keptMotion = -1;
  uint64_t m_nibblePos = 0, m_nibbleEnd = 0;
  bool m_failed = false;
  const void* m_reference = nullptr;
  void* m_destination = nullptr;
  int32_t m_quant[3][64] = {};
  // A component block in natural order, with a spare slot (64) for the coefficient reader's
  // writes past the block, and its slots beside it (one base address for both).
  static constexpr int kBlockStride = 72;
  struct Component {
    alignas(32) int32_t coefficients[kBlockStride];
    Slot slots[kSlotCount];
  };
  Component m_components[3] = {};
};

}  // namespace Vorngen
