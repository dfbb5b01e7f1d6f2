// Text and link-text items read from level files: the items their scene makes when it is
// entered, damaged payloads refused while the scene goes on, and a link's click told to the
// scene's script.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "host/MemoryDisplay.h"
#include "support/LogCapture.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TextItemLoaders.h"
#include "ui/items/TxtItem.h"
#include "world/WorldFixtures.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::LinkTextContent;
using authoring::SceneContent;
using authoring::TextContent;
using testsupport::LogCapture;

// Items are written into a level in memory, the level is loaded and its scene entered, and the
// items the registered loaders made are then looked up by name. A memory display stands in for the
// real one, as the fonts and text surfaces need a display mode.
class TextItemLoaders : public WorldTest {
 protected:
  TextItemLoaders() {
    // The display is replaced before a driver is chosen and the window opened, so that both work
    // on the memory display. The earlier one is kept for the destructor.
    m_previousDisplay = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    m_window.Open(640, 480, CPixelFormat(kFormatX8R8G8B8), 0, CPixelFormat(), "Ombra");
    core->SetGameSize(640, 480);
    core->SetScreenFormat(kFormatX8R8G8B8);
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(core->GetFontManager().Create(10, kGameFonts, 0));
    EXPECT_TRUE(RegisterTextItemLoaders());
    EXPECT_TRUE(RegisterTextItemLoaders()) << "registered already: nothing to do";
  }
  // Things go in the reverse order of their making: first the level with its items, then the
  // window and the DirectX objects, and last the display they were made on.
  ~TextItemLoaders() override {
    m_level.reset();
    // The input state is global, and the link test leaves the button pressed in it.
    InputState = CInputState();
    core->DestroyLevels();
    m_window.Close();
    ReleaseDirectXObjects();
    host::SetDisplay(std::move(m_previousDisplay));
  }

  // The scene "S" of those items, with the recording script of table "S".
  CScene* Enter(std::vector<ItemContent> items) {
    SceneContent scene;
    scene.kind = 2;
    scene.name = "S";
    scene.items = std::move(items);
    scene.script = "scp\\s.scp";
    // The script has to be in place before the level is loaded and the scene entered, since the
    // scene refers to it by this name.
    core->scriptFiles.files[scene.script] = RecordingScript("S");
    m_level = Load(LevelOf({scene}));
    // The decor is made current before the scene. A failure at either step gives null. The scene
    // returned belongs to m_level and is gone once that is reset or Enter is called again.
    if (!m_level || !m_level->SetCurDecor("D") || !m_level->SetCurScene("S")) return nullptr;
    return m_level->GetCurScenePtr();
  }
  static CItem* Find(CScene* scene, const std::string& name) {
    for (const auto& record : scene->GetRecords())
      if (record->name == name) return record->item;
    return nullptr;
  }

  CDirectDrawWindow m_window;
  std::unique_ptr<CLevel> m_level;
  std::unique_ptr<host::CHostDisplay> m_previousDisplay;
};

// No width is set, so the item has to work out the natural size of its text. The damaged cases
// start from this valid content and change one field.
TextContent Title() {
  TextContent title;
  title.name = "Titre";
  title.text = "Ombra";
  title.font = 2;
  title.color = 0xFFFFCC00;
  title.x = 0.1f, title.y = 0.05f;
  title.horizontal = 2;
  return title;
}

// The text holds both kinds of link, "@" with card 12 and "_" with card 7. Memo selection is on
// because the click test expects the link to stay selected.
LinkTextContent Links() {
  LinkTextContent links;
  links.name = "Liens";
  links.text = "Voir @12[le phare] et _7[la mer].";
  links.x = 0.1f, links.y = 0.5f, links.width = 0.8f, links.height = 0.2f;
  links.linkColor = 0xFF0000FF;
  links.memoSelection = true;
  return links;
}

