// Sound manager: names, repetitions and their notifications, fades (over 0 ms too), category
// volumes, the first update, the listener, and handlers that change the sounds meanwhile.
#include "platform/DebugLog.h"
#include "render3d/Frame.h"
#include "sound/SoundEngineFixture.h"
#include "support/LogCapture.h"

namespace {

using soundtest::SoundEngineTest;
using soundtest::ToneWav;
using namespace Vorngen;

// Adds two tones to the engine fixture, one short enough to end within a single mixing step and
// one long enough to be still playing when a test changes it.
class SoundManagerExTest : public SoundEngineTest {
 protected:
  void SetUp() override {
    // The base class has to run first, as it prepares the engine objects the tests and the lines
    // below rely on.
    SoundEngineTest::SetUp();
    files.Add("snd\\tone.wav", ToneWav(2205));  // 100 ms
    // 22050 frames at 22050 Hz last one second, ten times the short tone.
    files.Add("snd\\long.wav", ToneWav(22050));
  }
  // The final true loads the samples at creation, so a test can play the sound without meeting a
  // load error at that point.
  bool Make(const char* name, const char* file = "snd\\tone.wav", bool autoDelete = false,
            int category = kSoundSfx) {
    return sounds->CreateSound(name, file, category, autoDelete, true);
  }
};

TEST_F(SoundManagerExTest, NamesAreExactAndUnknownOnesFailWithTheirMessages) {
  ASSERT_TRUE(Make("Music"));
  // The same spelling is taken, while the lower-case name just below makes a second, separate
  // sound.
  EXPECT_FALSE(Make("Music"));  // silently refused
  EXPECT_TRUE(Make("music"));
  EXPECT_EQ(sounds->GetSoundCount(), 2u);
  EXPECT_TRUE(sounds->HasSound("Music"));
  EXPECT_FALSE(sounds->HasSound(nullptr));
  testsupport::LogCapture log;
  // Neither of the two stored spellings matches, so the lookup fails and names the text it was
  // asked for. A null name is caught earlier, with a message of its own.
  EXPECT_FALSE(sounds->PlaySound("MUSIC", 1, 0));
  EXPECT_TRUE(
      log.Contains("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <MUSIC> !\n"));
  EXPECT_FALSE(sounds->PlaySound(nullptr, 1, 0));
  EXPECT_TRUE(log.Contains("Erreur( CSoundManagerEx \\ PlaySound ) : Argument invalide !\n"));
  EXPECT_FALSE(sounds->CreateSound(nullptr, "x.wav", 0, false, false));
  EXPECT_TRUE(log.Contains("Erreur( CSoundManagerEx \\ CreateSound ) : Argument invalide !\n"));
  EXPECT_FALSE(sounds->CreateStream("s", "", 0, false));
  EXPECT_TRUE(log.Contains("Erreur( CSoundManagerEx \\ CreateStream ) : Argument invalide !\n"));
  EXPECT_FALSE(sounds->DestroySound(""));
  EXPECT_TRUE(
      log.Contains("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n"));
  // For an unknown sound the volume getter gives -1, which no volume can be, but the panning
  // getter gives 0, which is also a valid centre. Callers who need to tell them apart must ask
  // HasSound.
  EXPECT_EQ(sounds->GetSoundVolume("none"), -1);
  EXPECT_EQ(sounds->GetSoundPanning("none"), 0);
  EXPECT_FALSE(sounds->DestroySound("none"));
  EXPECT_TRUE(sounds->DestroySound("music"));
  EXPECT_FALSE(sounds->HasSound("music"));
}

TEST_F(SoundManagerExTest, CountThreeLoopsTwiceAndEndsOnceEndlessLoopsAtEveryEnd) {
  // Each note reads as the name, 1 for a repetition, 1 for the end, and the category. The sound
  // effects here have category 0, while voices show 1 and ambient sounds 2 in the tests below.
  RecordNotifications();
  ASSERT_TRUE(Make("three"));
  ASSERT_TRUE(Make("endless"));
  ASSERT_TRUE(sounds->PlaySound("three", 3, 0));
  ASSERT_TRUE(sounds->PlaySound("endless", -1, 1));  // the loop flag: the library loops it
  sounds->Update(now);
  // Each step is longer than the 100 ms tone, so each update finds at most one end. A count of
  // three gives a repetition in the first step and in the second, the end in the third, and
  // nothing in the last two.
  for (int i = 0; i < 5; ++i) MixAndUpdate(150);
  EXPECT_EQ(notes, (std::vector<std::string>{"three 1 0 0", "three 1 0 0", "three 0 1 0"}));
  EXPECT_TRUE(sounds->IsSndPlaying("endless"));
  EXPECT_FALSE(sounds->IsSndPlaying("three"));

  notes.clear();
  // Without the loop flag the buffer runs out each time and the manager starts it again, so three
  // steps give three notes. With the flag, the library looped it and the script heard nothing.
  ASSERT_TRUE(sounds->PlaySound("endless", -1, 0));  // repeated by the manager
  for (int i = 0; i < 3; ++i) MixAndUpdate(150);
  EXPECT_EQ(notes, (std::vector<std::string>(3, "endless 1 0 0")));
}

// While the program is inactive no update runs: what the manager repeats itself waits paused
// for the focus, what the library loops or plays once goes on, and a sound the game paused stays
// paused.
TEST_F(SoundManagerExTest, TheSoundsTheManagerRepeatsWaitForTheFocus) {
  files.Add("mus\\theme.wav", ToneWav(3 * 22050));  // a stream longer than its ring
  ASSERT_TRUE(sounds->CreateStream("music", "mus\\theme.wav", kSoundAmbient, false));
  ASSERT_TRUE(Make("twice", "snd\\long.wav"));
  ASSERT_TRUE(Make("looped", "snd\\long.wav"));
  ASSERT_TRUE(Make("once", "snd\\long.wav"));
  ASSERT_TRUE(Make("paused", "snd\\long.wav"));
  // The five sounds cover the cases: a stream and a sound with repetitions left, which need
  // updates to go on, a library loop, a single play, and one paused by the game.
  ASSERT_TRUE(sounds->PlaySound("music", -1, 0));
  ASSERT_TRUE(sounds->PlaySound("twice", 2, 0));
  ASSERT_TRUE(sounds->PlaySound("looped", -1, 1));
  ASSERT_TRUE(sounds->PlaySound("once", 1, 0));
  ASSERT_TRUE(sounds->PlaySound("paused", -1, 0));
  ASSERT_TRUE(sounds->PauseSound("paused"));
  sounds->Update(now);
  MixAndUpdate(100);

  // Losing the focus pauses the sounds that would need an update to continue. The one-shot has no
  // repetition left and the loop needs no help, so both are left running.
  sounds->OnAppActivate(false);
  for (const char* name : {"music", "twice", "paused"})
    EXPECT_TRUE(sounds->GetNameSnd(name)->IsPaused()) << name;
  for (const char* name : {"looped", "once"})
    EXPECT_FALSE(sounds->GetNameSnd(name)->IsPaused()) << name;
  // Mix advances the buffers without calling Update, as happens while the program is inactive.
  // Four seconds are more than enough for the one-second single play to end.
  for (int i = 0; i < 40; ++i) Mix(100);  // 4 s without an update
  EXPECT_TRUE(sounds->GetNameSnd("looped")->IsLibraryPlaying());
  EXPECT_FALSE(sounds->GetNameSnd("once")->IsLibraryPlaying());

  sounds->OnAppActivate(true);
  for (const char* name : {"music", "twice"}) {
    EXPECT_FALSE(sounds->GetNameSnd(name)->IsPaused()) << name;
    EXPECT_TRUE(sounds->GetNameSnd(name)->IsLibraryPlaying()) << name;
  }
  // The manager must tell its own pauses from the game's, or coming back would start a sound the
  // game had silenced.
  EXPECT_TRUE(sounds->GetNameSnd("paused")->IsPaused());
  // Two plays leave one repetition after the start, and none was used up during the four seconds
  // away.
  EXPECT_EQ(sounds->GetNameSnd("twice")->GetRepetitions(), 1);
}

TEST_F(SoundManagerExTest, AnEndedAutoDeleteSoundGoesAndStopNotifies) {
  RecordNotifications();
  ASSERT_TRUE(Make("once", "snd\\tone.wav", true, kSoundAmbient));
  ASSERT_TRUE(sounds->PlaySound("once", 1, 0));
  // The update that finds the end sends the notification first and then removes the sound, so the
  // script still receives its name.
  MixAndUpdate(150);
  EXPECT_EQ(notes, (std::vector<std::string>{"once 0 1 2"}));
  EXPECT_FALSE(sounds->HasSound("once"));

  ASSERT_TRUE(Make("kept"));
  ASSERT_TRUE(Make("gone", "snd\\long.wav", true));
  ASSERT_TRUE(sounds->PlaySound("gone", 1, 0));
  notes.clear();
  // This sound was not played at all, and stopping it still succeeds and notifies. Being made
  // without auto-delete, it also survives the stop.
  EXPECT_TRUE(sounds->StopSound("kept"));
  EXPECT_TRUE(sounds->StopSound("gone"));
  EXPECT_EQ(notes, (std::vector<std::string>{"kept 0 1 0", "gone 0 1 0"}));
  EXPECT_TRUE(sounds->HasSound("kept"));
  EXPECT_FALSE(sounds->HasSound("gone"));
}

TEST_F(SoundManagerExTest, TheFirstUpdateAdvancesNoFadeAndMovesNoListener) {
  ASSERT_TRUE(Make("long", "snd\\long.wav"));
  ASSERT_TRUE(sounds->FadeInSound("long", 1000, 0, 100, 1));
  const DS3DLISTENER before = SoundLibrary().GetListener().params;
  // There is no earlier time to measure from. Counted from zero, 5000 ms would finish the 1000 ms
  // fade in one step, so the first update has to record the time and leave the volume at 0.
  sounds->Update(5000);
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 0.0f);
  EXPECT_EQ(SoundLibrary().GetListener().params.vPosition.x, before.vPosition.x);
  sounds->Update(5500);
  // 500 of 1000 ms have passed since the first update: half the way from 0 to 100.
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 50.0f);
  sounds->Update(6000);
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 100.0f);
  EXPECT_TRUE(sounds->GetFades().empty());
  // A finished fade up leaves the list but lets the sound play on.
  EXPECT_TRUE(sounds->IsSndPlaying("long"));
}

