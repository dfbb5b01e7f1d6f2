// Scenes: activation and deactivation, the frame update, the drawing order of panorama and
// sprite scenes, ignored names, views and the panorama camera, and the sprite operations.
#include <gtest/gtest.h>

#include "WorldFixtures.h"
#include "authoring/DbFileWriter.h"
#include "support/LogCapture.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;
using testsupport::LogCapture;

// Puts each interface command in the same journal as the item, sound and script entries, so a test
// can check where a command falls between them.
class CommandInterface : public coretest::FakeInterface {
 public:
  using FakeInterface::FakeInterface;
  // Writes name and arguments parted by one blank, as in "command SetProgressBarRange 2", and
  // answers null, so no command gets a reply.
  const char* OnCommand(const char* command, const char* arguments) override {
    Note(std::string("command ") + command + " " + arguments);
    return nullptr;
  }
};

class SceneTest : public WorldTest {
 protected:
  SceneTest() : ui(core->journal, "ui") { core->SetInterfaces(&ui, &ui); }
  // The ui member is destroyed before the base class and its core, so the core must drop both
  // pointers here or it would keep dangling ones.
  ~SceneTest() override { core->SetInterfaces(nullptr, nullptr); }

  // Builds the content of a scene. The script is given by its bare lower-case name: "s1" makes the
  // scene name scp\s1.scp, while the script notes itself in upper case, as in "lua init S1". An
  // empty name leaves the scene without a script.
  SceneContent Scene(const std::string& name, std::vector<ItemContent> items,
                     const std::string& script = "", int32_t kind = 0) {
    SceneContent scene;
    scene.kind = kind;
    scene.name = name;
    scene.items = std::move(items);
    if (!script.empty()) {
      scene.script = "scp\\" + script + ".scp";
      // Filed under the very path the scene holds, and before the level is loaded, so the core
      // finds the text when it looks for the script.
      core->scriptFiles.files[scene.script] = RecordingScript(ToUpper1252(script));
    }
    return scene;
  }
  // Loads the level, files it with the core as its current level and makes the decor current.
  CLevel* Enter(const authoring::LevelContent& content) {
    // The core takes the level over in AddLevel, so the unique_ptr gives it up here. The pointer
    // returned to the test is not to be deleted.
    CLevel* level = Load(content).release();
    if (!level) return nullptr;
    core->AddLevel(level);
    core->SetCurLevelByName(level->GetName().c_str());
    level->SetCurDecor("D");
    // Cleared last, so a test sees only what happens after the decor became current.
    core->journal.clear();
    return level;
  }
  CommandInterface ui;

  // The journal entry expected when this scene's script handle is passed to the sounds; leaving a
  // scene notes "sound handle 0" instead.
  static std::string Handle(const CScene* scene) {
    return "sound handle " + std::to_string(scene->GetScriptHandle());
  }
};

