// The engine started as the game starts it: on a generated data root, headless, for a number of
// scheduler passes, then shut down; the debug log shows the banner and both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "GameChild.h"
#include "GameExecutable.h"
#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/InstallListWriter.h"
#include "authoring/WorldScene.h"
#include "core/files/StringManager.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "host/Clock.h"
#include "host/MemoryDisplay.h"
#include "host/MessageBox.h"
#include "image/Draw.h"
#include "panorama/WarpItem.h"
#include "platform/Application.h"
#include "platform/Quit.h"
#include "platform/Task.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "text/FontManager.h"
#include "ui/LayoutCell.h"
#include "ui/Page.h"
#include "ui/items/LinkTextItem.h"
#include "world/Decor.h"
#include "world/Panorama.h"
#include "world/Scene.h"
#include "world/SpwItem.h"
#include "world/ZoneItem.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

namespace {

using namespace Vorngen;
using testsupport::ChildProcess;
using testsupport::FakeClock;
using testsupport::TempDir;

// The table of "Scp\\Loop.scp", with the handler its deletion calls.
const std::string kLoopTable = "LOOP = {}\nfunction LOOP.UnInitialize() end\n";

using coretest::RunGame;

class CoreStartup : public coretest::HeadlessEngineTest {
 protected:
  void WriteConfig(const std::map<std::string, std::string>& options) {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
  }
  // The main script and "Scp\Loop.scp", both in the install list, over the loose root.
  void WriteScripts(const std::string& main, const std::string& loop) {
    WriteLooseRoot();
    authoring::CInstallListWriter list;
    list.SetGameVersion(1, 0, 0);
    list.AddFile(authoring::kMainStringFile, 255, false);
    list.AddFile(authoring::kMainScriptFile, 255, false);
    list.AddFile("Scp\\Loop.scp", 255, false);
    list.AddFile("Scp\\Interface.scp", 255, false);  // the main interface's, from the root
    ASSERT_TRUE(list.Write(root + "CMN/CMN/INS/Install.ins"));
    dir.Write("datas/CMN/CMN/Scp/Global.scp", main);
    dir.Write("datas/CMN/CMN/Scp/Loop.scp", loop);
  }
  // The engine created and its main menu left for the level behind it, as its new game leaves
  // it.
  void CreateEngineOnTheLevel() {
    ASSERT_TRUE(CreateEngine(exe));
    LeaveTheMainMenu(clock);
  }
  void RunPasses(int passes) { HeadlessEngineTest::RunPasses(clock, passes); }
  void ClickThePlayButtonOfTheMenu(bool instant);

  FakeClock clock;
};

// The game installs the 3D world on the mesh renderers: a scene of the data root drawn in a
// frame of the software path lands in the back buffer.
TEST_F(CoreStartup, TheInstalledWorldDrawsASceneIntoTheBackBuffer) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  RunPasses(2);
  auto* world = dynamic_cast<CMeshWorld*>(CCore::GetInstance()->Get3DWorld());
  ASSERT_NE(world, nullptr);
  C3DScene* scene = world->CreateScene("world", authoring::kWorldSceneFile);
  ASSERT_NE(scene, nullptr);
  ClearImage(BackBufferSurface, CColor(0));
  scene->AddLights();
  world->BeginFrame();
  scene->Draw(0);
  world->EndFrame();
  BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
  uint32_t drawn = 0;
  for (uint32_t y = 0; y < BackBufferSurface.height; ++y) {
    const uint8_t* row = BackBufferSurface.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < BackBufferSurface.width * BackBufferSurface.BytesPerPixel(); ++x)
      drawn += row[x] != 0;
  }
  BackBufferSurface.flags &= CImage::kUnlockMask;
  BackBufferSurface.Unlock();
  EXPECT_GT(drawn, BackBufferSurface.width * BackBufferSurface.height / 8);
  DestroyEngine();
}

