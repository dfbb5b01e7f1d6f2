// Core services: the single instance, global items, ignored names, sound managers, transitions,
// message boxes, the menu, Random and rectangle shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CoreFakes.h"
#include "core/screen/Fader.h"
#include "host/Random.h"
#include "image/MipImage.h"
#include "render3d/IntRect.h"
#include "sound/SoundManagerEx.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"

namespace {

using namespace coretest;
using testsupport::LogCapture;
using testsupport::TempDir;

// Checks the core's smaller services one by one, mostly through fakes that record the calls they
// get. Tests on this fixture have a core ready; those of the single instance make their own cores
// to control when each is deleted, and Random and ShadeRect are static and run without one. Level
// switches, script notifications and menu closing take effect in RunFrame, so these tests run a
// frame before they check. Where the whole journal is compared, the order and the number of calls
// count too.
class CoreServices : public CoreTest {};

TEST(CoreInstanceTest, SetInstanceDeletesThePreviousOnceAndGetInstanceKeepsIt) {
  TempDir dir;
  Journal journal;
  // Reports its own deletion to a journal outside the core, since a journal inside it would be
  // destroyed with it.
  struct Watched : TestCore {
    Watched(const std::string& d, Journal& j) : TestCore(d), outside(j) {}
    ~Watched() override { outside.push_back("deleted"); }
    Journal& outside;
  };
  auto* first = new Watched(dir.Path().string(), journal);
  CCore::SetInstance(first);
  EXPECT_EQ(CCore::GetInstance(), first);
  CCore::SetInstance(first);  // the same object again is kept
  EXPECT_TRUE(journal.empty());
  auto* second = new Watched(dir.Path().string(), journal);
  CCore::SetInstance(second);
  EXPECT_EQ(journal, (Journal{"deleted"}));
  EXPECT_EQ(CCore::PeekInstance(), second);
  // Null deletes the current core and puts nothing in its place, which adds the second "deleted"
  // entry.
  CCore::SetInstance(nullptr);
  EXPECT_EQ(journal, (Journal{"deleted", "deleted"}));
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
}

TEST(CoreInstanceTest, LogFollowsTheInstanceFlagWithoutCreatingACore) {
  // A core left over from another test would make the checks for an absent instance meaningless,
  // so the test stops here if there is one.
  ASSERT_EQ(CCore::PeekInstance(), nullptr);
  TempDir dir;
  dir.Write("config.ini", "[OPTION]\nLOG=1\n");
  auto* core = new TestCore(dir.Path().string());
  // The core exists and its config file says LOG=1, but it is not the instance yet. Asking for the
  // flag must answer false and must not create an instance on the way.
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
  CCore::SetInstance(core);
  EXPECT_FALSE(IsLogEnabled());  // the flag is read at creation
  core->ReadCreationOptions();
  EXPECT_TRUE(IsLogEnabled());
  // The flag belongs to the instance, so logging ends with it even though the option was on.
  CCore::SetInstance(nullptr);
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
}

TEST_F(CoreServices, GlobalItemsByExactAndCaseBlindName) {
  auto* key = new FakeItem(core->journal, "key");
  core->AddItem(key);
  // Deletion compares names exactly while both lookups ignore case: "Key" deletes nothing, yet
  // "KEY" and "Key" still find the item named "key".
  EXPECT_FALSE(core->DeleteItemByName("Key"));
  EXPECT_EQ(core->FindItem("KEY"), key);
  EXPECT_EQ(core->FindAnyItem("Key"), key);
  EXPECT_TRUE(core->DeleteItemByName("key"));
  EXPECT_TRUE(Logged("delete item key"));
  EXPECT_EQ(core->FindItem("key"), nullptr);
  FakeItem outsider(core->journal, "outsider");
  // The item was never added and lives on the stack, so deleting it would be undefined behaviour.
  // The core has to check that an item is its own before it deletes.
  EXPECT_FALSE(core->DeleteItem(&outsider));
}

TEST_F(CoreServices, FindAnyItemLooksInTheCurrentScene) {
  auto* level = new FakeLevel(core->journal, "A", "a.lvl");
  level->GiveDecor();
  FakeItem door(core->journal, "door");
  // The door is placed in the scene alone and never added to the core, so FindAnyItem can reach it
  // through the current scene only.
  level->scene.items.push_back(&door);
  core->AddLevel(level);
  core->SetCurLevel("A", "D", "S", "");
  core->RunFrame();
  EXPECT_EQ(core->FindAnyItem("door"), &door);
  EXPECT_EQ(core->FindAnyItem("window"), nullptr);
}

TEST_F(CoreServices, DeviceHooksReachEveryGlobalItem) {
  core->AddItem(new FakeItem(core->journal, "a"));
  core->AddItem(new FakeItem(core->journal, "b"));
  core->OnReleaseDevice();
  core->OnRestoreDevice();
  // Comparing the whole journal proves that both items are released before either is refreshed,
  // and that they are visited in the order they were added.
  EXPECT_EQ(core->journal, (Journal{"release a", "release b", "refresh a", "refresh b"}));
}

// A rebuild is requested when the scene no longer agrees with the ignored names. Ignoring "door",
// which is present, or no longer ignoring "lamp", which is absent, raises the request; ignoring
// the absent lamp or readmitting the door that is still there does not.
TEST_F(CoreServices, IgnoredNamesRaiseTheRebuildRequestForTheCurrentScene) {
  auto* level = new FakeLevel(core->journal, "A", "a.lvl");
  FakeItem door(core->journal, "door");
  level->scene.items.push_back(&door);
  core->AddLevel(level);
  core->SetCurLevel("A", "D", "S", "");
  core->RunFrame();

  core->AddIgnoredItem("lamp");  // not in the scene
  EXPECT_TRUE(core->IsIgnoredItem("lamp"));
  EXPECT_FALSE(core->IsIgnoredItem("Lamp"));
  EXPECT_FALSE(core->TakeIgnoredNamesChanged());
  core->AddIgnoredItem("door");
  EXPECT_TRUE(core->TakeIgnoredNamesChanged());
  // Taking the request also clears it, so one change is reported once.
  EXPECT_FALSE(core->TakeIgnoredNamesChanged());
  core->RemoveIgnoredItem("door");  // the scene still has it
  EXPECT_FALSE(core->TakeIgnoredNamesChanged());
  core->RemoveIgnoredItem("lamp");
  EXPECT_TRUE(core->TakeIgnoredNamesChanged());
  core->ResetIgnoredItems();
  EXPECT_FALSE(core->IsIgnoredItem("door"));
}

TEST_F(CoreServices, SoundManagerRegistry) {
  struct Volumes : CSoundManagerEx {
    // The volumes start at -1, which no call below passes, so a setter that was never reached
    // shows up.
    int sfx = -1, voice = -1, ambient = -1, sfx3d = -1, stops = 0;
    void SetSfxVolume(float v) override { sfx = int(v); }
    void SetVoiceVolume(float v) override { voice = int(v); }
    void SetAmbientVolume(float v) override { ambient = int(v); }
    void SetSfx3dVolume(float v) override { sfx3d = int(v); }
    void StopAllSounds() override { ++stops; }
  } a, b;
  core->RegisterSoundManager(&a);
  // A second registration of the same manager is ignored: the count below is 2 for three calls,
  // and each manager is stopped once.
  core->RegisterSoundManager(&a);
  core->RegisterSoundManager(&b);
  EXPECT_EQ(core->GetSoundManagerCount(), 2u);
  core->SetVolumeSfx(10);
  core->SetVolumeVoice(20);
  core->SetVolumeAmbient(30);
  core->SetVolumeSfx3d(40);
  EXPECT_TRUE(core->StopAllSounds());
  for (Volumes* m : {&a, &b}) {
    EXPECT_EQ(m->sfx, 10);
    EXPECT_EQ(m->voice, 20);
    EXPECT_EQ(m->ambient, 30);
    EXPECT_EQ(m->sfx3d, 40);
    EXPECT_EQ(m->stops, 1);
  }
  EXPECT_TRUE(core->UnRegisterSoundManager(&a));
  LogCapture log;
  EXPECT_FALSE(core->UnRegisterSoundManager(&a));
  EXPECT_TRUE(
      log.Contains("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n"));
  // The manager is a local of this test while the core belongs to the fixture and lives longer, so
  // the pointer has to be taken back before the test returns.
  core->UnRegisterSoundManager(&b);
}

TEST_F(CoreServices, TransitionsStartStopAndReport) {
  core->StartTransition(1);  // no factory for it
  EXPECT_FALSE(core->IsTransitionRunning());
  core->makeTransitions = true;
  core->StartTransition(25);
  EXPECT_TRUE(core->IsTransitionRunning());
  // Stopping and ending are separate steps. The stopped transition is still held, which lets the
  // next line look at it, until EndTransition lets it go.
  EXPECT_TRUE(core->SetStateTransition(0));
  EXPECT_FALSE(core->LastTransition()->running);
  core->EndTransition();
  EXPECT_FALSE(core->IsTransitionRunning());
  // The single stop entry shows that EndTransition does not stop a transition a second time, and
  // transition 1 left no entry because none was made.
  EXPECT_EQ(core->journal, (Journal{"start transition 25", "stop transition 25"}));
  EXPECT_TRUE(core->SetStateTransition(1));  // nothing runs: still true
}

TEST_F(CoreServices, FaderTellsItsScriptThroughTheEngineQueue) {
  core->scriptFiles.files["scp\\FADE.scp"] =
      "FADE = {told = ''}\n"
      "function FADE.ActionNotify(name, event) FADE.told = FADE.told .. name .. '/' .. event end\n"
      "function FADE.UnInitialize() end\n";
  // The same handle is used to create the script and is passed in the fader's parameters; that is
  // the link by which the event finds its script.
  const ScriptHandle handle = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(core->GetScriptManager().CreateScript(nullptr, handle, "scp\\FADE.scp"));
  const int32_t params[] = {700, handle};
  CFader fader;
  fader.SetParams(params, 2);
  fader.Start();
  fader.Update(0);
  fader.Update(800);
  EXPECT_TRUE(fader.Draw());  // black: queued, delivered by the next frame
  core->RunFrame();
  EXPECT_TRUE(Logged("notify Fader Black"));
  // The text sits in a field of the FADE table, so it is copied to a global that can be read by
  // name. The script appends each event, so a repeated one would give "Fader/BlackFader/Black".
  ASSERT_EQ(core->GetScriptManager().DoString("FADE_TOLD = FADE.told"), 0);
  ScriptValue told;
  ASSERT_TRUE(core->GetScriptManager().GetValueWithName("FADE_TOLD", &told));
  EXPECT_EQ(told.text, "Fader/Black");
}

TEST_F(CoreServices, MessageBoxesGoToTheCurrentInterface) {
  // Stands in for the current interface and keeps the arguments as they arrive, which shows how
  // the core translates its own parameters.
  struct Boxes : FakeInterface {
    using FakeInterface::FakeInterface;
    bool ShowMessageHBox(int owner, int kind, int id, float x, float y, MsgBoxCallback, int,
                         int value) override {
      calls.push_back({owner, kind, id, x, y, value});
      return true;
    }
    void CloseMessageBox() override { ++closes; }
    struct Call {
      int owner, kind, id;
      float x, y;
      int value;
    };
    std::vector<Call> calls;
    int closes = 0;
  };
  auto* ui = new Boxes(core->journal, "ui");
  core->SetInterfaces(ui, ui);
  EXPECT_TRUE(core->ShowMessageHBox("spr\\Popup.SPR", 12, true, true, 5));
  // A null sprite leaves the earlier background in place, as the next check shows. The last flag
  // is the one that differs between the two calls, and it arrives as kind 1 for true and 0 for
  // false.
  EXPECT_TRUE(core->ShowMessageHBox(nullptr, 13, true, false, 6));
  EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\Popup.SPR");
  ASSERT_EQ(ui->calls.size(), 2u);
  EXPECT_EQ(ui->calls[0].kind, 1);
  EXPECT_EQ(ui->calls[1].kind, 0);
  EXPECT_EQ(ui->calls[0].owner, 1);
  EXPECT_EQ(ui->calls[1].id, 13);
  // The caller gives no position, so these coordinates come from the core.
  EXPECT_FLOAT_EQ(ui->calls[0].x, 0.65f);
  EXPECT_FLOAT_EQ(ui->calls[0].y, 0.2f);
  EXPECT_EQ(ui->calls[1].value, 6);
  core->CloseMessageBox();
  EXPECT_EQ(ui->closes, 1);
}

// No menu script is provided, so building fails and must leave no partly built menu behind.
TEST_F(CoreServices, MenuNeedsItsScript) {
  EXPECT_FALSE(core->BuildMenu());
  EXPECT_EQ(core->GetMenu(), nullptr);
}

TEST_F(CoreServices, MenuClosedByItsRequestAtTheEndOfTheFrame) {
  core->makeTransitions = true;
  core->scriptFiles.files["scp\\BUILDMENU.scp"] = "BUILDMENU = {}\n";
  const MenuFactory previous = SetMenuFactory(&NewGameMenu);
  ASSERT_TRUE(core->BuildMenu());
  // The factory is set through a free function and not on the core, so the earlier one is put back
  // as soon as the menu is built.
  SetMenuFactory(previous);
  ASSERT_NE(core->GetMenu(), nullptr);
  EXPECT_TRUE(Logged("start transition 25"));
  core->SetMenuUp(true);
  // This is a request: the menu is destroyed during the frame that follows. Transition 15 belongs
  // to closing, where opening started 25.
  core->CloseMenu();
  core->RunFrame();
  EXPECT_EQ(core->GetMenu(), nullptr);
  EXPECT_FALSE(core->IsMenuUp());
  EXPECT_TRUE(Logged("start transition 15"));
}

TEST_F(CoreServices, PrintManagerIsReplacedAndRemoved) {
  EXPECT_TRUE(core->BuildPrintManager());
  CPrintManager* first = core->GetPrintManager();
  EXPECT_NE(first, nullptr);
  // Just the presence of a manager is checked after the second build. A replacement may be given
  // the address that the first one freed, so comparing the pointers would prove nothing.
  EXPECT_TRUE(core->BuildPrintManager());
  EXPECT_NE(core->GetPrintManager(), nullptr);
  core->DestroyPrintManager();
  EXPECT_EQ(core->GetPrintManager(), nullptr);
}

// Seed that makes the next rand() give `value`.
uint32_t SeedFor(int value) {
  // Inverse of 214013 modulo 2^32.
  uint32_t inverse = 1;
  // Newton's iteration for an inverse modulo a power of two. The factor is odd, so the starting 1
  // is right in at least the lowest bit, and each round doubles the number of correct low bits: 1,
  // 2, 4, 8, 16, 32.
  for (int i = 0; i < 5; ++i) inverse *= 2 - 214013u * inverse;
  // rand() returns bits 16 to 30 of its new state, so the wanted value is placed there; for 32767
  // the state is 0x7FFF0000. The low 16 bits do not affect the result and stay zero.
  uint32_t state = static_cast<uint32_t>(value) << 16;
  // Undoes the generator's step, state = seed * 214013 + 2531011. Unsigned arithmetic wraps modulo
  // 2^32, so the subtraction is correct even when it goes below zero.
  return (state - 2531011u) * inverse;
}

TEST(CoreRandom, StaysBelowN) {
  host::Srand(SeedFor(32767));
  // Confirms the seed calculation before the loop relies on it to force the largest and smallest
  // draws.
  ASSERT_EQ(host::Rand(), 32767);
  // The largest rand() reaches n - 1 up to 2^30; beyond, it stays within the last two values.
  for (int n : {1, 2, 6, 100, 32767, 32768, 1 << 20, 1 << 30, 0x7FFFFFFF}) {
    host::Srand(SeedFor(32767));
    int top = CCore::Random(n);
    EXPECT_LT(top, n);
    // For n = 100 the result has to be exactly 99. For 0x7FFFFFFF, which is above 2^30, both
    // 2147483645 and 2147483646 are accepted.
    EXPECT_GE(top, n <= (1 << 30) ? n - 1 : n - 2) << n;
    host::Srand(SeedFor(0));
    EXPECT_EQ(CCore::Random(n), 0) << n;
  }
  host::Srand(1);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    int r = CCore::Random(6);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 5);
    seen.insert(r);
    EXPECT_EQ(CCore::Random(1), 0);
  }
  // With a fixed seed the 1000 draws are the same on each run, and all the values from 0 to 5 must
  // turn up among them.
  EXPECT_EQ(seen.size(), 6u);
}

