// Animated sprite items over generated sprite files: the record, layers and keys, frame timing,
// phases, loops and their notifications, handlers, default chaining, cursors and the focus
// protocol, and the states a decor keeps across its scenes.
#include <gtest/gtest.h>

#include "SpriteFixtures.h"
#include "display/InputState.h"
#include "support/LogCapture.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SpwAnimationContent;
using testsupport::LogCapture;

class SpwItemTest : public SpriteTest {
 protected:
  SpwItemTest() {
    files.Add("spr\\abcd.spr", SprFrames(4));
    files.Add("spr\\abce.spr", SprFrames(6));
    files.Add("spr\\one.spr", SprFrames(1));
  }
  // The mouse state is global, so it is put back here, along with the core's drag cursor and
  // interface pointers, to keep one test from steering the next.
  ~SpwItemTest() override {
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
    core->SetGameDragCursor(false);
    core->SetInterfaces(nullptr, nullptr);
  }
  // The sprite "Spr" of abcd.spr with those animations, the first one current.
  CSpwItem* One(std::vector<SpwAnimationContent> animations, bool scripted = true,
                const std::string& extra = "", bool interactive = false, int32_t behaviour = 0) {
    // The name is copied before the vector is moved into the item below, since a moved-from vector
    // could no longer supply it. An empty list gives an item without a default animation.
    const std::string first = animations.empty() ? "" : animations[0].name;
    CScene* scene = Enter(
        {SpriteItem("Spr", "spr\\abcd.spr", std::move(animations), first, interactive, behaviour)},
        scripted, extra);
    return Sprite(scene, "Spr");
  }
};

TEST_F(SpwItemTest, FirstFrameShowsForTwoPeriodsAndOneFrameSpritesNeverStep) {
  // 1000 / 15 is 66.67, truncated to 66 milliseconds.
  EXPECT_EQ(CSpwItem::FramePeriod(), 66);
  CSpwItem* sprite = One({LoopAnim("A", 0, 3)});
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->GetLayer(), 1);
  EXPECT_EQ(sprite->GetFrameCount(), 4);
  EXPECT_EQ(sprite->GetFramePeriod(), 66);
  // The first step after the start keeps frame 0, so times 0 and 66 both show it. From then on
  // each period advances one frame, and the loop wraps from 3 to 0 at 330.
  const int32_t expected[] = {0, 0, 1, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    At(s_scene, i * 66);
    EXPECT_EQ(sprite->GetCurAnimFrame(), expected[i]) << "update " << i;
  }
  // A slow frame makes several steps at once.
  At(s_scene, 5 * 66 + 3 * 66);
  EXPECT_EQ(sprite->GetCurAnimFrame(), 3);

  ItemContent still = SpriteItem("Still", "spr\\one.spr", {LoopAnim("A", 0, 0)}, "A");
  CSpwItem* one = Sprite(Enter({still}), "Still");
  ASSERT_TRUE(one);
  // A period of 0 marks a sprite that does not step, so even gaps of a full second leave it on its
  // frame.
  EXPECT_EQ(one->GetFramePeriod(), 0);
  for (int i = 0; i < 5; ++i) At(s_scene, i * 1000);
  EXPECT_EQ(one->GetCurAnimFrame(), 0);
}

TEST_F(SpwItemTest, LoopOfCountThreeNotifiesAfterTwoPassesAndStops) {
  // The count of 3 yields two loop notifications before the sprite stops.
  SpwAnimationContent a = LoopAnim("A", 0, 1, 3);
  a.notifyLoop = true;
  CSpwItem* sprite = One({a});
  ASSERT_TRUE(sprite);
  int loops = 0;
  // The sprite has no current animation once it stops, so the loop ends there. Count covers the
  // events of the latest update, which is why the results are added up.
  for (int i = 0; i < 12 && sprite->GetCurAnim(); ++i) {
    At(s_scene, i * 66);
    loops += Count("lua anim Spr A 010");
  }
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(sprite->GetCurAnim(), nullptr);
  // -1 is the frame index reported when no animation is current.
  EXPECT_EQ(sprite->GetCurAnimFrame(), -1);
}