TEST_F(CoreStartup, RunsFramesAndShutsDownInOrder) {
  WriteConfig({{"LOG", "1"}, {"bScreenResolution", "1"}});
  CreateEngineOnTheLevel();
  CCore* core = CCore::GetInstance();
  ASSERT_TRUE(core->IsCreated());
  EXPECT_EQ(core->GetGameWidth(), 800);
  EXPECT_TRUE(display->IsOpen());
  int major = 0, minor = 0, patch = 0;
  core->GetGameVersion(major, minor, patch);
  EXPECT_EQ(major, 1);
  EXPECT_STREQ(core->GetStringManager().GetString(1), "Ombra");

  // The main script asked for the demo level: the first frame read it and made it current under
  // the menu; every frame on the level is presented.
  const int before = display->PresentCount();
  RunPasses(30);
  EXPECT_EQ(display->PresentCount() - before, 30);
  EXPECT_GT(core->GetFrameTime(), 0);
  ASSERT_STREQ(core->GetCurLevelName(), "Demo");
  EXPECT_STREQ(core->GetCurDecorName(), "Phare");
  EXPECT_STREQ(core->GetCurSceneName(), "Lanterne");
  CScene* scene = core->GetCurScenePtr();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->IsActive());
  ASSERT_NE(scene->GetBackgroundItem(), nullptr);
  EXPECT_EQ(scene->GetBackgroundItem()->GetKind(), kItemWarp);
  EXPECT_EQ(core->GetCurDecorPtr()->GetCameras().size(), 3u);
  // The panorama filled the back buffer.
  BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
  int black = 0;
  for (uint32_t y = 0; y < BackBufferSurface.height; ++y) {
    const uint8_t* row = BackBufferSurface.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < BackBufferSurface.width * BackBufferSurface.BytesPerPixel(); ++x)
      black += row[x] == 0;
  }
  const uint32_t bytes =
      BackBufferSurface.width * BackBufferSurface.height * BackBufferSurface.BytesPerPixel();
  BackBufferSurface.flags &= CImage::kUnlockMask;
  BackBufferSurface.Unlock();
  EXPECT_GT(bytes, 0u);
  EXPECT_LT(black, int(bytes / 4));

  DestroyEngine();
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
  EXPECT_GE(clock.SleptMilliseconds(), 2000u);  // the start-up and exit waits, not slept

  const std::string log = Log();
  EXPECT_TRUE(
      InOrder(log, {"//=========================================//", "Ombra", "// Debugging : "}));
  EXPECT_TRUE(InOrder(log, {"Chargeurs d'items enregistrés", "Gestionnaire de fichiers créé",
                            "Gestionnaire de string créé", "Fenêtre 800x600 créée",
                            "Gestionnaire de font créé", "Son initialisé", "Sauvegardes créées",
                            "Script manager créé", "Interface créée", "Moteur créé"}));
  EXPECT_TRUE(InOrder(log, {"Moteur créé", "Modules fermés", "Niveaux détruits", "Items détruits",
                            "Menu, sauvegardes et curseurs détruits", "Gestionnaires détruits",
                            "Interfaces détruites", "Son et monde 3D détruits", "Moteur détruit"}));
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
  EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// The demo starts in its panorama: with the mouse in the middle the view rests; pushed to the
// left edge of the screen the mouse turns the view, and the frames change.
TEST_F(CoreStartup, MouseAtTheLeftEdgeTurnsTheDemoPanorama) {
  WriteConfig({});
  CreateEngineOnTheLevel();
  CCore* core = CCore::GetInstance();
  InputState.mouseX = core->GetGameWidth() / 2;
  InputState.mouseY = core->GetGameHeight() / 2;
  RunPasses(40);
  ASSERT_STREQ(core->GetCurSceneName(), "Lanterne");
  auto backBuffer = [] {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    std::string bytes;
    for (uint32_t y = 0; y < BackBufferSurface.height; ++y)
      bytes.append(reinterpret_cast<const char*>(BackBufferSurface.Row(static_cast<int>(y))),
                   BackBufferSurface.width * BackBufferSurface.BytesPerPixel());
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return bytes;
  };
  auto camera = [] {
    return CWarpItem::GetPanoramaCamera().Frame().GetOrientation(CFrame::Root());
  };
  const std::string resting = backBuffer();
  const CQuaternion start = camera();
  RunPasses(5);
  // The lamp flickers on its own: the view's camera is what rests.
  const CQuaternion rested = camera();
  EXPECT_NEAR(start.x * rested.x + start.y * rested.y + start.z * rested.z + start.w * rested.w,
              1.0f, 1e-5f)
      << "the view rests while the mouse is in the dead screen";

  display->MoveMouse(-100000, 0);
  RunPasses(20);
  EXPECT_EQ(InputState.mouseX, 0);
  const CQuaternion turned = camera();
  const float dot =
      start.x * turned.x + start.y * turned.y + start.z * turned.z + start.w * turned.w;
  EXPECT_LT(std::fabs(dot), 0.999f) << "the camera turned";
  EXPECT_NE(backBuffer(), resting);
  DestroyEngine();
}