TEST(CoreShadeRect, HalvesTowardTheColorInTheSurfaceFormat) {
  // The pixel and the expected value are in the surface's format, while the colour is given with 8
  // bits per channel and has to be converted. White in 5-6-5 has channels 31, 63 and 31; halved
  // toward black they are 15, 31 and 15, which pack to 0x7BEF. In 5-5-5 each 31 becomes 15, which
  // gives 0x3DEF.
  struct Case {
    int format;
    uint32_t pixel;
    uint32_t color;
    uint32_t expected;
  };
  const Case cases[] = {
      {kFormatX8R8G8B8, 0x00FF00FF, 0x00000000, 0x007F007F},
      {kFormatX8R8G8B8, 0x00000000, 0xFFFFFFFF, 0x007F7F7F},
      {kFormatR5G6B5, 0xFFFF, 0x00000000, 0x7BEF},
      // A 5-5-5 surface halves each of its own channels: no bit leaks into the next one.
      {kFormatR5G5B5, 0x7FFF, 0x00000000, 0x3DEF},
      {kFormatR5G5B5, 0x0000, 0xFFFFFFFF, 0x3DEF},
  };
  for (const Case& c : cases) {
    CMipImage image(4, 3, CPixelFormat(c.format));
    image.Lock(0);
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 4; ++x) {
        if (image.BytesPerPixel() == 4)
          reinterpret_cast<uint32_t*>(image.Row(y))[x] = c.pixel;
        else
          reinterpret_cast<uint16_t*>(image.Row(y))[x] = static_cast<uint16_t>(c.pixel);
      }
    // The test's own lock is released before ShadeRect is given the image, and taken again
    // afterwards to read the pixels.
    image.Unlock();
    // Left and top inclusive, right and bottom exclusive.
    CCore::ShadeRect(image, CIntRect(1, 1, 3, 3), c.color);
    image.Lock(0);
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 4; ++x) {
        uint32_t got = image.BytesPerPixel() == 4 ? reinterpret_cast<uint32_t*>(image.Row(y))[x]
                                                  : reinterpret_cast<uint16_t*>(image.Row(y))[x];
        // Columns 1 and 2 of rows 1 and 2 are inside, 4 of the 12 pixels. No lower limit is tested
        // because the rectangle's bottom, 3, is also the image height.
        bool inside = x >= 1 && x < 3 && y >= 1;
        EXPECT_EQ(got, inside ? c.expected : c.pixel) << c.format << " " << x << "," << y;
      }
    image.Unlock();
    EXPECT_FALSE(image.IsLocked());
  }
}

TEST(CoreShadeRect, RectangleOutsideTheSurfaceIsClipped) {
  CMipImage image(4, 4, CPixelFormat(kFormatX8R8G8B8));
  image.Lock(0);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(image.Row(y))[x] = 0x00FEFEFE;
  image.Unlock();
  // Clipped to the 4 x 4 image, this leaves columns 0 to 3 of rows 2 and 3. Without clipping, the
  // writes would go outside the pixel memory.
  CCore::ShadeRect(image, CIntRect(-10, 2, 100, 100), 0);
  image.Lock(0);
  // The row just above the rectangle must be untouched, while the last pixel of the image is
  // shaded: each 0xFE halves to 0x7F.
  EXPECT_EQ(reinterpret_cast<uint32_t*>(image.Row(1))[0], 0x00FEFEFEu);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(image.Row(3))[3], 0x007F7F7Fu);
  image.Unlock();
}

}  // namespace