TEST_F(TextItemLoaders, TextAndLinkTextItemsComeFromTheLevelAndALinkClickReachesTheScript) {
  CScene* scene = Enter({ItemContent::Text(Title()), ItemContent::LinkText(Links())});
  ASSERT_TRUE(scene);
  auto* title = dynamic_cast<CTxtItem*>(Find(scene, "Titre"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->GetKind(), kItemText);
  EXPECT_STREQ(title->GetText(), "Ombra");
  EXPECT_EQ(title->GetFont(), 2);
  EXPECT_EQ(title->GetColor(), 0xFFFFCC00u);
  EXPECT_EQ(title->GetX(), 0.1f);
  EXPECT_GT(title->GetWidth(), 0.0f) << "the natural width of the text";
  EXPECT_EQ(title->GetScriptHandle(), scene->GetScriptHandle());

  auto* links = dynamic_cast<CLinkTextItem*>(Find(scene, "Liens"));
  ASSERT_TRUE(links);
  EXPECT_EQ(links->GetKind(), kItemLinkText);
  ASSERT_EQ(links->GetLinks().size(), 2u);
  EXPECT_EQ(links->GetLinks()[0].card, 12);
  EXPECT_EQ(links->GetLinks()[0].state, CLinkTextItem::kLink);
  EXPECT_EQ(links->GetLinks()[1].card, 7);
  EXPECT_EQ(links->GetLinks()[1].state, CLinkTextItem::kSecondLink);

  // A press on the first link: "Goto" with its card to the scene's script; memo selection keeps
  // the link selected.
  const CLinkTextItem::Link& link = links->GetLinks()[0];
  // A link's rectangle is in pixels from the item's corner, so the corner is rounded to a pixel
  // first and the middle of the rectangle added: x 0.1 gives 64 and y 0.5 gives 240.
  InputState.mouseX = static_cast<int>(links->GetX() * 640 + 0.5f) + (link.left + link.right) / 2;
  InputState.mouseY = static_cast<int>(links->GetY() * 480 + 0.5f) + (link.top + link.bottom) / 2;
  InputState.buttons = 1;
  // The core works on latched buttons, so the press has to be latched before the scene is updated.
  // The action then reaches the script through the flush that follows.
  core->LatchButtons();
  scene->Update(100);
  core->GetScriptManager().FlushActionNotifies();
  EXPECT_TRUE(Has("lua action Liens Goto 12"));
  EXPECT_EQ(links->GetLinks()[0].state, CLinkTextItem::kSelected);
}

// Damage is refused at three places, which the expected log text tells apart: a short payload at
// the item's general creation, values out of range in the loader, and bad link markup when the
// link text is built.
TEST_F(TextItemLoaders, DamagedPayloadsAreRefusedAndTheSceneGoesOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto text = [](auto change) {
    TextContent c = Title();
    c.name = "Casse";
    change(c);
    return ItemContent::Text(c);
  };
  auto link = [](auto change) {
    LinkTextContent c = Links();
    c.name = "Casse";
    change(c);
    return ItemContent::LinkText(c);
  };
  // The payload is shortened after it was built, which no field of the content could bring about.
  // The name is set on the finished item so that the search below finds nothing under it.
  ItemContent cut = ItemContent::LinkText(Links());
  cut.name = "Casse";
  cut.payload.resize(cut.payload.size() - 3);  // the colours and memo flag end early
  const struct {
    const char* what;
    ItemContent item;
    const char* logged;
  } cases[] = {
      {"justification", text([](TextContent& c) { c.horizontal = 5; }), "CTxtItem \\ Loader"},
      {"vertical", text([](TextContent& c) { c.vertical = -1; }), "CTxtItem \\ Loader"},
      {"font", text([](TextContent& c) { c.font = -1; }), "CTxtItem \\ Loader"},
      {"not a number", text([&](TextContent& c) { c.x = nan; }), "CTxtItem \\ Loader"},
      {"huge width", text([](TextContent& c) { c.width = 1e30f; }), "CTxtItem \\ Loader"},
      {"link position", link([](LinkTextContent& c) { c.height = INFINITY; }),
       "CLinkTextItem \\ Loader"},
      {"cut", cut, "CItem \\ Create"},
      {"16-digit card", link([](LinkTextContent& c) { c.text = "@1234567890123456[x]"; }),
       "CLinkTextItem \\ Creater"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case keeps an earlier case's message from satisfying this one.
    LogCapture log;
    TextContent good = Title();
    good.name = "Bon";
    // The good item comes after the damaged one, so finding it proves that reading went on past
    // the refusal.
    CScene* scene = Enter({c.item, ItemContent::Text(good)});
    ASSERT_TRUE(scene);
    EXPECT_EQ(Find(scene, "Casse"), nullptr);
    EXPECT_NE(Find(scene, "Bon"), nullptr);
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    // Enter loads the next level before it replaces the old one. Resetting here keeps two levels
    // from being alive at once.
    m_level.reset();
  }
}

}  // namespace