TEST_F(SoundManagerExTest, FadesOverNoTimeCompleteAtTheNextUpdate) {
  RecordNotifications();
  ASSERT_TRUE(Make("down", "snd\\long.wav"));
  ASSERT_TRUE(Make("up", "snd\\long.wav"));
  ASSERT_TRUE(sounds->PlaySound("down", 1, 0));
  // Uses up the first update, which advances no fade, so that the later one can complete both.
  sounds->Update(now);
  ASSERT_TRUE(sounds->FadeOutSound("down", 0, 60, 60));
  ASSERT_TRUE(sounds->FadeInSound("up", 0, 0, 80, 1));
  // Going from 60 to 60 in 0 ms would divide zero by zero. The rate must stay a number, or each
  // volume computed from it would be lost.
  for (const SoundFade& fade : sounds->GetFades()) EXPECT_FALSE(std::isnan(fade.rate));
  notes.clear();
  sounds->Update(now);  // the same time: no time passed, the fades still complete
  EXPECT_FALSE(sounds->IsSndPlaying("down"));  // 60 to 60 counts as a fade down
  // The sound stops but keeps the volume the fade ended at.
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("down")->GetVolume(), 60.0f);
  EXPECT_TRUE(sounds->IsSndPlaying("up"));
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("up")->GetVolume(), 80.0f);
  EXPECT_TRUE(sounds->GetFades().empty());
  MixAndUpdate(10);
  EXPECT_TRUE(notes.empty());  // a completed fade down stops silently
}

