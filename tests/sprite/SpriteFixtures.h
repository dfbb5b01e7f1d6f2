// Sprite library tests: files served from memory through the library's callbacks, the three
// surface formats, surfaces with a canary border, and the reference pixel arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "sprite/Spr.h"

namespace sprtest {

// Files by name; the callbacks read them in chunks of at most `chunk` bytes.
struct MemoryFiles {
  std::map<std::string, std::string> files;
  std::vector<std::string> open;  // by handle - 1
  std::vector<size_t> at;
  int32_t chunk = 1000;
  bool failReads = false;  // reads give -1

  static uint32_t Open(const char* name, void* context) {
    auto* self = static_cast<MemoryFiles*>(context);
    if (!self->files.count(name)) return 0;
    self->open.push_back(name);
    self->at.push_back(0);
    return static_cast<uint32_t>(self->open.size());
  }
  static int32_t Read(uint32_t handle, void* buffer, int32_t size, void* context) {
    auto* self = static_cast<MemoryFiles*>(context);
    if (self->failReads) return -1;
    const std::string& file = self->files[self->open[handle - 1]];
    size_t& at = self->at[handle - 1];
    size_t n = file.size() - at;
    if (size > 0 && n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
    if (n > static_cast<size_t>(self->chunk)) n = static_cast<size_t>(self->chunk);
    file.copy(static_cast<char*>(buffer), n, at);
    at += n;
    return static_cast<int32_t>(n);
  }
  static void Close(uint32_t, void*) {}
};

struct Format {
  const char* name;
  SprFormat block;
  int bytes;
};
inline const Format kFormats[] = {
    {"555", {1, 10, 3, 5, 3, 0, 3}, 2},
    {"565", {0, 11, 3, 5, 2, 0, 3}, 2},
    {"8888", {2, 16, 0, 8, 0, 0, 0}, 4},
};

// The stored colour 0x00RRGGBB in the format.
inline uint32_t Pack(const SprFormat& f, uint32_t rgb) {
  return ((rgb >> 16 & 0xFF) >> f.redLoss) << f.redShift |
         ((rgb >> 8 & 0xFF) >> f.greenLoss) << f.greenShift |
         ((rgb & 0xFF) >> f.blueLoss) << f.blueShift;
}
// Source over destination at weight (alpha + 1) / 32, channel by channel.
inline uint32_t BlendRef(const SprFormat& f, uint32_t src, uint32_t dst, int alpha) {
  const uint32_t w = static_cast<uint32_t>(alpha) + 1;
  const uint8_t shift[3] = {f.redShift, f.greenShift, f.blueShift};
  const uint8_t loss[3] = {f.redLoss, f.greenLoss, f.blueLoss};
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t max = 0xFFu >> loss[c];
    const uint32_t s = src >> shift[c] & max, d = dst >> shift[c] & max;
    out |= ((s * w + d * (32 - w)) >> 5) << shift[c];
  }
  return out;
}

// A surface of width x height pixels of 2 or 4 bytes, every pixel the background.
struct Surface {
  int width, height, bytes;
  std::vector<uint32_t> store;
  Surface(int w, int h, int b, uint32_t background)
      : width(w), height(h), bytes(b), store(static_cast<size_t>(w) * h) {
    for (int i = 0; i < w * h; ++i) Set(i % w, i / w, background);
  }
  void* Pixels() { return store.data(); }
  uint32_t Get(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * width + x;
    return bytes == 2 ? reinterpret_cast<const uint16_t*>(store.data())[i] : store[i];
  }
  void Set(int x, int y, uint32_t v) {
    const size_t i = static_cast<size_t>(y) * width + x;
    if (bytes == 2)
      reinterpret_cast<uint16_t*>(store.data())[i] = static_cast<uint16_t>(v);
    else
      store[i] = v;
  }
  SprSurface Clip(int left, int top, int right, int bottom) {
    return {store.data(), width, top, bottom, left, right};
  }
};

// A loaded container in a buffer of exactly its size.
struct Loaded {
  std::vector<uint8_t> bytes;
  int result = -1;
  void* data() { return bytes.data(); }
};

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { Init(kFormats[2].block); }
  void TearDown() override { Spr_Release(); }
  void Init(const SprFormat& format) {
    ASSERT_EQ(Spr_Init(kSprLibVersion, &format, 0), kSprOk);
    ASSERT_EQ(
        Spr_FileFonction(&MemoryFiles::Open, &MemoryFiles::Read, &MemoryFiles::Close, &m_files),
        kSprOk);
  }
  Loaded Load(const std::string& name, const std::string& file, bool spw, int32_t size = -1) {
    m_files.files[name] = file;
    Loaded l;
    l.bytes.resize(size < 0 ? file.size() : static_cast<size_t>(size));
    l.result = spw ? Spw_Load(name.c_str(), l.bytes.data(), static_cast<int32_t>(l.bytes.size()))
                   : Spr_Load(name.c_str(), l.bytes.data(), static_cast<int32_t>(l.bytes.size()));
    return l;
  }
  MemoryFiles m_files;
};

}  // namespace sprtest
