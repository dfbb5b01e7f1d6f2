// The twelve draw keys of the face emitters and clippers: what each carries per corner, and the
// one dispatch from a draw key to its variant.
#pragma once

#include <cstdint>

#include "meshdraw/DeferredFace.h"

namespace Vorngen {

// Draw key bits (DrawFlags & 0x60EFF): stage-0 coordinates, stage-1 coordinates (only with
// stage 0), diffuse and specular colour arrays.
constexpr uint32_t kFaceKeyUV0 = 0x1;
constexpr uint32_t kFaceKeyUV1 = 0x2;
constexpr uint32_t kFaceKeyDiffuse = 0x20000;
constexpr uint32_t kFaceKeySpecular = 0x40000;

// The keys in the order of the variant suffixes: none, Diffuse, Specular, DiffuseSpecular,
// GenUV0 ..., GenUV01 ...
constexpr uint32_t kFaceKeys[12] = {0,       0x20000, 0x40000, 0x60000, 1,       0x20001,
                                    0x40001, 0x60001, 3,       0x20003, 0x40003, 0x60003};

template <uint32_t Key>
struct FaceAttributes {
  static constexpr bool diffuse = (Key & kFaceKeyDiffuse) != 0;
  static constexpr bool specular = (Key & kFaceKeySpecular) != 0;
  static constexpr bool uv0 = (Key & kFaceKeyUV0) != 0;
  static constexpr bool uv1 = (Key & (kFaceKeyUV0 | kFaceKeyUV1)) == (kFaceKeyUV0 | kFaceKeyUV1);
  static constexpr bool colors = diffuse || specular;
  static constexpr uint32_t format = (diffuse ? kDeferredDiffuse : 0u) |
                                     (specular ? kDeferredSpecular : 0u) |
                                     (uv0 ? kDeferredUV0 : 0u) | (uv1 ? kDeferredUV1 : 0u);
};

// The variant key of a draw key: itself when it is one of the twelve, else the default key 0
// (stage 1 alone, a projection bit, any other bit of the mask).
constexpr uint32_t FaceVariantKey(uint32_t drawKey) {
  for (uint32_t k : kFaceKeys)
    if (k == drawKey) return k;
  return 0;
}

// Calls f.template operator()<Key>() for the variant key of drawKey.
template <class F>
void DispatchFaceKey(uint32_t drawKey, F&& f) {
  switch (FaceVariantKey(drawKey)) {
    case 0x20000:
      return f.template operator()<0x20000>();
    case 0x40000:
      return f.template operator()<0x40000>();
    case 0x60000:
      return f.template operator()<0x60000>();
    case 0x1:
      return f.template operator()<0x1>();
    case 0x20001:
      return f.template operator()<0x20001>();
    case 0x40001:
      return f.template operator()<0x40001>();
    case 0x60001:
      return f.template operator()<0x60001>();
    case 0x3:
      return f.template operator()<0x3>();
    case 0x20003:
      return f.template operator()<0x20003>();
    case 0x40003:
      return f.template operator()<0x40003>();
    case 0x60003:
      return f.template operator()<0x60003>();
    default:
      return f.template operator()<0>();
  }
}

// X(key) for each of the twelve keys: explicit instantiations of the variant templates.
#define VORNGEN_FOR_EACH_FACE_KEY(X)                                                         \
  X(0x0)                                                                                     \
  X(0x20000)                                                                                 \
  X(0x40000) X(0x60000) X(0x1) X(0x20001) X(0x40001) X(0x60001) X(0x3) X(0x20003) X(0x40003) \
      X(0x60003)

}  // namespace Vorngen