TEST_F(SoundManagerExTest, FadesWaitWhilePausedAndPlayingRestoresAFadeDownsStart) {
  ASSERT_TRUE(Make("long", "snd\\long.wav"));
  ASSERT_TRUE(sounds->PlaySound("long", 1, 0));
  // Takes the role of the first update and makes 0 the time the fades are measured from.
  sounds->Update(0);
  ASSERT_TRUE(sounds->FadeOutSound("long", 1000, 80, 0));
  ASSERT_TRUE(sounds->PauseSound("long"));
  // These 500 ms pass while the sound is paused and must not count, so the volume holds at 80.
  sounds->Update(500);
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 80.0f);
  ASSERT_TRUE(sounds->ResumeSound("long"));
  // Only the 250 ms since the last update count: 80 - 80 * 250 / 1000 = 60.
  sounds->Update(750);
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 60.0f);
  // Playing again cancels the fade. A fade down gives back its starting volume, or the sound would
  // begin half faded.
  ASSERT_TRUE(sounds->PlaySound("long", 1, 0));
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 80.0f);
  EXPECT_TRUE(sounds->GetFades().empty());

  ASSERT_TRUE(sounds->FadeInSound("long", 1000, 20, 100, 1));
  // 500 ms of the 1000 ms way from 20 to 100 give 20 + 40 = 60.
  sounds->Update(1250);
  ASSERT_TRUE(sounds->PlaySound("long", 1, 0));  // a fade up keeps where it got to
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("long")->GetVolume(), 60.0f);
  testsupport::LogCapture log;
  // A fade up must not start above its end, nor a fade down below it.
  EXPECT_FALSE(sounds->FadeInSound("long", 100, 50, 40, 1));
  EXPECT_TRUE(log.Contains("Le volume initial doit être inférieur au volume final !"));
  EXPECT_FALSE(sounds->FadeOutSound("long", 100, 40, 50));
  EXPECT_TRUE(log.Contains(
      "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être supérieur"));
}