// Without the logo movies the demo starts on its main menu screen at once; its new game leads
// to the avatar page, whose button leaves the menu for the panorama, and its script logs the
// click. Instant: the press and the release both come before a frame reads the input.
void CoreStartup::ClickThePlayButtonOfTheMenu(bool instant) {
  WriteConfig({{"LOG", "1"}});
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  auto click = [&](const char* name) {
    CMenuInterface* menu = nullptr;
    for (int i = 0; i < 100 && !(menu = ShownMainMenu()); ++i) RunPasses(1);
    ASSERT_NE(menu, nullptr) << Log();
    const CLayoutCell* cell = menu->GetMenuCell()->FindCell(name);
    ASSERT_NE(cell, nullptr) << name;
    InputState.mouseX = static_cast<int>((cell->m_x + cell->m_width / 2) * core->GetGameWidth());
    InputState.mouseY = static_cast<int>((cell->m_y + cell->m_height / 2) * core->GetGameHeight());
    RunPasses(1);
    display->SetMouseButton(0, true);
    if (!instant) RunPasses(2);
    display->SetMouseButton(0, false);
    RunPasses(3);
  };
  click("NouvellePartie");
  click("Jouer");
  RunPasses(3);  // the new game's scene change
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_EQ(core->GetCurInterface(), core->GetMainInterface());
  EXPECT_STREQ(core->GetCurSceneName(), "Quai");
  DestroyEngine();
  const std::string log = Log();
  EXPECT_NE(log.find(authoring::kDemoMenuPlayLog), std::string::npos) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

TEST_F(CoreStartup, WithoutAMovieTheDemoStartsOnTheMenuPage) { ClickThePlayButtonOfTheMenu(false); }

TEST_F(CoreStartup, AClickWithinOneFrameReachesTheMenusButton) {
  ClickThePlayButtonOfTheMenu(true);
}

// Escape over the game opens the main menu, whether held over frames or tapped between two
// frames (pressed and released before a frame reads the input).
TEST_F(CoreStartup, EscapeTappedWithinOneFrameOpensTheMenuOverTheGame) {
  constexpr uint8_t kEscapeCode = 1;
  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "tapped" : "held");
    WriteConfig({});
    CreateEngineOnTheLevel();
    RunPasses(2);
    ASSERT_EQ(ShownMainMenu(), nullptr);
    display->PressKey(kEscapeCode);
    if (!tap) RunPasses(2);
    display->ReleaseKey(kEscapeCode);
    for (int i = 0; i < 200 && !ShownMainMenu(); ++i) RunPasses(1);
    EXPECT_NE(ShownMainMenu(), nullptr);
    DestroyEngine();
  }
}

