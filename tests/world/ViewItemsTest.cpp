// View and fixed-view items: the fixed view's picture, cursor and hit test; views by record name.
#include <gtest/gtest.h>

#include "WorldFixtures.h"
#include "ui/JpegItem.h"
#include "world/FixedViewItem.h"
#include "world/ViewItem.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;

// Create() succeeds without opening the file, so no JPEG has to exist. It sets the picture up with
// size 0 by 0, so a width read from the view cannot come from here.
class RecordingPicture : public CPictureItem {
 public:
  RecordingPicture() : CPictureItem(kItemJpeg) {}
  bool Create(const char* name, const char* file, CDirectDrawWindow*, float x, float y) override {
    Setup(name, x, y, 0, 0);
    Note(std::string("picture ") + name + " " + file);
    return true;
  }
  void Draw() override { Note("draw picture"); }
  void Refresh() override { Note("refresh picture"); }
};

CPictureItem* NewRecordingPicture() { return new RecordingPicture(); }

class ViewItems : public WorldTest {
 protected:
  ViewItems() {
    SetJpegItemFactory(&NewRecordingPicture);
    core->Cursor(8, "spr\\curseur8.spr");
  }
  ~ViewItems() override { SetJpegItemFactory(nullptr); }

  // The scene belongs to m_level, so a second call deletes the level behind the pointer returned
  // earlier. Null means the load, the decor or the scene failed.
  CScene* Enter(bool scripted) {
    SceneContent scene;
    scene.kind = 2;
    scene.name = "S";
    scene.items = {ItemContent::FixedView("Fond", "jpg\\salle.jpg")};
    if (scripted) {
      scene.script = "scp\\v.scp";
      core->scriptFiles.files[scene.script] = RecordingScript("V");
    }
    m_level = Load(LevelOf({scene}));
    if (!m_level || !m_level->SetCurDecor("D") || !m_level->SetCurScene("S")) return nullptr;
    return m_level->GetCurScenePtr();
  }

  // Destroyed after this fixture's destructor body but before WorldTest's, while the loaders that
  // free the item payloads are still registered.
  std::unique_ptr<CLevel> m_level;
};

TEST_F(ViewItems, FixedViewIsTheFullScreenBackgroundAndNeverHits) {
  core->SetGameSize(800, 600);
  CScene* scene = Enter(false);
  ASSERT_TRUE(scene);
  auto* view = dynamic_cast<CFixedViewItem*>(scene->GetBackgroundItem());
  ASSERT_TRUE(view);
  // The picture is created under the name Background, while the item keeps its own name, Fond.
  EXPECT_TRUE(Has("picture Background jpg\\salle.jpg"));
  EXPECT_EQ(view->GetName(), "Fond");
  EXPECT_EQ(view->GetWidth(), 800.0f);
  // The point lies well inside the 800 by 600 view, so the miss is not a matter of bounds.
  EXPECT_FALSE(view->HitTest(10, 10));
  core->journal.clear();
  view->Draw();
  view->SetVisible(false);
  view->Draw();
  // Of the two Draw() calls only the visible one may reach the picture.
  EXPECT_EQ(std::count(core->journal.begin(), core->journal.end(), "draw picture"), 1);
  view->Refresh();
  EXPECT_TRUE(Has("refresh picture"));
}

TEST_F(ViewItems, FixedViewChoosesTheDefaultCursorDirectlyOrThroughItsScript) {
  CScene* bare = Enter(false);
  ASSERT_TRUE(bare);
  // Starting from cursor 0 proves that the 8 read below was set by the update.
  core->SetCursor(0);
  bare->GetBackgroundItem()->Update(10);
  EXPECT_EQ(core->GetCurrentCursor(), 8);
  EXPECT_EQ(core->GetScriptManager().QueuedActionNotifies(), 0u);

  CScene* scripted = Enter(true);
  ASSERT_TRUE(scripted);
  core->journal.clear();
  scripted->GetBackgroundItem()->Update(10);
  // With a script the cursor change is queued as a notification, and the Lua handler sees it only
  // once the queue is flushed.
  core->GetScriptManager().FlushActionNotifies();
  EXPECT_TRUE(Has("lua action Fond SetCursor 8"));
}

TEST_F(ViewItems, ViewItemsKeepTheirPayloadAndAreFiledByRecordName) {
  const float q[4] = {0, 0, 0, 1}, p[3] = {5, 6, 7};
  ItemContent view = ItemContent::View("Interne", q, p, 0.5f);
  // The map key comes from this name, while GetName() still returns the payload's Interne.
  view.name = "Nord";  // the record's name, not the payload's
  SceneContent scene;
  scene.name = "S";
  scene.items = {view};
  m_level = Load(LevelOf({scene}));
  ASSERT_TRUE(m_level && m_level->SetCurDecor("D") && m_level->SetCurScene("S"));
  const auto& views = m_level->GetCurScenePtr()->GetViews();
  ASSERT_EQ(views.count("Nord"), 1u);
  const CViewItem* item = views.at("Nord");
  EXPECT_EQ(item->GetName(), "Interne");
  EXPECT_EQ(item->GetKind(), kItemView);
  EXPECT_EQ(item->GetPayload()->position.y, 6.0f);
  // Views are kept apart from the scene's items, so FindItem() misses this one even by its own
  // name.
  EXPECT_EQ(m_level->GetCurScenePtr()->FindItem("Interne"), nullptr);
}

}  // namespace
