// Fixtures of the warp tests: the generated cube's faces in a display format, a target, the
// panorama camera and one frame drawn with a forced processor kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "authoring/Jp6Writer.h"
#include "image/MipImage.h"
#include "image/RowConverters.h"
#include "panorama/WarpCube.h"
#include "panorama/warp/WarpRenderer.h"
#include "render3d/Camera.h"

namespace panoramatest {

using namespace Vorngen;

// Six faces of size x size in a 16-bit (r5g6b5) or 32-bit format, rows of size + 32 pixels as
// the panorama allocates them. Coded faces hold, instead of the cube's pictures, texels that
// name themselves: face + 1 << 24 | v << 12 | u at 32 bits, face + 1 << 12 | v << 6 | u at
// 16 bits
// (faces of at most 64 pixels).
struct CubeFaces {
  CMipImage images[6];
  CImage* table[6] = {};
  CubeFaces(int size, int bits, bool coded = false) {
    const CPixelFormat format(bits == 16 ? kFormatR5G6B5 : kFormatA8R8G8B8);
    for (int k = 0; k < 6; ++k) {
      CMipImage& face = images[k];
      face.Create(size, size, format, size + 32);
      face.Lock(0);
      if (coded && bits == 16) {
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x)
            reinterpret_cast<uint16_t*>(face.Row(y))[x] = uint16_t((k + 1) << 12 | y << 6 | x);
      } else if (coded) {
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x)
            reinterpret_cast<uint32_t*>(face.Row(y))[x] = uint32_t(k + 1) << 24 | y << 12 | x;
      } else {
        const std::vector<uint8_t> pixels = authoring::CubeFacePixels(k, size);
        if (bits == 16)
          Convert24To565Dither(pixels.data(), reinterpret_cast<uint16_t*>(face.pixels), size, size,
                               face.pitch);
        else
          Convert24To32(pixels.data(), reinterpret_cast<uint32_t*>(face.pixels), size, size,
                        face.pitch);
      }
      face.flags &= CImage::kUnlockMask;
      face.Unlock();
      table[k] = &face;
    }
  }
};

// The panorama camera of a width x height screen: field of view in degrees, looking along the
// orientation given as yaw (about y) then pitch (about x) in radians.
inline void SetUpCamera(CCamera& camera, int width, int height, float fovDegrees, float yaw,
                        float pitch, float roll = 0.0f) {
  camera.SetCenter(C2DVector(width * 0.5f, height * 0.5f));
  camera.SetViewport(CIntRect(0, 0, width - 1, height - 1));
  camera.SetFov(fovDegrees * 3.1415927f * 0.0055555557f, width, height, width, height);
  camera.SetNear(1.5f);
  camera.SetFar(100000.0f);
  const CQuaternion q = CQuaternion(C3DVector(0, 1, 0), yaw) *
                        CQuaternion(C3DVector(1, 0, 0), pitch) *
                        CQuaternion(C3DVector(0, 0, 1), roll);
  camera.Frame().SetOrientation(CFrame::Root(), q);
}

struct Screen {
  CMipImage target;
  Screen(int width, int height, int bits) {
    target.Create(width, height, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8));
    target.Lock(0);
    std::fill(target.pixels, target.pixels + target.RowStride() * height, uint8_t{0});
    target.flags &= CImage::kUnlockMask;
    target.Unlock();
  }
  std::vector<uint8_t> Bytes() {
    target.Lock(0);
    std::vector<uint8_t> out(target.pixels, target.pixels + target.RowStride() * target.height);
    target.Unlock();
    return out;
  }
};

// One frame of the cube seen by the camera, drawn by a renderer of the given processor kind, and
// the form of copy runs given (-1: the feature word's).
inline void DrawFrame(uint32_t kind, CubeFaces& faces, CCamera& camera, Screen& screen,
                      int rowForm = -1) {
  WarpCube cube;
  WarpRenderer renderer(kind);
  if (rowForm >= 0) renderer.SetRowForm(rowForm);
  const CIntRect clip(0, 0, int(screen.target.width) - 1, int(screen.target.height) - 1);
  DrawCubeFrame(cube, renderer, camera, faces.table, screen.target, clip);
}

// Face, column and row of a coded texel; face -1 for a pixel no face wrote.
struct Texel {
  int face, u, v;
};
inline Texel DecodeTexel(uint32_t pixel, int bits) {
  if (bits == 16) return {int(pixel >> 12) - 1, int(pixel & 63), int(pixel >> 6 & 63)};
  return {int(pixel >> 24) - 1, int(pixel & 4095), int(pixel >> 12 & 4095)};
}
inline uint32_t PixelAt(const std::vector<uint8_t>& bytes, int index, int bits) {
  if (bits == 16) return uint32_t(bytes[2 * index]) | uint32_t(bytes[2 * index + 1]) << 8;
  uint32_t p;
  std::memcpy(&p, &bytes[4 * size_t(index)], 4);
  return p;
}

inline uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace panoramatest