TEST_F(SpwItemTest, StartAndEndPhasesWithNotifyEndNotifyAtTheEndOfEach) {
  // The start phase covers frames 0 and 1, the end phase 2 and 3. The last digit of the event is
  // set at the end of both, so a handler cannot tell the phases apart by the digits. No animation
  // is idle here, so nothing follows the end phase.
  SpwAnimationContent a = PhasedAnim("A", 0, 1, 2, 3);
  a.notifyEnd = true;
  CSpwItem* sprite = One({a});
  ASSERT_TRUE(sprite);
  std::vector<int> at;
  for (int i = 0; i < 10; ++i) {
    At(s_scene, i * 66);
    if (Count("lua anim Spr A 001")) at.push_back(i);
  }
  // Updates 1 and 2 show frames 0 and 1; the third step passes the start phase, the fifth
  // passes the end phase, and the sprite stops.
  EXPECT_EQ(at, (std::vector<int>{3, 5}));
  EXPECT_EQ(sprite->GetCurAnim(), nullptr);
}

TEST_F(SpwItemTest, HandlerPlayingAnotherAnimationSkipsThePhaseHandlingOfTheOld) {
  SpwAnimationContent a = PhasedAnim("A", 0, 0, 3, 3);
  a.notifyStart = true;
  // The script runs in the middle of A's step and replaces the current animation. The stepping
  // code must notice this when the handler returns, or it would go on to move A to its end phase
  // at frame 3.
  CSpwItem* sprite = One({a, LoopAnim("B", 1, 2)}, true, "if x == 1 then PLAY(s, 'B') end");
  ASSERT_TRUE(sprite);
  At(s_scene, 0);
  At(s_scene, 66);
  At(s_scene, 132);  // the start phase ends: the handler plays B
  EXPECT_TRUE(Has("lua anim Spr A 100"));
  EXPECT_EQ(sprite->GetCurAnimName(), "B");
  EXPECT_EQ(sprite->FindAnim("A")->phase, kPhaseStart);  // never moved to its end phase
  EXPECT_EQ(sprite->GetCurAnim()->frame, 1);             // B's first step kept its first frame
  // B's initial hold was used up in the update that started it, so one period later it already
  // shows frame 2, and the next one wraps to 1.
  At(s_scene, 198);
  EXPECT_EQ(sprite->GetCurAnim()->frame, 2);
  At(s_scene, 264);
  EXPECT_EQ(sprite->GetCurAnim()->frame, 1);
}

TEST_F(SpwItemTest, DefaultChainingPlaysTheIdleAnimationFirstInByteOrder) {
  SpwAnimationContent z = PhasedAnim("Z", 0, 0), small = LoopAnim("b", 2, 3),
                      capital = LoopAnim("B", 1, 1);
  // 'B' is 0x42 and 'b' is 0x62, so \"B\" sorts first although it comes later in the file. Sorting
  // without regard to case, or taking file order, could pick \"b\" instead.
  small.idle = capital.idle = true;
  CSpwItem* sprite = One({z, small, capital});
  ASSERT_TRUE(sprite);
  // Z has a single frame: it is held at 0 and 66, and the step at 132 ends the phase and starts
  // the idle animation.
  for (int i = 0; i < 3; ++i) At(s_scene, i * 66);
  EXPECT_EQ(sprite->GetCurAnimName(), "B");
  EXPECT_EQ(sprite->GetCurAnim()->frame, 1);
}

TEST_F(SpwItemTest, FramesPerSecondOfZeroOrBelowAreRefused) {
  LogCapture log;
  // The period is 1000 divided by this rate, so zero would divide by zero and a negative rate
  // would give a negative period. A refused rate leaves the previous one in force.
  for (int8_t fps : {int8_t(0), int8_t(-1), int8_t(-128)}) {
    EXPECT_FALSE(CSpwItem::SetFPS(fps)) << int(fps);
    EXPECT_EQ(CSpwItem::GetFPS(), 15);
    EXPECT_EQ(CSpwItem::FramePeriod(), 66);
  }
  EXPECT_TRUE(log.Contains("SetFPS"));
  EXPECT_TRUE(CSpwItem::SetFPS(30));
  EXPECT_EQ(CSpwItem::FramePeriod(), 33);
}