TEST_F(SoundManagerExTest, HandlersThatDestroyAndMakeSoundsDuringTheWalksAreSafe) {
  // Two functions the notification script can call, so a handler can change the list of sounds
  // while the manager is walking through it.
  RegisterCall("DESTROYALL", [this](const char*) { sounds->DestroyAllSounds(); });
  RegisterCall("MAKE", [this](const char* name) { Make(name); });
  RecordNotifications("  if name == 'a' then DESTROYALL() MAKE('z') end\n");
  ASSERT_TRUE(Make("a", "snd\\tone.wav", true));
  ASSERT_TRUE(Make("b", "snd\\tone.wav", true));
  ASSERT_TRUE(Make("c", "snd\\tone.wav", true));
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(sounds->PlaySound(name, 1, 0));
  MixAndUpdate(150);
  // All three have run out by this update, but the handler of the first destroys the others before
  // their turn. They must not be touched or reported afterwards, and the sound made by the handler
  // is the one that remains.
  EXPECT_EQ(notes, (std::vector<std::string>{"a 0 1 0"}));
  EXPECT_EQ(sounds->GetSoundCount(), 1u);
  EXPECT_TRUE(sounds->HasSound("z"));

  // StopAllSounds: the handler of the first stop destroys the others.
  ASSERT_TRUE(Make("a", "snd\\long.wav", true));
  ASSERT_TRUE(Make("b", "snd\\long.wav"));
  notes.clear();
  sounds->SetScriptHandle(sounds->GetScriptHandle());  // DestroyAllSounds forgot it
  sounds->StopAllSounds();
  EXPECT_EQ(notes.front(), "a 0 1 0");
  // The handler destroyed the earlier z as well, so this is the one it made anew during the walk.
  EXPECT_TRUE(sounds->HasSound("z"));
}

TEST_F(SoundManagerExTest, DestroyVoiceSoundsTellsTheScriptOfEach) {
  RecordNotifications();
  ASSERT_TRUE(Make("v1", "snd\\tone.wav", false, kSoundVoice));
  ASSERT_TRUE(Make("fx"));
  ASSERT_TRUE(Make("v2", "snd\\tone.wav", false, kSoundVoice));
  // Neither voice was played, yet each is reported as ended before it goes. The sound effect is of
  // another category and is left alone without a note.
  sounds->DestroyVoiceSounds();
  EXPECT_EQ(notes, (std::vector<std::string>{"v1 0 1 1", "v2 0 1 1"}));
  EXPECT_EQ(sounds->GetSoundCount(), 1u);
}

// A scene with a real camera frame. It hands out a pointer to its own member, so the scene has to
// outlive whatever reads the camera.
class CameraScene : public coretest::FakeScene {
 public:
  using coretest::FakeScene::FakeScene;
  CFrame* GetCameraFrame() override { return &camera; }
  CFrame camera;
};