// Over the demo panorama stand the game's title and a line with a link; the scene's script logs
// the link's click.
TEST_F(CoreStartup, DemoPanoramaShowsTheTitleAndLogsALinkClick) {
  WriteConfig({{"LOG", "1"}});
  CreateEngineOnTheLevel();
  CCore* core = CCore::GetInstance();
  InputState.mouseX = core->GetGameWidth() / 2;
  InputState.mouseY = core->GetGameHeight() / 2;
  RunPasses(30);
  CScene* scene = core->GetCurScenePtr();
  ASSERT_NE(scene, nullptr);
  CItem* title = nullptr;
  CLinkTextItem* links = nullptr;
  for (const auto& record : scene->GetRecords()) {
    if (record->name == "Titre") title = record->item;
    if (record->name == "Journal") links = dynamic_cast<CLinkTextItem*>(record->item);
  }
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetKind(), kItemText);
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->GetLinks().size(), 1u);
  const CLinkTextItem::Link& link = links->GetLinks()[0];
  EXPECT_EQ(link.card, 3);

  const int width = core->GetGameWidth(), height = core->GetGameHeight();
  InputState.mouseX = static_cast<int>(links->GetX() * width + 0.5f) + (link.left + link.right) / 2;
  InputState.mouseY =
      static_cast<int>(links->GetY() * height + 0.5f) + (link.top + link.bottom) / 2;
  display->SetMouseButton(0, true);
  RunPasses(3);
  display->SetMouseButton(0, false);
  RunPasses(2);
  DestroyEngine();
  const std::string log = Log();
  EXPECT_NE(log.find("Lien Journal : fiche 3\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Lien Journal : fiche 3\nLien"), std::string::npos) << "one click, one line";
  // The main interface raises the press to its own script too, its root cell under the mouse.
  EXPECT_TRUE(
      InOrder(log, {"Widget Root Enter 0\n", "Widget Root Clic 1\n", "Widget Root Release 1\n"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

TEST_F(CoreStartup, TheDemoPanoramaShowsItsAnimatedAndScreenSprites) {
  WriteConfig({{"LOG", "1"}});
  CreateEngineOnTheLevel();
  RunPasses(2);
  CScene* scene = CCore::GetInstance()->GetCurScenePtr();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->GetSprites().size(), 3u);
  auto* bird = static_cast<CSpwItem*>(scene->FindItem("Mouette"));
  auto* lamp = static_cast<CSpwItem*>(scene->FindItem("Lampe"));
  CItem* lens = scene->FindItem("Lumiere");  // the lit lamp's, hidden while the lamp is out
  ASSERT_TRUE(bird && lamp && lens);
  EXPECT_FALSE(lens->IsVisible());
  EXPECT_EQ(bird->GetLayer(), 0);
  EXPECT_EQ(bird->GetFrameCount(), 4);
  EXPECT_TRUE(bird->GetSpwSprite().HasData());
  EXPECT_EQ(bird->GetSpwSprite().GetBackground(), scene->GetBackgroundItem());
  EXPECT_EQ(lamp->GetLayer(), 1);
  EXPECT_EQ(lamp->GetFrameCount(), 2);
  // Frame after frame the bird is painted with each of its frames, and the lamp's square shows
  // one colour, the flame's, which changes.
  std::set<int32_t> birdFrames;
  std::set<uint32_t> flames;
  const int at = authoring::kDemoLampAt, side = authoring::kDemoLampSide;
  for (int i = 0; i < 40; ++i) {
    RunPasses(1);
    birdFrames.insert(bird->GetSpwSprite().GetFrame());
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    const uint32_t bpp = BackBufferSurface.BytesPerPixel();
    auto pixel = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, BackBufferSurface.Row(y) + x * bpp, bpp);
      return v;
    };
    const uint32_t flame = pixel(at, at);
    bool solid = true;
    for (int y = at; y < at + side; ++y)
      for (int x = at; x < at + side; ++x) solid = solid && pixel(x, y) == flame;
    const bool outside = pixel(at + side, at + side / 2) != flame;
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    EXPECT_TRUE(solid) << i;
    EXPECT_TRUE(outside) << i;
    flames.insert(flame);
  }
  EXPECT_EQ(birdFrames.size(), 4u);
  EXPECT_EQ(flames.size(), 2u);
  DestroyEngine();
}
TEST_F(CoreStartup, MakesTheTenGameFontsInTheLanguagesCharacterSet) {
  const int heights[] = {16, 20, 30, 12, 14, 25, 37, 15, 20, 16};
  for (auto [language, codePage] : {std::pair{"FR", 1252}, std::pair{"JP", 932}}) {
    SCOPED_TRACE(language);
    WriteConfig({{"LOC", language}});
    ASSERT_TRUE(CreateEngine(exe));
    CFontManager& fonts = CCore::GetInstance()->GetFontManager();
    ASSERT_EQ(fonts.GetFontCount(), 10);
    for (uint8_t i = 0; i < 10; ++i) {
      EXPECT_EQ(fonts.GetFont(i)->Metrics().height, heights[i]) << int{i};
      EXPECT_EQ(fonts.GetFont(i)->Metrics().weight, 700);
      EXPECT_EQ(fonts.GetFont(i)->CodePage(), codePage);
    }
    DestroyEngine();
  }
}