TEST_F(SpwItemTest, LayerFollowsTheExtensionInAnyCase) {
  authoring::SpwFixture spw;
  // The second frame has no picture on its faces but still counts, so both kinds of file report
  // two frames.
  spw.frames.resize(2);
  spw.frames[0].faces[0] = {10, 10, SolidPicture(4, 4, 0xFFFFFFFFu)};
  const std::string spwBytes = authoring::BuildSpw(spw), sprBytes = SprFrames(2);
  // Only the last extension of the file name decides. A name without one goes to layer 1, and
  // \".spw\" on a folder has no effect.
  const struct {
    const char* file;
    int32_t layer;
  } cases[] = {{"spr\\a1.SPW", 0}, {"spr\\a2.spw", 0}, {"spr\\a3.sPw", 0},
               {"spr\\a4.spr", 1}, {"spr\\a5", 1},     {"spr.spw\\a6", 1}};
  for (const auto& c : cases) {
    // The bytes have to match the layer, because the extension also settles which format the file
    // is read as.
    files.Add(c.file, c.layer == 0 ? spwBytes : sprBytes);
    CScene* scene = Enter({SpriteItem("X", c.file, {LoopAnim("A", 0, 1)}, "A")}, false);
    CSpwItem* sprite = Sprite(scene, "X");
    ASSERT_TRUE(sprite) << c.file;
    EXPECT_EQ(sprite->GetLayer(), c.layer) << c.file;
    EXPECT_EQ(sprite->GetFrameCount(), 2);
  }
}

// The key is the first, second and fourth letters of the base name: \"cdef\" gives \"cdf\". A
// three-letter name has no fourth letter and yields two. Folders and the extension are dropped
// first, even when a folder contains a dot.
TEST_F(SpwItemTest, KeysOfShortBaseNamesTakeOnlyWhatTheNameHas) {
  const struct {
    const char* file;
    const char* key;
  } cases[] = {{"spr\\abcd.spw", "abd"}, {"abcdef", "abd"}, {"spr\\abc.spw", "ab"},
               {"x.spr", "x"},           {"", ""},          {"a.b\\cdef.spw", "cdf"},
               {"spr\\.spw", ""}};
  for (const auto& c : cases) EXPECT_EQ(CSpwItem::KeyOf(c.file), c.key) << c.file;
}

TEST_F(SpwItemTest, RecordCountsPastTheFileAreRefusedAndTheItemSkipped) {
  authoring::SpwContent c;
  c.name = "Spr";
  c.spriteFile = "spr\\abcd.spr";
  SpwAnimationContent a = LoopAnim("A", 0, 1);
  a.sounds.names = {"a.wav"};
  a.tics = {{"d_T", 10, 0}};
  c.animations = {a};
  c.defaultAnimation = "A";
  const ItemContent whole = ItemContent::Spw(c);
  // Offsets of the counts: animations after the two names; sound names and candidates at
  // their place in the animation.
  const size_t animations = 4 + 3 + 4 + 12;
  // The 9 is the animation count itself, 4 bytes, plus the length and the single letter of the
  // name \"A\". The offset moves if the fixture's names or the fields before the sounds change.
  const size_t sounds = animations + 9 + 5 + 4 + 28 + 3 + 24;
  // Skips the sound count, the length of the one name and the 5 characters of \"a.wav\".
  const size_t tics = sounds + 4 + 4 + 5;
  for (size_t at : {animations, sounds, tics}) {
    SCOPED_TRACE(at);
    ItemContent damaged = whole;
    // The count is still positive as a signed 32-bit number, so a sign check alone would let it
    // through. It appears in the log as 536870912.
    const int32_t huge = 0x20000000;
    damaged.payload.replace(at, 4, reinterpret_cast<const char*>(&huge), 4);
    LogCapture log;
    CScene* scene = Enter({damaged}, false);
    // The scene is still entered: a damaged record costs the item, not the scene.
    ASSERT_TRUE(scene);
    EXPECT_EQ(Sprite(scene, "Spr"), nullptr);
    EXPECT_TRUE(log.Contains("invalide (536870912)")) << log.Text();
  }
  // The same record undamaged loads, so the replaced count is what caused the refusals.
  EXPECT_TRUE(Sprite(Enter({whole}, false), "Spr"));
}