TEST_F(SceneTest, ActivationReconcilesSoundsRestoresSpritesStartsAmbiencesThenInitializes) {
  // Both scenes use pas.wav and only S1 uses cri.wav, so the change to S2 shows one sound kept and
  // one destroyed.
  SceneContent s1 = Scene(
      "S1",
      {TestItem("A", kItemSpw, 0, "Aa1", {}, {"pas.wav", "cri.wav"}), TestItem("T", kItemText)},
      "s1");
  // The capital is deliberate: the journal entries below all say mouettes.wav, so the name is
  // expected in lower case.
  s1.ambience = {{"Mouettes.wav", 70, -20, 2, 100, 0}};
  SceneContent s2 = Scene("S2", {TestItem("B", kItemSpw, 0, "Bb1", {}, {"pas.wav"})}, "s2");
  auto content = LevelOf({s1, s2});
  content.decors[0].ambience = {{"vent.wav"}};
  CLevel* level = Enter(content);
  ASSERT_TRUE(level);
  CDecor* decor = level->GetCurDecorPtr();
  // Aa1 is the state name of sprite A in S1, while no sprite of S1 has Zz9. Activation must keep
  // the first and drop the second, which leaves one state.
  decor->SpriteStates()["Aa1"] = SpriteState{};
  decor->SpriteStates()["Zz9"] = SpriteState{};

  ASSERT_TRUE(level->SetCurScene("S1"));
  CScene* first = level->GetCurScenePtr();
  // The items' sounds come before the items, the sprite states after them, then the decor's
  // ambience and the scene's. The script's init is last, when all it may touch exists.
  ExpectInOrder({Handle(first), "command SetProgressBarRange 2", "create pas.wav 3",
                 "create cri.wav 3", "create A", "create T", "command CloseProgressBar 2",
                 "restore state A", "create vent.wav 2", "volume vent.wav 100",
                 "create mouettes.wav 2", "volume mouettes.wav 70", "panning mouettes.wav -20",
                 "pitch mouettes.wav 2", "lua init S1"});
  EXPECT_TRUE(first->IsActive());
  // The scene's own decor is reconciled, though the core's current level never chose one.
  EXPECT_EQ(decor->SpriteStates().size(), 1u);
  EXPECT_EQ(decor->SpriteStates().count("Aa1"), 1u);
  // These are pas.wav and cri.wav. The ambience sounds vent.wav and mouettes.wav are created too
  // but are not entered in this map.
  EXPECT_EQ(decor->LoadedSoundNames().size(), 2u);

  core->journal.clear();
  ASSERT_TRUE(level->SetCurScene("S2"));
  CScene* second = level->GetCurScenePtr();
  // The old scene saves its sprites and runs its script's uninit while its items still exist. Its
  // unshared sound cri.wav goes only after the new items are made, which is how pas.wav can pass
  // from one scene to the next without being created again.
  ExpectInOrder({"save state A", "destroy mouettes.wav", "lua uninit S1", "sound handle 0",
                 "delete A", "delete T", Handle(second), "create B", "destroy cri.wav",
                 "restore state B", "lua init S2"});
  EXPECT_FALSE(Has("create pas.wav 3"));   // shared with the previous scene: kept
  EXPECT_FALSE(Has("create vent.wav 2"));  // the decor ambience runs on
  EXPECT_FALSE(first->IsActive());
  EXPECT_EQ(decor->LoadedSoundNames().count("pas.wav"), 1u);
  EXPECT_EQ(decor->LoadedSoundNames().count("cri.wav"), 0u);

  core->journal.clear();
  level->UnActiveCurDecor();
  // The active scene is left first, then the decor's own ambience and the remaining item sound go,
  // and the sound manager's deletion ends it.
  ExpectInOrder({"save state B", "lua uninit S2", "delete B", "destroy vent.wav", "destroy pas.wav",
                 "sounds deleted"});
}

TEST_F(SceneTest, ActivationReconcilesTheScenesOwnDecorNotTheCurrentOne) {
  CLevel* current = Enter(LevelOf({Scene("S", {})}));
  ASSERT_TRUE(current);
  auto content = LevelOf({Scene("S", {TestItem("A", kItemSpw, 0, "Aa1", {}, {"pas.wav"})})});
  // A name of its own tells this level from the current one, whose decor and scene have the same
  // names.
  content.name = "Other";
  auto other = Load(content);  // not the core's current level
  ASSERT_TRUE(other && other->SetCurDecor("D"));
  CDecor* decor = other->GetCurDecorPtr();
  // Two leftovers that scene S does not use, a sprite state and a loaded sound. Both must be gone
  // after the activation.
  decor->SpriteStates()["Zz9"] = SpriteState{};
  decor->LoadedSoundNames()["vieux.wav"] = "vieux.wav";
  ASSERT_TRUE(other->SetCurScene("S"));
  EXPECT_TRUE(Has("destroy vieux.wav"));
  EXPECT_EQ(decor->LoadedSoundNames().count("pas.wav"), 1u);
  EXPECT_EQ(decor->SpriteStates().count("Zz9"), 0u);
  // Had the activation worked on the current level's decor, pas.wav would have been entered here.
  EXPECT_TRUE(current->GetCurDecorPtr()->LoadedSoundNames().empty());
}