TEST_F(CoreStartup, FlipsToSkipHoldBackPresentation) {
  WriteConfig({});
  CreateEngineOnTheLevel();
  RunPasses(1);
  CCore::GetInstance()->SetFlipsToSkip(3);
  const int before = display->PresentCount();
  RunPasses(3);
  EXPECT_EQ(display->PresentCount(), before);
  EXPECT_EQ(CCore::GetInstance()->GetFlipsToSkip(), 0);
  RunPasses(1);
  EXPECT_EQ(display->PresentCount(), before + 1);
  DestroyEngine();
}

TEST_F(CoreStartup, EngineTimeStandsStillWhileInactive) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  RunPasses(5);
  display->PostEvent(host::WindowEventKind::Deactivate);
  RunPasses(1);
  const double stopped = core->GetEngineTime();
  const int frameTime = core->GetFrameTime();
  RunPasses(10);  // no frame runs, and the time does not move
  EXPECT_DOUBLE_EQ(core->GetEngineTime(), stopped);
  EXPECT_EQ(core->GetFrameTime(), frameTime);
  display->PostEvent(host::WindowEventKind::Activate);
  RunPasses(1);  // activated at this pass's time
  clock.Advance(100);
  EXPECT_NEAR(core->GetEngineTime(), stopped + 0.1, 1e-6);
  DestroyEngine();
}

TEST_F(CoreStartup, WithoutAnInstallListCreationFailsAndSaysWhy) {
  WriteConfig({{"LOG", "1"}});
  std::filesystem::remove_all(std::filesystem::path(root) / "CMN" / "CMN" / "INS");
  EXPECT_FALSE(CreateEngine(exe));
  EXPECT_FALSE(CCore::GetInstance()->IsCreated());
  const StartupFailure failure = CCore::GetInstance()->GetStartupFailure();
  DestroyEngine();
  const std::string list = root + "CMN/CMN/INS/Install.ins";
  EXPECT_EQ(failure.subject, list);
  EXPECT_EQ(failure.reason, "fichier introuvable");
  EXPECT_NE(Log().find("Erreur( CCore \\ Create ) : Erreur création file manager !\n"
                       "Erreur( CCore \\ Create ) : " +
                       list + " : fichier introuvable.\n"),
            std::string::npos)
      << Log();
}

TEST_F(CoreStartup, StartupFailuresNameTheFileAndTheReasonAndEndNonZero) {
  namespace fs = std::filesystem;
  const std::string config = exe + "/config.ini";
  const std::string list = root + "CMN/CMN/INS/Install.ins";
  const std::string boxes = (dir.Path() / "boxes.txt").string();
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"config missing", [&] { fs::remove(config); }, config, "fichier introuvable"},
      {"config empty", [&] { dir.Write("bin/config.ini", " \r\n"); }, config, "fichier vide"},
      {"config unreadable",
       [&] {
         fs::remove(config);
         fs::create_directory(config);
       },
       config, "lecture impossible (Is a directory)"},
      {"config binary",
       [&] { dir.Write("bin/config.ini", std::string("\177ELF\2\1\1\0\0LOG=1", 14)); }, config,
       "fichier binaire, texte attendu"},
      {"install list missing", [&] { fs::remove(list); }, list, "fichier introuvable"},
      {"install list empty", [&] { dir.Write("datas/CMN/CMN/INS/Install.ins", ""); }, list,
       "fichier vide"},
      {"install list without files",
       [&] { dir.Write("datas/CMN/CMN/INS/Install.ins", "SetGameVersion(1.0.0)\n"); }, list,
       "aucun fichier déclaré"},
  };
  for (const Case& c : cases) {
    fs::remove_all(config);
    fs::remove(boxes);
    fs::remove(dir.Path() / "bin" / "report.log");
    ASSERT_TRUE(authoring::WriteCoreDataRoot(root));
    WriteConfig({{"LOG", "1"}});
    c.damage();
    ChildProcess game([&] { RunGame(exe, false, boxes); });
    EXPECT_EQ(game.Wait(), 1) << c.name;
    const std::string text = c.file + ": " + c.reason;
    EXPECT_EQ(dir.Read("boxes.txt"), "Ombra|" + text + "\n") << c.name;
    EXPECT_EQ(game.Errors(), "ombra: " + text + "\n") << c.name << ": the line is all there is";
    if (c.file != config) {  // the log is on: the step's message, then the file that failed
      const std::string logged =
          "Erreur création file manager !\nErreur( CCore \\ Create ) : " + c.file + " : " +
          c.reason + ".\n";
      EXPECT_TRUE(InOrder(Log(), {logged})) << c.name << "\n" << Log();
      EXPECT_EQ(Log().find("gestionnaire de string"), std::string::npos) << c.name;
    }
  }
}

