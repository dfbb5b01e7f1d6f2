// Layout cells: anchors, the child pass, the half-open hit test, item placement, arrangement and
// hints, over a parent at (0.1, 0.2) of size 0.5 x 0.4.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "UiFixture.h"

namespace uitest {
namespace {

// A cell that journals its rectangle whenever it is updated.
class ProbeCell : public CLayoutCell {
 public:
  // The journal is kept by reference and must outlive the cell. No hint is given (-1), and
  // resizable is left to the test because it decides whether the parent scales the cell.
  ProbeCell(coretest::Journal& journal, const char* name, float x, float y, float w, float h,
            int anchor, bool resizable)
      : CLayoutCell(name, x, y, w, h, anchor, -1, resizable, false), m_journal(journal) {}
  // The rectangle is written before the base class runs, while the parent's absolute values are
  // still in the cell's own fields. Four significant digits keep float noise out of the text
  // comparison.
  void Update(int ms) override {
    char text[96];
    std::snprintf(text, sizeof text, "%s %.4g %.4g %.4g %.4g", m_name.c_str(), m_x, m_y, m_width,
                  m_height);
    m_journal.push_back(text);
    CLayoutCell::Update(ms);
  }

 private:
  coretest::Journal& m_journal;
};

class LayoutCellTest : public UiTest {
 protected:
  coretest::Journal journal;  // outlives the parent's items
  // It spans x 0.1 to 0.6 and y 0.2 to 0.6, with its centre at (0.35, 0.4); the expected values
  // below are worked out from these edges.
  CCompositeCell parent{"Parent", 0.1f, 0.2f, 0.5f, 0.4f, 0, -1, true, false};
};

TEST_F(LayoutCellTest, AnchorsPlaceAChildInItsParent) {
  struct Case {
    int anchor;
    float x, y;
  };
  // Child at (0.2, 0.3) of size 0.4 x 0.5: relative (0.2, 0.32), left 0.1, centre (0.25, 0.3),
  // right 0.4, top 0.2, bottom 0.4.
  const Case cases[] = {
      {0, 0.2f, 0.32f},  {1, 0.25f, 0.3f},  {2, 0.25f, 0.32f}, {3, 0.25f, 0.4f}, {4, 0.25f, 0.2f},
      {5, 0.2f, 0.3f},   {6, 0.1f, 0.3f},   {7, 0.4f, 0.3f},   {8, 0.1f, 0.32f}, {9, 0.2f, 0.2f},
      {10, 0.4f, 0.32f}, {11, 0.2f, 0.4f},  {12, 0.1f, 0.4f},  {13, 0.4f, 0.4f}, {14, 0.1f, 0.2f},
      {15, 0.4f, 0.2f},  {16, 0.25f, 0.3f}, {17, 0.2f, 0.3f},  {-1, 0.2f, 0.3f}, {100, 0.2f, 0.3f},
  };
  // The child's size is first scaled by the parent's, 0.4 x 0.5 becoming 0.2 x 0.2. Relative is
  // 0.1 + 0.2 * 0.5 = 0.2 and 0.2 + 0.3 * 0.4 = 0.32, the centre 0.35 - 0.1 = 0.25 and 0.4 - 0.1 =
  // 0.3, right and bottom 0.6 - 0.2 = 0.4.
  for (const Case& c : cases) {
    CLayoutCell child("C", 0.2f, 0.3f, 0.4f, 0.5f, c.anchor, -1, true, false);
    // The result goes into the placed fields, where it can be read without running an update.
    ASSERT_TRUE(parent.PlaceChild(&child));
    EXPECT_NEAR(child.m_placedX, c.x, 1e-6) << "anchor " << c.anchor;
    EXPECT_NEAR(child.m_placedY, c.y, 1e-6) << "anchor " << c.anchor;
  }
  EXPECT_FALSE(parent.PlaceChild(nullptr));
}

TEST_F(LayoutCellTest, ChildPassPlacesAndScalesEachChildThenRestoresIt) {
  auto* sized = new ProbeCell(journal, "sized", 0.2f, 0.3f, 0.4f, 0.5f, 0, true);
  // Anchor 13 puts this cell at the right and bottom. Its place is worked out with the scaled
  // size, 0.6 - 0.2 = 0.4 on both axes, although the cell itself is updated at its full 0.4 x 0.5.
  auto* fixed = new ProbeCell(journal, "fixed", 0.2f, 0.3f, 0.4f, 0.5f, 13, false);
  auto* inner = new CCompositeCell("Inner", 0.5f, 0.5f, 0.5f, 0.5f, 0, -1, true, false);
  // Inside the inner cell's rectangle this becomes x 0.35 + 0.5 * 0.25 = 0.475 and width 0.5 *
  // 0.25 = 0.125.
  auto* deep = new ProbeCell(journal, "deep", 0.5f, 0.0f, 0.5f, 1.0f, 0, true);
  inner->AddCell(deep);
  parent.AddCell(sized);
  parent.AddCell(fixed);
  parent.AddCell(inner);
  parent.Update(40);
  // The resizable child is scaled by the parent's size, the other keeps its own; the grandchild
  // is placed inside the child's absolute rectangle (0.35, 0.4, 0.25 x 0.2).
  EXPECT_EQ(journal, (coretest::Journal{"sized 0.2 0.32 0.2 0.2", "fixed 0.4 0.4 0.4 0.5",
                                        "deep 0.475 0.4 0.125 0.2"}));
  // The relative values must come back after the pass. If the absolute ones stayed, the next pass
  // would place and scale them a second time and the cells would drift and shrink.
  for (CLayoutCell* c : {static_cast<CLayoutCell*>(sized), static_cast<CLayoutCell*>(fixed)}) {
    EXPECT_FLOAT_EQ(c->m_x, 0.2f);
    EXPECT_FLOAT_EQ(c->m_y, 0.3f);
    EXPECT_FLOAT_EQ(c->m_width, 0.4f);
    EXPECT_FLOAT_EQ(c->m_height, 0.5f);
  }
  EXPECT_FLOAT_EQ(deep->m_x, 0.5f);
  EXPECT_FLOAT_EQ(deep->m_width, 0.5f);
  // The frame's time reaches a grandchild through the nested composite.
  EXPECT_EQ(deep->m_lastTime, 40);
}

TEST_F(LayoutCellTest, HitTestIsHalfOpenAndSkipsInvisibleCells) {
  CLayoutCell cell("C", 0.25f, 0.5f, 0.5f, 0.25f, 0, -1, false, false);
  struct Case {
    float x, y;
    bool hit;
  };
  // The cell covers 0.25 to 0.75 across and 0.5 to 0.75 down. The left and top edges belong to it,
  // the right and bottom ones do not, so cells that share an edge cannot both be hit on it.
  const Case cases[] = {{0.25f, 0.5f, true},  {0.7499f, 0.7499f, true}, {0.75f, 0.6f, false},
                        {0.5f, 0.75f, false}, {0.2499f, 0.6f, false},   {0.5f, 0.4999f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(cell.HitTest(c.x, c.y) == &cell, c.hit) << c.x << ", " << c.y;
  cell.SetVisible(false);
  EXPECT_EQ(cell.HitTest(0.5f, 0.6f), nullptr);
}

TEST_F(LayoutCellTest, CompositeHitsChildrenLastFirstEvenWhenItselfHidden) {
  auto* under = new CLayoutCell("under", 0, 0, 1, 1, 0, -1, true, false);
  auto* over = new CLayoutCell("over", 0, 0, 0.5f, 0.5f, 0, -1, true, false);
  // The order matters: children are asked from the last to the first, so the one added later wins
  // where they overlap.
  parent.AddCell(under);
  parent.AddCell(over);
  // "over" covers (0.1, 0.2) to (0.35, 0.4) once placed and scaled.
  EXPECT_EQ(parent.HitTest(0.2f, 0.3f), over);
  EXPECT_EQ(parent.HitTest(0.4f, 0.5f), under);
  EXPECT_EQ(parent.HitTest(0.05f, 0.5f), nullptr);
  parent.SetVisible(false);  // reaches the children too
  EXPECT_EQ(parent.HitTest(0.2f, 0.3f), nullptr);
  // Setting the flag directly shows this one child again while the parent and "under" stay hidden,
  // which proves that a hidden composite still asks its children.
  over->m_visible = true;
  EXPECT_EQ(parent.HitTest(0.2f, 0.3f), over);
  EXPECT_EQ(parent.HitTest(0.4f, 0.5f), nullptr);
  // An inactive composite draws nothing but is still hit and updated.
  parent.SetActive(false);
  // SetActive is handed down to the children as well, yet hit testing looks at visibility alone.
  EXPECT_FALSE(over->m_active);
  EXPECT_EQ(parent.HitTest(0.2f, 0.3f), over);
}

TEST_F(LayoutCellTest, ItemsAreDrawnAndUpdatedWhereThePlacementPutsThem) {
  struct Case {
    ItemKind kind;
    int placement;
    const char* draw;    // journal line of the Draw
    const char* update;  // position the Update leaves (auto-place)
  };
  // Cell (0.2, 0.4) of 0.4 x 0.2, item 0.1 x 0.1; buttons and sprites by their centre point.
  const Case cases[] = {
      {kItemSprite, 16, "draw I 0.4 0.5", "0.35 0.45"},
      {kItemButton, 1, "draw I 0.35 0.45", "0.35 0.45"},
      {kItemText, 16, "draw I 0.35 0.45", "0 0"},
      {kItemText, 0, "draw I 0.23 0.44", "0 0"},
      {kItemText, 10, "draw I 0.5 0.4", "0 0"},
      {kItemSprite, 10, "draw I 0.45 0.4", "0.35 0.45"},
      {kItemText, 11, "draw I 0.23 0.5", "0 0"},
      {kItemSprite, 11, "draw I 0.4 0.55", "0.35 0.45"},
      {kItemButton, 9, "draw I 0.3 0.4", "0.35 0.45"},
  };
  for (const Case& c : cases) {
    journal.clear();
    CLayoutCell cell("C", 0.2f, 0.4f, 0.4f, 0.2f, 0, -1, false, false);
    cell.SetItem(new JournalItem(journal, "I", 0.1f, 0.1f, c.kind));
    cell.m_placement = c.placement;
    cell.m_offsetX = 0.03f, cell.m_offsetY = 0.04f;
    // With this flag Update moves sprites and buttons to the middle of the cell, whatever their
    // placement; text stays at (0, 0).
    cell.m_autoPlace = true;
    cell.Update(5);
    char at[32];
    // The position is read before Draw, which puts the item at a place of its own.
    std::snprintf(at, sizeof at, "%.4g %.4g", cell.GetItem()->GetX(), cell.GetItem()->GetY());
    EXPECT_EQ(at, std::string(c.update)) << c.kind << "/" << c.placement;
    cell.Draw();
    ASSERT_GE(journal.size(), 2u);
    // Entry 0 is the line of the Update, so the Draw is entry 1.
    EXPECT_EQ(journal[1], c.draw) << c.kind << "/" << c.placement;
  }
  // Without auto-place the item stays where it is; an inactive cell draws nothing.
  journal.clear();
  CLayoutCell cell("C", 0.2f, 0.4f, 0.4f, 0.2f, 0, -1, false, false);
  cell.SetItem(new JournalItem(journal, "I", 0.1f, 0.1f, kItemSprite));
  cell.Draw();
  cell.m_active = false;
  cell.Draw();
  // One line for two calls: the first draws, the second finds the cell inactive.
  EXPECT_EQ(journal, (coretest::Journal{"draw I 0 0"}));
  float dx, dy;
  CLayoutCell empty("E", 0, 0, 1, 1, 0, -1, false, false);
  // Without an item there is no offset to give and nothing to delete, and both calls say so by
  // returning false.
  EXPECT_FALSE(empty.GetItemOffset(dx, dy));
  EXPECT_FALSE(empty.DeleteItem());
}

TEST_F(LayoutCellTest, AddedChildTakesANegativeSizeFromItsItemWhenResizable) {
  // A negative size means "take it from the item". The width becomes 0.2 / 0.5 = 0.4, so that
  // scaling by the parent's 0.5 gives the item's 0.2 back; the height of 0.3 was given and is
  // kept.
  auto* sized = new CLayoutCell("sized", 0, 0, -1, 0.3f, 0, -1, true, false);
  sized->SetItem(new JournalItem(journal, "A", 0.2f, 0.1f));
  auto* fixed = new CLayoutCell("fixed", 0, 0, -1, -1, 0, -1, false, false);
  fixed->SetItem(new JournalItem(journal, "B", 0.2f, 0.1f));
  parent.AddCell(sized);
  // The second argument puts the child at the front of the list, where it is the last to be asked
  // by a hit test.
  parent.AddCell(fixed, true);
  EXPECT_FLOAT_EQ(sized->m_width, 0.4f);
  EXPECT_FLOAT_EQ(sized->m_height, 0.3f);
  EXPECT_FLOAT_EQ(fixed->m_width, -1.0f);
  EXPECT_EQ(parent.GetChildren().front(), fixed);
  // Removing a child does not delete it: ownership returns to the caller, who deletes it below. A
  // null cell is ignored.
  parent.RemoveCell(fixed);
  parent.RemoveCell(nullptr);
  EXPECT_EQ(parent.GetChildren().size(), 1u);
  delete fixed;
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "delete B") != journal.end());
}

TEST_F(LayoutCellTest, FindByNameIgnoresCaseAtAnyDepthFindCellIsExact) {
  auto* inner = new CCompositeCell("Inner", 0, 0, 1, 1, 0, -1, true, false);
  auto* leaf = new CLayoutCell("button", 0, 0, 1, 1, 0, -1, true, false);
  inner->AddCell(leaf);
  parent.AddCell(inner);
  EXPECT_EQ(parent.FindByName("BUTTON"), leaf);
  EXPECT_EQ(parent.FindByName("Parent"), nullptr);
  EXPECT_EQ(parent.FindByName("inner"), nullptr);  // a composite never answers for itself
  // FindCell looks at the direct children only and compares the case, so neither "inner" nor the
  // deeper "button" is found.
  EXPECT_EQ(parent.FindCell("Inner"), inner);
  EXPECT_EQ(parent.FindCell("inner"), nullptr);
  EXPECT_EQ(parent.FindCell("button"), nullptr);
}

TEST_F(LayoutCellTest, ArrangeAndCanArrangeByKind) {
  struct Case {
    std::vector<float> heights;
    float spacing;
    int kind;
    bool arranged, fits;
    std::vector<float> ys;  // each child's y after Arrange
  };
  const float third = 0.5f / 3;
  // Kind 3 spreads the free height evenly: (1 - 0.2 - 0.3) / 3 is the gap before, between and
  // after two children. Kind 8 stacks them from the top with the box's spacing, so the second
  // starts at 0.2 + 0.1 = 0.3. Four quarters leave no free height and 0.6 + 0.5 exceeds the box,
  // so those children stay where they were.
  const Case cases[] = {
      {{0.25f, 0.25f, 0.25f, 0.25f}, 0, 3, true, true, {0.9f, 0.9f, 0.9f, 0.9f}},
      {{0.25f, 0.25f, 0.25f, 0.25f}, 0, 8, true, false, {0.9f, 0.9f, 0.9f, 0.9f}},
      {{0.2f, 0.3f}, 0, 3, true, true, {third, third + 0.2f + third}},
      {{0.2f, 0.3f}, 0.1f, 8, true, true, {0.0f, 0.3f}},
      {{0.6f, 0.5f}, 0, 3, true, false, {0.9f, 0.9f}},
      {{0.2f, 0.3f}, 0, 5, false, true, {0.9f, 0.9f}},
      {{0.2f, 0.3f}, 0, 7, false, true, {0.9f, 0.9f}},
      {{0.2f, 0.3f}, 0, 9, false, false, {0.9f, 0.9f}},
      {{}, 0, 8, true, true, {}},
  };
  for (const Case& c : cases) {
    CCompositeCell box("Box", 0, 0, 1, 1, 0, -1, true, false);
    box.m_spacing = c.spacing;
    // The children start at y 0.9, a value no arrangement here produces, so a child that was not
    // moved is easy to tell.
    for (float h : c.heights)
      box.AddCell(new CLayoutCell("c", 0.1f, 0.9f, 0.2f, h, 0, -1, true, false));
    // Asked before Arrange, while the children are still untouched. The two answers are
    // independent: kind 3 with oversized children returns true from Arrange although they do not
    // fit.
    EXPECT_EQ(box.CanArrange(c.kind), c.fits) << "kind " << c.kind;
    EXPECT_EQ(box.Arrange(c.kind), c.arranged) << "kind " << c.kind;
    // The kind is remembered even when Arrange returns false.
    EXPECT_EQ(box.m_arrangement, c.kind);
    for (size_t i = 0; i < c.ys.size(); ++i) {
      EXPECT_NEAR(box.GetChildren()[i]->m_y, c.ys[i], 1e-6) << "kind " << c.kind << " child " << i;
      EXPECT_FLOAT_EQ(box.GetChildren()[i]->m_x, 0.1f);
    }
  }
  // Kinds 0 to 2 give every child the largest height, width or both; 4 spreads along x.
  CCompositeCell box("Box", 0, 0, 1, 1, 0, -1, true, false);
  auto* a = new CLayoutCell("a", 0, 0.5f, 0.2f, 0.1f, 0, -1, true, false);
  auto* b = new CLayoutCell("b", 0, 0.5f, 0.4f, 0.3f, 0, -1, true, false);
  box.AddCell(a);
  box.AddCell(b);
  // These calls build on each other: kind 0 levels the heights at 0.3, then kind 1 the widths at
  // 0.4, and kind 4 works with those widths.
  EXPECT_TRUE(box.Arrange(0));
  EXPECT_FLOAT_EQ(a->m_height, 0.3f);
  EXPECT_FLOAT_EQ(a->m_width, 0.2f);
  EXPECT_TRUE(box.Arrange(1));
  EXPECT_FLOAT_EQ(a->m_width, 0.4f);
  EXPECT_TRUE(box.Arrange(4));
  // Two widths of 0.4 leave 0.2, shared as three gaps of 0.2 / 3. The second child starts after
  // two gaps and one width.
  EXPECT_NEAR(a->m_x, 0.2f / 3, 1e-6);
  EXPECT_NEAR(b->m_x, 0.4f / 3 + 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(b->m_y, 0.5f);
  CLayoutCell leaf("leaf", 0, 0, 1, 1, 0, -1, true, false);
  // A plain cell has no children to move; it accepts the kind and records it.
  EXPECT_TRUE(leaf.Arrange(3));
  EXPECT_EQ(leaf.m_arrangement, 3);
}

TEST_F(LayoutCellTest, HintIdsTakeTheirTextFromTheStringManager) {
  Strings({{12, "Open the door", ""}});
  struct Case {
    int id;
    bool hasHint;
    const char* text;
  };
  // An id without a string, such as 99, is kept as the cell's id but gives no hint.
  const Case cases[] = {
      {12, true, "Open the door"}, {0, false, ""}, {-1, false, ""}, {99, false, ""}};
  for (const Case& c : cases) {
    CLayoutCell cell("C", 0, 0, 1, 1, 0, c.id, false, false);
    EXPECT_EQ(cell.m_hasHint, c.hasHint) << c.id;
    EXPECT_EQ(cell.m_hintText, c.text) << c.id;
    EXPECT_EQ(cell.m_hintId, c.id);
  }
  CLayoutCell cell("C", 0, 0, 1, 1, 0, 12, false, false);
  // Text set directly replaces the string manager's: id -2 marks such a hint, and an empty text
  // takes the hint away and resets the id to -1.
  cell.SetHint("Take it");
  EXPECT_EQ(cell.m_hintId, -2);
  EXPECT_TRUE(cell.m_hasHint);
  cell.SetHint("");
  EXPECT_EQ(cell.m_hintId, -1);
  EXPECT_FALSE(cell.m_hasHint);
  cell.SetHintId(12);
  EXPECT_EQ(cell.m_hintText, "Open the door");
}

TEST_F(LayoutCellTest, CellForgetsAnItemDeletedElsewhere) {
  auto* item = new JournalItem(journal, "Gone");
  core->AddItem(item);
  CLayoutCell cell("C", 0, 0, 1, 1, 0, -1, false, false);
  cell.SetItem(item);
  // Auto-place makes Update want to move the item, so a pointer kept after the deletion would be
  // used here.
  cell.m_autoPlace = true;
  ASSERT_TRUE(core->DeleteItem(item));  // a script's DestroyItem
  cell.Update(10);
  cell.Draw();
  cell.SetVisible(false);
  EXPECT_EQ(cell.GetItem(), nullptr);
  EXPECT_FALSE(cell.DeleteItem());
  EXPECT_EQ(journal, (coretest::Journal{"delete Gone"}));
}

// An item made where the cell's item was is another item: the cell neither uses nor deletes it.
TEST_F(LayoutCellTest, CellDoesNotTakeANewItemAtItsDeletedItemsAddress) {
  // Building both items in the same storage guarantees the shared address, which the heap would
  // give only by chance.
  alignas(JournalItem) unsigned char storage[sizeof(JournalItem)];
  auto* gone = new (storage) JournalItem(journal, "Gone");
  auto cell = std::make_unique<CLayoutCell>("C", 0, 0, 1, 1, 0, -1, false, false);
  cell->SetItem(gone);
  // The storage is on the stack, so the destructor is called by hand and nothing is freed.
  gone->~JournalItem();
  auto* other = new (storage) JournalItem(journal, "Other");
  ASSERT_EQ(static_cast<void*>(other), static_cast<void*>(gone));
  EXPECT_EQ(cell->GetItem(), nullptr);
  // The cell goes while the second item is alive; had it taken that item for its own, the journal
  // would also hold "delete Other".
  cell.reset();
  EXPECT_EQ(journal, (coretest::Journal{"delete Gone"}));
  other->~JournalItem();
}

// A composite lends places to cells another owns: it never deletes them, a cell deleted by its
// owner leaves it, and no cell is a child twice.
TEST_F(LayoutCellTest, BorrowedChildrenAreNeitherOwnedNorKeptOnceDeleted) {
  CCompositeCell owner("Owner", 0, 0, 1, 1, 0, -1, true, false);
  auto* lent = new ProbeCell(journal, "Lent", 0, 0, 0.5f, 0.5f, 0, true);
  auto* gone = new ProbeCell(journal, "Gone", 0.5f, 0, 0.5f, 0.5f, 0, true);
  owner.AddCell(lent);
  owner.AddCell(gone);
  owner.AddCell(lent);  // once only
  EXPECT_EQ(owner.GetChildren().size(), 2u);
  {
    CCompositeCell page("Page", 0, 0, 1, 1, 0, -1, true, false);
    // Lending the same cell twice must leave one entry, or it would be updated twice in a pass.
    page.AddBorrowedCell(lent);
    page.AddBorrowedCell(lent);
    page.AddBorrowedCell(gone);
    EXPECT_EQ(page.GetChildren().size(), 2u);
    EXPECT_TRUE(page.IsBorrowed(lent));
    // A cell has to leave its owner's list before it is deleted; the page is not told and must
    // drop it by itself.
    owner.RemoveCell(gone);
    delete gone;  // by its owner, while lent
    journal.clear();
    page.Update(10);
    EXPECT_EQ(journal, (coretest::Journal{"Lent 0 0 0.5 0.5"}));
    EXPECT_EQ(page.FindCell("Gone"), nullptr);
  }  // the page goes without a detach
  EXPECT_EQ(owner.FindCell("Lent"), lent);
  journal.clear();
  // The lent cell is updated by its owner as before, at its own rectangle, after the page that
  // borrowed it has gone.
  owner.Update(20);
  EXPECT_EQ(journal, (coretest::Journal{"Lent 0 0 0.5 0.5"}));
}

}  // namespace
}  // namespace uitest