TEST_F(SceneTest, LevelDestroyedAfterItsDecorWasDeactivatedLeavesTheNextOnesAmbienceAlone) {
  SceneContent s = Scene("S", {TestItem("T", kItemText)}, "s");
  s.ambience = {{"vent.wav"}};
  auto first = LevelOf({s});
  first.name = "A";
  auto second = LevelOf({s});
  second.name = "B";
  auto a = Load(first);
  auto b = Load(second);
  // Level A's scene is entered and left before B's is entered, so B's ambience is the one that
  // governs vent.wav when A is destroyed.
  ASSERT_TRUE(a && b && a->SetCurDecor("D") && a->SetCurScene("S"));
  a->UnActiveCurDecor();
  ASSERT_TRUE(b->SetCurDecor("D") && b->SetCurScene("S"));
  const CSceneAmbience* governing = CAmbienceRegistry::Top("vent.wav");
  ASSERT_EQ(governing, &b->GetCurScenePtr()->GetAmbience());
  core->journal.clear();
  a.reset();  // its scene is not active: destroying it deactivates nothing again
  EXPECT_EQ(CAmbienceRegistry::Top("vent.wav"), governing);
  // Only the script's own destruction runs its UnInitialize.
  EXPECT_EQ(std::count(core->journal.begin(), core->journal.end(), "lua uninit S"), 1);
}

TEST_F(SceneTest, ActivationWithoutASoundManagerStopsAtOnce) {
  auto level = Load(LevelOf({Scene("S", {TestItem("T", kItemText)})}));
  ASSERT_TRUE(level);
  // Taken straight from the level's maps, since SetCurDecor would activate the decor and give it a
  // sound manager.
  CScene* scene = level->GetDecors().at("D")->GetScenes().at("S").get();
  LogCapture log;
  scene->Activate();  // its decor was never activated
  EXPECT_TRUE(
      log.Contains("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n"));
  EXPECT_FALSE(scene->IsActive());
  EXPECT_FALSE(Has("create T"));
}

