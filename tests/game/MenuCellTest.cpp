// The main menu's layout cell: where it places its item (buttons and sprites by their centre,
// other items centred, never before the cell's corner, pinned to the left edge on request) and
// that an inactive cell draws nothing.
#include <gtest/gtest.h>

#include "game/screens/MenuCell.h"
#include "items/Item.h"

namespace {

using namespace Vorngen;

class CProbeItem : public CItem {
 public:
  CProbeItem(ItemKind kind, float width, float height) : CItem(kind) {
    m_width = width;
    m_height = height;
  }
  void Draw() override { ++draws; }
  int draws = 0;
};

TEST(MenuCell, PlacesItsItemByKindAndPinsItToTheLeftEdge) {
  struct Case {
    const char* what;
    ItemKind kind;
    const char* name;
    float itemW, itemH;
    bool leftEdge;
    float x, y;
  };
  // The cell: (0.3, 0.4) sized 0.2 x 0.1.
  const Case cases[] = {
      {"sprite by its centre", kItemSprite, "S", 0.05f, 0.05f, false, 0.4f, 0.45f},
      {"first-kind button by its centre", kItemButton, "B", 0.5f, 0.5f, false, 0.4f, 0.45f},
      {"picture centred", kItemJpeg, "P", 0.1f, 0.04f, false, 0.35f, 0.43f},
      {"second-kind button centred", kItemButton2, "B2", 0.1f, 0.04f, false, 0.35f, 0.43f},
      {"larger than the cell: at its corner", kItemText, "T", 0.3f, 0.2f, false, 0.3f, 0.4f},
      {"left edge", kItemJpeg, "P", 0.1f, 0.04f, true, 0.0f, 0.43f},
      {"the slider's picture", kItemJpeg, "TVolume", 0.1f, 0.04f, true, 0.076f, 0.43f},
      {"the slider's name in other letters", kItemJpeg, "tvolume", 0.1f, 0.04f, true, 0.0f, 0.43f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMenuCell cell(c.name, 0.3f, 0.4f, 0.2f, 0.1f, 0, -1, true, false);
    auto* item = new CProbeItem(c.kind, c.itemW, c.itemH);
    cell.SetItem(item);
    cell.m_autoPlace = true;
    cell.SetLeftEdge(c.leftEdge);
    cell.Draw();
    EXPECT_FLOAT_EQ(item->GetX(), c.x);
    EXPECT_FLOAT_EQ(item->GetY(), c.y);
    EXPECT_EQ(item->draws, 1);
    EXPECT_FLOAT_EQ(cell.m_x, 0.3f);  // the cell's own rectangle stays
  }
}

TEST(MenuCell, AnInactiveCellDrawsNothingAndAnUnplacedItemKeepsItsPosition) {
  CMenuCell cell("C", 0.3f, 0.4f, 0.2f, 0.1f, 0, -1, true, false);
  auto* item = new CProbeItem(kItemSprite, 0.05f, 0.05f);
  item->SetPosition(0.7f, 0.8f);
  cell.SetItem(item);
  cell.m_autoPlace = false;
  cell.Draw();
  EXPECT_EQ(item->draws, 1);
  EXPECT_FLOAT_EQ(item->GetX(), 0.7f);
  cell.m_autoPlace = true;
  cell.m_active = false;
  cell.Draw();
  EXPECT_EQ(item->draws, 1);
  EXPECT_FLOAT_EQ(item->GetX(), 0.7f);
}

}  // namespace