TEST_F(SpwItemTest, BehaviourFlagsChooseTheCursorAndAlwaysClaimIt) {
  for (int i = 8; i <= 13; ++i)
    core->Cursor(i, ("spr\\curseur" + std::to_string(i) + ".spr").c_str());
  coretest::FakeInterface ui(core->journal, "ui");
  // Differs from the plain fake interface in reporting an item being dragged, which is the
  // condition the \"dragged\" cases need.
  struct Dragging : coretest::FakeInterface {
    explicit Dragging(Journal& journal) : FakeInterface(journal, "drag"), item(journal, "x") {}
    CItem* GetDragged() override { return &item; }
    coretest::FakeItem item;
  } dragging(core->journal);
  // Each flag chooses its cursor only when it stands alone: 1 | 2 = 3 chooses none. During a drag
  // flag 1 gives 12 instead of 10, unless the game's own drag cursor is on.
  const struct {
    int32_t flags;
    bool dragged, gameDragCursor;
    int cursor;  // -1: none chosen
  } cases[] = {{1, false, false, 10}, {2, false, false, 11}, {4, false, false, 12},
               {8, false, false, 13}, {16, false, false, 9}, {3, false, false, -1},
               {0, false, false, -1}, {1, true, false, 12},  {1, true, true, 10},
               {0, true, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.dragged << c.gameDragCursor);
    CSpwItem* sprite = One({LoopAnim("A", 0, 1)}, false, "", true, c.flags);
    ASSERT_TRUE(sprite);
    core->SetInterfaces(c.dragged ? static_cast<CInterface*>(&dragging) : &ui, nullptr);
    core->SetGameDragCursor(c.gameDragCursor);
    // 8 is not among the cursors the cases expect, so finding it afterwards means the sprite chose
    // none.
    core->SetCursor(8);
    core->UnclaimCursor();
    InputState.mouseX = InputState.mouseY = 103;
    At(s_scene, 0);
    // The claim does not depend on the flags: with 0 or 3 the sprite still claims the cursor and
    // leaves its shape alone.
    EXPECT_TRUE(core->IsCursorClaimed());
    EXPECT_EQ(core->GetCurrentCursor(), c.cursor < 0 ? 8 : c.cursor);
    // Off the sprite's opaque pixels nothing is claimed.
    core->UnclaimCursor();
    InputState.mouseX = 99;
    At(s_scene, 10);
    EXPECT_FALSE(core->IsCursorClaimed());
  }
  // The two fake interfaces are locals and die before the fixture's destructor runs, so the core
  // has to let go of them here.
  core->SetInterfaces(nullptr, nullptr);
}

// Frames of the focus protocol: mouse, button, latch, update, queued events.
class SpwFocusTest : public SpwItemTest {
 protected:
  // The button is written before the latch and the latch comes before the update, so the sprite
  // sees a press as a change from the frame before. The 20 millisecond step is shorter than a
  // frame period, so several of these frames can pass within one animation frame.
  void Frame(int x, bool left = false) {
    InputState.mouseX = x;
    InputState.mouseY = 103;
    InputState.buttons = left ? 1 : 0;
    core->LatchButtons();
    core->UnclaimCursor();
    At(s_scene, m_time += 20);
  }
  int32_t m_time = 0;
};

