// Test fixture for the text library: a 32-bit pixel buffer behind a device context, fonts made
// through the font context, and runs that collect line rectangles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/RectList.h"
#include "text/TextGlyphPlacement.h"
#include "text/TextManager.h"
#include "text/TextZoneList.h"

namespace uitest {

using namespace Vorngen;

// A device context over its own x8r8g8b8 pixels.
struct TestSurface {
  TestSurface(int width, int height, uint32_t fill = 0)
      : pixels(static_cast<size_t>(width) * height, fill) {
    dc.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    dc.width = width;
    dc.height = height;
    dc.pitchBytes = width * 4;
    dc.text.Reset({dc.pixels, width, height, width * 4, 32, 0xFF0000, 0xFF00, 0xFF});
  }
  std::vector<uint32_t> pixels;
  CSurfaceDC dc;
};

struct LineRect {
  RECT rect;
  int value;
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager.CheckVersion(kTextLibraryVersion));
    manager.fontContext.lineBreakMode = 2;
    manager.splitLongWords = true;
    UseFont(16, host::kAnsiCharset);
  }

  void UseFont(int height, int charset, int scriptMode = 0) {
    manager.fontContext.height = height;
    manager.fontContext.weight = 700;
    manager.fontContext.charset = static_cast<uint8_t>(charset);
    manager.fontContext.scriptMode = scriptMode;
    fonts.push_back(manager.fontContext.CreateFont());
    ASSERT_NE(fonts.back(), nullptr);
    manager.SelectFont(&surface.dc, fonts.back().get());
  }
  host::CTextFont& Font() { return *fonts.back(); }

  // Width of a run of characters as the ABC placement measures one range.
  int Width(const std::string& s) {
    int out[2] = {0, 0};
    manager.fontContext.placement->Measure(&surface.dc, s.data(), static_cast<int>(s.size()), out,
                                           0, 0, -1);
    return out[0];
  }

  bool Run(const std::string& text, int left, int top, int right, int bottom,
           TextZoneList* zones = nullptr) {
    stored = text;
    manager.text = stored.c_str();
    manager.textLength = static_cast<int>(stored.size());
    manager.left = left;
    manager.top = top;
    manager.right = right;
    manager.bottom = bottom;
    list.Clear();
    bool ok = manager.Run(&surface.dc, &list, zones);
    lines.clear();
    for (unsigned i = 0; i < list.GetCount(); ++i) {
      LineRect l{};
      list.GetRect(i, &l.rect);
      list.GetValue(i, &l.value);
      lines.push_back(l);
    }
    return ok;
  }
  // The text of line i (from its start to the next line's start).
  std::string LineText(size_t i) const {
    size_t from = lines[i].value;
    size_t to = i + 1 < lines.size() ? lines[i + 1].value : stored.size();
    return stored.substr(from, to - from);
  }

  TestSurface surface{400, 300};
  TextManager manager;
  std::vector<std::unique_ptr<host::CTextFont>> fonts;
  std::string stored;
  CRectList list;
  std::vector<LineRect> lines;
};

}  // namespace uitest