TEST_F(CoreStartup, ConfigurationWithAByteOrderMarkIsRead) {
  WriteConfig({{"LOG", "1"}});
  const std::string text = dir.Read("bin/config.ini");
  dir.Write("bin/config.ini", "\xEF\xBB\xBF" + text);
  ASSERT_TRUE(CreateEngine(exe));
  EXPECT_TRUE(CCore::GetInstance()->IsLogOn());
  DestroyEngine();
}

TEST_F(CoreStartup, ExitAndSignalsEndAScriptAndQuitInOrderWithTheirStatus) {
  const std::string loop = "write(_STDERR, 'looping\\n')\nwhile 1 do end\n";
  struct Case {
    const char* what;
    std::string main, loop;
    int signal;  // sent once the script loops; 0: none
    int status;
    bool created;
  };
  const Case cases[] = {
      {"exit in the main script", "Global = {}\nexit(3)\n", "", 0, 3, false},
      {"exit in a handler", "Global = {}\n",
       kLoopTable + "function LOOP.ActionNotify() exit(4) end\n", 0, 4, true},
      {"SIGINT, main script loops", "Global = {}\n" + loop, "", SIGINT, 128 + SIGINT, false},
      {"SIGTERM, handler loops", "Global = {}\n",
       kLoopTable + "function LOOP.ActionNotify()\n" + loop + "end\n", SIGTERM, 128 + SIGTERM,
       true},
  };
  for (const Case& c : cases) {
    WriteConfig({{"LOG", "1"}});
    WriteScripts(c.main, c.loop);
    ChildProcess game([&] { RunGame(exe, !c.loop.empty()); });
    if (c.signal) {
      ASSERT_TRUE(game.WaitForErrors("looping\n")) << c.what << "\n" << game.Errors();
      game.Signal(c.signal);
    }
    EXPECT_EQ(game.Wait(), c.status) << c.what << game.Errors();
    // The log goes to stderr too; neither a failure line nor a sanitizer report follows it.
    EXPECT_EQ(game.Errors().find("ombra: "), std::string::npos) << c.what;
    EXPECT_EQ(game.Errors().find("Sanitizer"), std::string::npos) << c.what << game.Errors();
    const std::string log = Log();
    if (c.signal) {
      EXPECT_NE(log.find("arrêt demandé, script interrompu"), std::string::npos) << c.what;
    }
    EXPECT_EQ(log.find("Moteur créé") != std::string::npos, c.created) << c.what;
    if (c.created) {
      EXPECT_TRUE(InOrder(log, {"Moteur créé", "Modules fermés", "Moteur détruit"})) << log;
    }
  }
}

TEST_F(CoreStartup, LogStaysOffUnlessTheOptionIsExactlyOne) {
  WriteConfig({{"LOG", "\"1 \""}});
  ASSERT_TRUE(CreateEngine(exe));
  RunPasses(3);
  DestroyEngine();
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bin" / "report.log"));
}

TEST_F(CoreStartup, WindowedDesktopDepthIsWrittenBack) {
  display->SetDesktopBitsPerPixel(32);
  WriteConfig({{"bUse32BitsScreen", "0"}});
  ASSERT_TRUE(CreateEngine(exe));
  EXPECT_EQ(CCore::GetInstance()->GetScreenFormat().GetId(), kFormatX8R8G8B8);
  std::string value;
  CCore::GetInstance()->GetOption("bUse32BitsScreen", value);
  EXPECT_EQ(value, "1");
  DestroyEngine();
}