TEST_F(SpwFocusTest, HoverEntersAfterTheLastFocusLeavesAndLeavingSendsTheLeave) {
  CSpwItem* sprite = One({LoopAnim("A", 0, 1)}, true, "", true, 4);
  ASSERT_TRUE(sprite);
  // The three-letter prefix says what kind of item held the focus: \"ZCN\" sends the leave to a
  // zone and \"SPW\" to a sprite, and the rest is the item's name.
  core->SetLastFocusName("ZCNPorte");
  Frame(103);
  // The old holder must hear the leave before the sprite hears the enter, or a script would see
  // two items under the mouse at once.
  ExpectInOrder({"lua zone Porte 00", "lua sprite Spr 10", "lua action Spr SetCursor 12"});
  EXPECT_EQ(core->LastFocusName(), "SPWSpr");
  Frame(104);
  // Moving within the sprite is not a new enter, because it already holds the last focus.
  EXPECT_FALSE(Has("lua sprite Spr 10"));
  Frame(50);
  EXPECT_TRUE(Has("lua sprite Spr 00"));
  EXPECT_EQ(core->LastFocusName(), "");
  // A focus already taken this frame keeps it: the sprite only claims the cursor.
  core->SetFocusName("ZCNOther");
  InputState.mouseX = 103;
  // Updated directly and not through Frame, so the name set above is still this frame's focus when
  // the sprite looks at it.
  sprite->Update(m_time += 20);
  EXPECT_EQ(core->FocusName(), "ZCNOther");
}

TEST_F(SpwFocusTest, ClicksNotifyAndAreUsedUpOnlyWithBehaviourFlags) {
  for (int32_t flags : {1, 0}) {
    SCOPED_TRACE(flags);
    CSpwItem* sprite = One({LoopAnim("A", 0, 1)}, true, "", true, flags);
    ASSERT_TRUE(sprite);
    // A frame with the button up comes first, so the next one is a fresh press.
    Frame(103);
    Frame(103, true);
    EXPECT_EQ(Has("lua sprite Spr 11"), flags != 0);
    // With flags the sprite consumes the press and the button reads as up for whoever asks later.
    // Without flags the press stays available.
    EXPECT_EQ(core->ButtonDown(0), flags == 0);
    Frame(103, true);  // held on: no second click
    EXPECT_FALSE(Has("lua sprite Spr 11"));
    // Releases the button, so the second round starts from the same state as the first.
    Frame(103);
  }
}

TEST_F(SpwFocusTest, MouseSwitchedOffSendsTheLeaveOnce) {
  CSpwItem* sprite = One({LoopAnim("A", 0, 1)}, true, "", true, 1);
  ASSERT_TRUE(sprite);
  Frame(103);
  EXPECT_EQ(core->LastFocusName(), "SPWSpr");
  CSpwItem::SetMouseEnabled(false);
  Frame(103);
  // The mouse is still over the sprite, yet it gets its leave. The last focus name is emptied too,
  // so the following frame has nobody left to notify.
  EXPECT_EQ(Count("lua sprite Spr 00"), 1);
  Frame(103);
  EXPECT_EQ(Count("lua sprite Spr 00"), 0);
  EXPECT_EQ(core->LastFocusName(), "");
}

TEST_F(SpwItemTest, DecorKeepsAnimationStatesAcrossItsScenes) {
  // Walk covers frames 1 to 4, so its first frame is not 0. That separates the file's frame number
  // from the position within the animation.
  ItemContent item =
      SpriteItem("Spr", "spr\\abce.spr", {LoopAnim("A", 0, 0), LoopAnim("Walk", 1, 4)}, "A");
  authoring::SceneContent first, second;
  first.kind = second.kind = 2;
  first.name = "S1";
  second.name = "S2";
  first.items = second.items = {TestItem("Back", kItemFixedView), item};
  CScene* scene = EnterLevel(LevelOf({first, second}), "S1");
  ASSERT_TRUE(scene);
  CSpwItem* sprite = Sprite(scene, "Spr");
  ASSERT_TRUE(sprite && sprite->PlayAnim("Walk", 3, true));
  ASSERT_TRUE(m_level->SetCurScene("S2"));
  // The other scene has its own item, so the sprite is looked up again after each change. What
  // carries over is the state kept by the decor.
  CSpwItem* again = Sprite(m_level->GetCurScenePtr(), "Spr");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetCurAnimName(), "Walk");
  // GetCurAnimFrame counts from the animation's first frame: frame 3 in a range that starts at 1
  // reads as 2.
  EXPECT_EQ(again->GetCurAnimFrame(), 2);
  // Hidden, it saves its state and stops; the state and the hidden flag cross the scene change.
  again->PlayAnim("Walk", 4, true);
  again->SetVisible(false);
  EXPECT_EQ(again->GetCurAnim(), nullptr);
  ASSERT_TRUE(m_level->SetCurScene("S1"));
  CSpwItem* back = Sprite(m_level->GetCurScenePtr(), "Spr");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->IsVisible());
  // The state saved on hiding is already back in the hidden sprite: frame 4 counted from 1 is 3.
  EXPECT_EQ(back->GetCurAnimFrame(), 3);
  back->SetVisible(true);
  EXPECT_EQ(back->GetCurAnimName(), "Walk");
  // Without a state, shown means the first idle animation in name order.
  m_level->GetCurDecorPtr()->SpriteStates().clear();
  back->SetAnimPhase("Walk", 0);
  back->SetVisible(true);
  EXPECT_EQ(back->GetCurAnimName(), "Walk");
  EXPECT_EQ(back->GetCurAnim()->phase, kPhaseNone);
}