TEST_F(SoundManagerExTest, TheListenerFollowsTheCurrentSceneCamera) {
  auto* level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
  CameraScene scene(core->journal, "S");
  level->decor.scene = &scene;
  level->GiveDecor();
  core->AddLevel(level);
  // Adding a level does not make it current, so there is no camera to follow yet.
  ASSERT_EQ(core->GetCurScenePtr(), nullptr);
  // The first update moves no listener in any case; the second one is the check that a missing
  // scene leaves it alone.
  sounds->Update(0);
  sounds->Update(10);  // no current scene: the listener stays
  EXPECT_FLOAT_EQ(SoundLibrary().GetListener().params.vPosition.x, 0.0f);
  core->SetCurLevel("L", "D", "S", "");
  // The current scene is looked at after a frame has run, once the requested level, decor and
  // scene have been taken up.
  core->RunFrame();
  ASSERT_EQ(core->GetCurScenePtr(), &scene);
  scene.camera.SetPosition(CFrame::Root(), C3DVector(1, 2, 3));
  scene.camera.SetOrientation(CFrame::Root(),
                              CQuaternion(C3DVector(0, 1, 0), 1.5707963f));  // a quarter turn
  sounds->Update(20);
  const DS3DLISTENER& listener = SoundLibrary().GetListener().params;
  EXPECT_FLOAT_EQ(listener.vPosition.x, 1.0f);
  EXPECT_FLOAT_EQ(listener.vPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(listener.vPosition.z, 3.0f);
  // A quarter turn about the vertical axis carries the front from z onto x and leaves the top on
  // y. The sign depends on the turning direction, which is not under test, so the size alone is
  // compared.
  EXPECT_NEAR(std::fabs(listener.vOrientFront.x), 1.0f, 1e-5);
  EXPECT_NEAR(listener.vOrientFront.z, 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(listener.vOrientTop.y, 1.0f);
}

// Lives outside the test because the finder below returns a pointer to it.
Sound3DParams g_walkParams;

// Knows a single pair of sprite key and animation. The null it returns for others is what makes
// PlaySound3DEntity refuse.
const Sound3DParams* WalkOnly(CScene&, const char* key, const char* animation) {
  return std::string(key) == "ab" && std::string(animation) == "walk" ? &g_walkParams : nullptr;
}

TEST_F(SoundManagerExTest, PlaySound3DEntityPlaysAtTheSpriteAnimationsParameters) {
  ASSERT_TRUE(Make("step", "snd\\long.wav", false, kSoundSfx3d));
  ASSERT_TRUE(SoundLibrary().Init3DParams(&g_walkParams));
  // The parameters must be initialised before a position is put into them. 5 on x is a value the
  // buffer can be recognised by later.
  SoundLibrary().Set3DPosition(&g_walkParams, 5.0f, 0.0f, 0.0f);
  // The finder is shared by the whole program, so the previous one is kept and put back at the end
  // of the test.
  const SpriteSound3DFinder previous = SetSpriteSound3DFinder(&WalkOnly);
  EXPECT_FALSE(sounds->PlaySound3DEntity("step", 1, "ab", "walk"));  // no current scene

  auto* level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
  level->GiveDecor();
  core->AddLevel(level);
  core->SetCurLevel("L", "D", "S", "");
  core->RunFrame();
  ASSERT_NE(core->GetCurScenePtr(), nullptr);
  // The scene is there now, but the finder has no parameters for this animation, and the sound
  // must not start without them.
  EXPECT_FALSE(sounds->PlaySound3DEntity("step", 1, "ab", "run"));
  EXPECT_FALSE(sounds->IsSndPlaying("step"));
  ASSERT_TRUE(sounds->PlaySound3DEntity("step", 1, "ab", "walk"));
  EXPECT_TRUE(sounds->IsSndPlaying("step"));
  SoundInstance* instance =
      SoundLibrary().GetInstance(sounds->GetNameSnd("step")->GetInstanceIndex());
  ASSERT_TRUE(instance && instance->buffer3D);
  D3DVECTOR position{};
  instance->buffer3D->GetPosition(&position);
  // Reading the 3D buffer itself shows that the finder's parameters reached DirectSound and were
  // not merely accepted.
  EXPECT_FLOAT_EQ(position.x, 5.0f);
  EXPECT_EQ(sounds->GetNameSnd("step")->GetRepetitions(), 0);
  SetSpriteSound3DFinder(previous);
}

}  // namespace