TEST_F(CoreStartup, QuitEndsTheProgramAtTheNextDispatch) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  {
    coretest::CExitRecorder exit;
    CCore::GetInstance()->Quit();
    EXPECT_EQ(exit.code(), -1);
    RunPasses(1);
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
}

// What all panorama items share (the look, the steering settings, the camera lock) and the
// switches of every zone and sprite are the engine's: the next engine of the process starts with
// them as the first one did.
TEST_F(CoreStartup, ANewEngineStartsWithThePanoramasLookAndSettingsAfresh) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  CFrame& view = Panorama().ViewFrame();
  const CQuaternion start = view.GetOrientation(CFrame::Root());
  view.Rotate(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), 1.0f));
  CWarpItem::SetMouseVelocity(3.5f);
  CWarpItem::LockCamera(true);
  CWarpItem::LockWarp();
  CZoneItem::SetMouseEnabled(false);  // as a dialogue left on screen leaves it
  CZoneItem::SetHandleIsolatedZone(true);
  CSpwItem::SetMouseEnabled(false);
  CSpwItem::SetFPS(25);
  DestroyEngine();

  ASSERT_TRUE(CreateEngine(exe));
  EXPECT_EQ(Panorama().ViewFrame().GetOrientation(CFrame::Root()), start);
  EXPECT_EQ(CWarpItem::GetMouseVelocity(), 2.0f);
  EXPECT_FALSE(CWarpItem::IsCameraLocked());
  const float* dead = CWarpItem::GetCameraDeadScreen();
  EXPECT_EQ(std::vector<float>(dead, dead + 4), (std::vector<float>{0.1f, 0.9f, 0.1f, 0.9f}));
  EXPECT_TRUE(CZoneItem::IsMouseEnabled());
  EXPECT_FALSE(CZoneItem::IsHandleIsolatedZone());
  EXPECT_TRUE(CSpwItem::IsMouseEnabled());
  EXPECT_EQ(CSpwItem::GetFPS(), 15);
  DestroyEngine();
}

TEST_F(CoreStartup, SecondCreationIsRefused) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  CoreCreateParams params;
  EXPECT_FALSE(CCore::GetInstance()->Create(params));
  EXPECT_TRUE(CCore::GetInstance()->IsCreated());
  DestroyEngine();
}

// The loudest stretch of 4096 16-bit samples in a raw file (its root mean square); 0 until the
// file holds one.
double LoudestStretch(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kStretch = 4096;
  double loudest = 0;
  for (size_t start = 0; start + 2 * kStretch <= bytes.size(); start += 2 * kStretch) {
    double sum = 0;
    for (size_t i = start; i < start + 2 * kStretch; i += 2) {
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                             static_cast<uint8_t>(bytes[i + 1]) << 8);
      sum += static_cast<double>(v) * v;
    }
    loudest = std::max(loudest, std::sqrt(sum / kStretch));
  }
  return loudest;
}

// The demo starts in its panorama scene, whose sea ambience loops, and the music starts with the
// game: a headless run on SDL's disk audio driver writes sound, not silence.
TEST_F(CoreStartup, DemoAmbienceAndMusicReachTheAudioDevice) {
  WriteConfig({{"LOG", "1"}});
  const std::string raw = (dir.Path() / "audio.raw").string();
  ChildProcess game([&] {
    host::SetClockSource(nullptr);  // the device plays in real time, and so does the game
    host::SetSleepFunction(nullptr);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    RunGame(exe, false);
  });
  ASSERT_TRUE(coretest::WaitUntil([&] { return Log().find("Moteur créé") != std::string::npos; },
                                  testsupport::kGenerousWaitMs))
      << game.Errors();
  testsupport::WaitUntil([&] { return LoudestStretch(raw) > 100.0; }, testsupport::kGenerousWaitMs,
                         100);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 128 + SIGTERM) << game.Errors();
  EXPECT_GT(LoudestStretch(raw), 100.0);
  const std::string log = Log();
  EXPECT_EQ(log.find("Erreur( OggOpen )"), std::string::npos) << log;
  EXPECT_EQ(log.find("Son introuvable : <snd"), std::string::npos) << log;  // every ambience loads
}

}  // namespace