TEST_F(SpwItemTest, SoundSetsRegisterWithTheSceneAndFollowTheSprite) {
  SpwAnimationContent a = LoopAnim("A", 0, 3), b = LoopAnim("B", 0, 3);
  a.sounds.names = {"snd\\a.wav"};
  b.sounds.names = {"snd\\b.wav"};
  CSpwItem* sprite = One({a, b});
  ASSERT_TRUE(sprite);
  // Both sets are registered on entering the scene, although B has not been played yet.
  EXPECT_EQ(s_scene->SceneSoundNames().count("snd\\a.wav"), 1u);
  EXPECT_EQ(s_scene->SceneSoundNames().count("snd\\b.wav"), 1u);
  At(s_scene, 0);
  EXPECT_TRUE(Has("play3d snd\\a.wav -1 1 @0,0,0 [100-1000]"));
  const CSpwSoundSet* set = sprite->FindAnim("A")->soundSet;
  EXPECT_EQ(set->GetLastTime(), CSpwSoundSet::kTriggered);
  // The sound manager's PlaySound3DEntity finds the set's record through the sprite's key.
  EXPECT_EQ(FindSpriteSoundParams(*s_scene, sprite->GetKey().c_str(), "A"), &set->GetParams());
  EXPECT_EQ(FindSpriteSoundParams(*s_scene, sprite->GetKey().c_str(), "C"), nullptr);
  // Arming the old set again lets its sound trigger the next time A plays.
  sprite->PlayAnim("B", -1, true);  // the old animation's sounds stop and its set is armed
  EXPECT_EQ(set->GetLastTime(), CSpwSoundSet::kArmed);
}

}  // namespace

// Idle animations between the sprites "ab_s" (the source) and "ab_t" of one group.
class TicTest : public SpwItemTest {
 protected:
  TicTest() {
    // The keys are \"abs\" and \"abt\". The shared \"ab\" makes them a group, and the last letter
    // is what a candidate uses to name its sprite.
    files.Add("spr\\ab_s.spr", SprFrames(4));
    files.Add("spr\\ab_t.spr", SprFrames(4));
  }
  // The source loops "Idle" over 0..3 with those candidates; the target loops "Idle" too.
  CScene* Pair(std::vector<authoring::SpwTicContent> candidates) {
    SpwAnimationContent idle = LoopAnim("Idle", 0, 3);
    idle.tics = std::move(candidates);
    // Yawn and Wave have a start phase and no loop, so they end by themselves and the return to
    // Idle can be observed. The candidates belong to the source's Idle alone.
    return Enter({SpriteItem("Src", "spr\\ab_s.spr", {idle, PhasedAnim("Yawn", 2, 3)}, "Idle"),
                  SpriteItem("Tgt", "spr\\ab_t.spr",
                             {LoopAnim("Idle", 0, 1), PhasedAnim("Wave", 2, 3)}, "Idle")});
  }
  // Steps frame by frame until the sprite plays that animation; false after 30 frames.
  bool Until(CSpwItem* sprite, const std::string& animation) {
    // Time goes on from the previous call, so two calls in a row follow one continuous run. Thirty
    // steps of 66 make 1980 milliseconds at most.
    for (int i = 0; i < 30; ++i) {
      At(s_scene, m_time += 66);
      if (sprite->GetCurAnimName() == animation) return true;
    }
    return false;
  }
  int32_t m_time = 0;
};