TEST_F(SceneTest, UpdateRunsItsStepsInOrder) {
  SceneContent s =
      Scene("S",
            {TestItem("T1", kItemText, 1), TestItem("L1", kItemSpw, 1, "", {50, 0, 0}),
             TestItem("L0", kItemSpw, 0, "", {10, 0, 0}), TestItem("Panorama", kItemWarp),
             TestItem("T2", kItemText), TestItem("N0", kItemSpw, 0, "", {0, 1, 0})},
            "s");
  s.ambience = {{"loop.wav", 100, 0, 0, 100, 0}};
  CLevel* level = Enter(LevelOf({s}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  CScene* scene = level->GetCurScenePtr();
  // The request makes the update send a leave to the last focus: ZCN stands before a zone's name,
  // so ZCNT2 gives "lua zone T2 00".
  core->SetFocusResetRequest(true);
  core->SetLastFocusName("ZCNT2");
  // A leftover name that must not turn up as the last focus after the update.
  core->SetFocusName("stale");
  core->journal.clear();
  scene->Update(1000);
  // The script gets 0 because this first update has no earlier time to measure from. The ambience
  // loop starts after it.
  ExpectInOrder({"update Panorama", "lua zone T2 00", "update N0", "update L0", "update T1",
                 "update T2", "update L1", "lua script update 0", "play loop.wav -1 1"});
  EXPECT_FALSE(core->FocusResetRequest());
  EXPECT_EQ(core->LastFocusName(), "ZCNT1");  // claimed by T1 in this frame
  ASSERT_EQ(scene->GetSprites().size(), 3u);
  EXPECT_EQ(scene->GetSprites()[0]->GetName(), "N0");  // nearest the panorama camera first
  EXPECT_EQ(scene->GetSprites()[2]->GetName(), "L1");
  core->journal.clear();
  // The script is given the time since the previous update: 1040 - 1000 = 40.
  scene->Update(1040);
  EXPECT_TRUE(Has("lua script update 40"));
}

TEST_F(SceneTest, FocusResetSendsTheLeaveOfTheLastFocus) {
  // The item's name is the whole rest of the focus name, blanks included.
  const struct {
    // Three letters for the kind of item, then its name.
    const char* last;
    // Null where no item has that name, so no leave is sent. SPWLe is such a case: the start of
    // "Le gardien" is not enough.
    const char* sent;
  } cases[] = {{"SPWLe gardien", "lua sprite Le gardien 00"},
               {"ZCNT", "lua zone T 00"},
               {"ZCNnone", nullptr},
               {"SPWLe", nullptr}};
  CLevel* level = Enter(
      LevelOf({Scene("S", {TestItem("T", kItemText), TestItem("Le gardien", kItemSpw)}, "s")}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  CScene* scene = level->GetCurScenePtr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    core->journal.clear();
    core->SetFocusResetRequest(true);
    core->SetLastFocusName(c.last);
    scene->Update(10);
    if (c.sent) {
      EXPECT_TRUE(Has(c.sent));
    }
    // Counts every zone and sprite entry, so a leave sent to the wrong item fails the case even
    // when the right one was sent as well.
    int notifications = 0;
    for (const std::string& entry : core->journal)
      notifications += entry.rfind("lua zone", 0) == 0 || entry.rfind("lua sprite", 0) == 0;
    EXPECT_EQ(notifications, c.sent ? 1 : 0);
    // The request is used up even when the name matched no item; otherwise it would come back in
    // the next frame.
    EXPECT_FALSE(core->FocusResetRequest());
  }
}

TEST_F(SceneTest, PanoramaSceneDrawOrder) {
  // Expected first in both modes: the face set, then its six rectangles.
  const std::vector<std::string> faceRects = {"face set",    "face rect 0", "face rect 1",
                                              "face rect 2", "face rect 3", "face rect 4",
                                              "face rect 5"};
  const struct {
    bool hardware;
    std::vector<std::string> order;
    std::vector<std::string> absent;
  } cases[] = {
      {false,
       {"predraw Near0", "predraw Near1", "predraw Far0", "predraw Far1", "lock faces",
        "save faces", "unlock faces", "draw Far0", "draw Near0", "draw Panorama", "draw Far1",
        "draw Near1", "draw T", "lock faces", "restore faces", "unlock faces", "clear masks"},
       {}},
      {true,
       {"draw Panorama", "draw Far0", "draw Near0", "draw Far1", "draw Near1", "draw T"},
       {"predraw Near0", "lock faces", "save faces", "restore faces"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hardware);
    // Set before the level is entered, so that loading, activation and drawing all run in the same
    // mode.
    core->SetHardware(c.hardware);
    auto content = LevelOf({Scene(
        "S", {TestItem("Far0", kItemSpw, 0, "", {100, 0, 0}), TestItem("Panorama", kItemWarp),
              TestItem("T", kItemText), TestItem("Near1", kItemSpw, 1, "", {0, 2, 0}),
              TestItem("Near0", kItemSpw, 0, "", {0, 0, 1}),
              TestItem("Far1", kItemSpw, 1, "", {0, 0, 101})})});
    // The core still holds the level of the first case, and Enter picks the current level by name,
    // so the two need different names.
    content.name = c.hardware ? "Hardware" : "Software";
    CLevel* level = Enter(content);
    ASSERT_TRUE(level && level->SetCurScene("S"));
    core->journal.clear();
    level->GetCurScenePtr()->Draw();
    std::vector<std::string> order = faceRects;
    order.insert(order.end(), c.order.begin(), c.order.end());
    ExpectInOrder(order);
    for (const std::string& entry : c.absent) EXPECT_FALSE(Has(entry)) << entry;
  }
}

TEST_F(SceneTest, SpriteSceneDrawsBackgroundSpritesLastFirstThenItems) {
  CLevel* level = Enter(LevelOf({Scene("S",
                                       {TestItem("A", kItemSpw), TestItem("Back", kItemFixedView),
                                        TestItem("B", kItemSpw), TestItem("T", kItemText)},
                                       "", 2)}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  core->journal.clear();
  level->GetCurScenePtr()->Draw();
  // B comes after A in the file and is drawn first. Each predraw is followed by its own draw,
  // unlike the panorama scene's separate pass over all sprites.
  ExpectInOrder({"draw Back", "predraw B", "draw B", "predraw A", "draw A", "draw T"});
  EXPECT_FALSE(Has("face set"));
}

TEST_F(SceneTest, OtherKindsDrawNothing) {
  // Kind 3 is neither the panorama scenes' 0 nor the sprite scenes' 2, so even its text item is
  // not drawn.
  CLevel* level = Enter(LevelOf({Scene("S", {TestItem("T", kItemText)}, "", 3)}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  core->journal.clear();
  level->GetCurScenePtr()->Draw();
  EXPECT_TRUE(core->journal.empty());
}

TEST_F(SceneTest, IgnoredNamesAreDeletedAtTheNextDrawAndNotCreatedWhileListed) {
  CLevel* level =
      Enter(LevelOf({Scene("S", {TestItem("T1", kItemText), TestItem("T2", kItemText)})}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  CScene* scene = level->GetCurScenePtr();
  core->AddIgnoredItem("T2");
  // Listing a name deletes nothing by itself; the item stays until the draw below.
  EXPECT_NE(scene->FindItem("T2"), nullptr);
  scene->Draw();
  EXPECT_TRUE(Has("delete T2"));
  EXPECT_EQ(scene->FindItem("T2"), nullptr);
  EXPECT_EQ(scene->GetItems().size(), 1u);
  core->journal.clear();
  // Entering the same scene again makes its items anew, and T2 is passed over because it is still
  // listed.
  level->SetCurScene("S");
  EXPECT_TRUE(Has("create T1"));
  EXPECT_FALSE(Has("create T2"));
  core->RemoveIgnoredItem("T2");
  // Once the name is off the list, the draw creates the missing item, with no new activation.
  scene->Draw();
  EXPECT_TRUE(Has("create T2"));
  EXPECT_NE(scene->FindItem("T2"), nullptr);
}

TEST_F(SceneTest, ViewsTurnThePanoramaAndPlaceTheCameraOnTheScenesFrame) {
  DbScene db;
  DbNode node;
  // The frame of scene Warp_7: the number in the scene's name is padded to three digits in the
  // node's name.
  node.name = "warp007";
  node.position = C3DVector(7, 0, 0);
  db.nodes["warp007"] = node;
  ASSERT_TRUE(files.Add("db\\cour.db", authoring::WriteDbFile(db)));
  // The y part 0.5 and the field of view are what the "set view" entry shows. The position is
  // zero, so the camera's place comes from the scene's frame alone.
  const float q[4] = {0, 0.5f, 0, 0.8660254f}, p[3] = {0, 0, 0};
  auto content = LevelOf(
      {Scene("Warp_7", {TestItem("Panorama", kItemWarp), ItemContent::View("V", q, p, 0.25f),
                        ItemContent::View("V", q, p, 0.75f)}),
       Scene("Warp_8", {ItemContent::View("V", q, p, 0.5f)})});
  content.decors[0].dbName = "cour";
  CLevel* level = Enter(content);
  ASSERT_TRUE(level && level->SetCurScene("Warp_7"));
  CScene* scene = level->GetCurScenePtr();
  // Two views named V leave one entry, as the second replaces the first. Its 0.75, not 0.25, is
  // then expected in the journal.
  EXPECT_EQ(scene->GetViews().size(), 1u);
  EXPECT_TRUE(scene->View("V", true));
  EXPECT_TRUE(Has("set view 0.50 0.75 smooth"));  // the later of the two views
  // The 7 is the x of node warp007, which shows that the view's position is taken relative to that
  // frame.
  EXPECT_EQ(panorama.camera.Frame().GetPosition(CFrame::Root()).x, 7.0f);
  LogCapture log;
  EXPECT_FALSE(scene->View("Nord", false));
  EXPECT_TRUE(log.Contains("Erreur( CScene \\ View ):Erreur view introuvable !\n"));
  panorama.smoothChanging = true;
  EXPECT_FALSE(scene->IsViewReached());
  panorama.smoothChanging = false;
  EXPECT_TRUE(scene->IsViewReached());

  // A camera set directly goes through the view frame, which the panorama then follows, and its
  // last argument becomes the scene's field of view.
  scene->SetCamera(CQuaternion(0, 1, 0, 0), C3DVector(1, 2, 3), 1.0f);
  EXPECT_TRUE(Has("follow view frame"));
  EXPECT_EQ(panorama.viewFrame.GetPosition(CFrame::Root()).z, 3.0f);
  EXPECT_FLOAT_EQ(scene->GetFov(), 1.0f);

  // Without a background the camera still goes to the scene's frame, which Warp_8 lacks.
  ASSERT_TRUE(level->SetCurScene("Warp_8"));
  // Drops the earlier messages, so the one found below comes from this scene.
  log.Clear();
  EXPECT_FALSE(level->GetCurScenePtr()->View("V", false));
  EXPECT_TRUE(log.Contains("Erreur( CScene \\ SetView ):frame du warp introuvable !\n"));
  // Warp_8 has no panorama, so there is no turn to wait for, and the field of view stays 0
  // although its view holds 0.5.
  EXPECT_TRUE(level->GetCurScenePtr()->IsViewReached());
  EXPECT_EQ(level->GetCurScenePtr()->GetFov(), 0.0f);
}

TEST_F(SceneTest, SpriteOperationsFindTheSpriteByItsExactName) {
  CLevel* level = Enter(LevelOf({Scene("S", {TestItem("Gardien", kItemSpw, 0, "Ga1")})}));
  ASSERT_TRUE(level && level->SetCurScene("S"));
  CScene* scene = level->GetCurScenePtr();
  LogCapture log;
  EXPECT_TRUE(scene->PlayAnimSprite("Gardien", "Marche", 3));
  EXPECT_TRUE(Has("play Gardien Marche 3"));
  // The lower-case g is enough to miss the sprite. The failure is logged with both names.
  EXPECT_FALSE(scene->PlayAnimSprite("gardien", "Marche", 0));
  EXPECT_TRUE(log.Contains(
      "Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (gardien Marche) !\n"));
  EXPECT_EQ(scene->StopAnimSprite("Gardien"), 7);
  // An unknown sprite gives -1, which tells it from the 7 of the sprite that was found.
  EXPECT_EQ(scene->StopAnimSprite("Nobody"), -1);
  EXPECT_TRUE(scene->PauseAnimSprite("Gardien", true));
  EXPECT_TRUE(static_cast<CSpwItem*>(scene->FindItem("Gardien"))->IsPaused());
  EXPECT_FALSE(scene->PauseAnimSprite("Nobody", true));
  EXPECT_EQ(scene->GetSpriteFrame("Ga1").GetPosition(CFrame::Root()).x, 0.0f);
  // The frame operations go by the sprite's state name Ga1, not by the item name Gardien. Here the
  // shorter "Ga" still reaches it, as the x of 4 shows.
  scene->SetSpriteFrame("Ga", CFrame(nullptr, C3DVector(4, 0, 0), CQuaternion(), 1.0f), true);
  EXPECT_EQ(scene->GetSpritePosition("Ga1").x, 4.0f);
  // An unknown name gives a position at x 0 rather than a failure, the same x that an unmoved
  // sprite has.
  EXPECT_EQ(scene->GetSpritePosition("Zz1").x, 0.0f);
}

}  // namespace