TEST_F(TicTest, IdleAnimationOnAnotherSpriteReturnsItToTheSourcesAnimation) {
  // \"t\" selects the sprite with key \"abt\" and \"Wave\" is the animation to play on it.
  CScene* scene = Pair({{"t_Wave", 100, 0}});
  ASSERT_TRUE(scene);
  CSpwItem *source = Sprite(scene, "Src"), *target = Sprite(scene, "Tgt");
  ASSERT_TRUE(Until(target, "Wave"));
  EXPECT_TRUE(Has("lua action abt Wave StartTic 0"));
  EXPECT_EQ(source->GetCurAnimName(), "Idle");
  EXPECT_LE(source->GetCurAnim()->frame, 3);  // the source goes on looping
  ASSERT_EQ(CTicManager::Instance().Entries().count("abtWave"), 1u);
  // The entry is filed under the target's key followed by the animation. It remembers what the
  // source was playing, and the target is sent back to that name, so it needs an animation called
  // the same.
  EXPECT_EQ(CTicManager::Instance().Entries().at("abtWave").returnAnimation, "Idle");
  ASSERT_TRUE(Until(target, "Idle"));
  // The entry is gone once the target has returned, so it cannot send the sprite back a second
  // time.
  EXPECT_TRUE(CTicManager::Instance().Entries().empty());
  EXPECT_EQ(source->GetCurAnimName(), "Idle");
}

TEST_F(TicTest, IdleAnimationOnTheSourceItselfReturnsToItsLoop) {
  CScene* scene = Pair({{"s_Yawn", 100, 0}});
  ASSERT_TRUE(scene);
  CSpwItem* source = Sprite(scene, "Src");
  ASSERT_TRUE(Until(source, "Yawn"));
  EXPECT_TRUE(Has("lua action abs Yawn StartTic 0"));
  EXPECT_EQ(Sprite(scene, "Tgt")->GetCurAnimName(), "Idle");
  ASSERT_TRUE(Until(source, "Idle"));
  EXPECT_TRUE(CTicManager::Instance().Entries().empty());
  // -1 means the candidate has not been rolled yet. After a roll it holds a time.
  EXPECT_NE(source->GetTicCandidates()->at(0).lastTime, -1);
}

TEST_F(TicTest, CandidatesNamingNoSpriteOrTooShortNeverPlayAndRollAgain) {
  // In turn: no sprite has the key \"abx\", the name has no animation part, the animation part is
  // empty, and the target exists but has no such animation.
  CScene* scene = Pair({{"x_Wave", 100, 0}, {"t", 100, 0}, {"t_", 100, 0}, {"t_Nope", 100, 0}});
  ASSERT_TRUE(scene);
  EXPECT_FALSE(Until(Sprite(scene, "Tgt"), "Wave"));
  EXPECT_TRUE(CTicManager::Instance().Entries().empty());
  EXPECT_FALSE(Has("lua action abt Wave StartTic 0"));
  // A candidate that cannot play is still stamped when it is rolled, so it waits for its next turn
  // like the others.
  for (const TicCandidate& c : *Sprite(scene, "Src")->GetTicCandidates())
    EXPECT_NE(c.lastTime, -1) << c.name;
}

TEST_F(TicTest, EntriesGoWithTheRecordsOfTheirCandidates) {
  CScene* scene = Pair({{"t_Wave", 100, 0}});
  ASSERT_TRUE(scene && Until(Sprite(scene, "Tgt"), "Wave"));
  ASSERT_EQ(CTicManager::Instance().Entries().size(), 1u);
  // An entry depends on the candidate record it came from, so it must not outlive the level that
  // holds the sprites. The entry is still pending here, as Wave has not finished.
  core->DestroyLevels();
  // The level was just destroyed, so the fixture's pointer to it is cleared before anything can
  // use it.
  m_level = nullptr;
  EXPECT_TRUE(CTicManager::Instance().Entries().empty());
}
