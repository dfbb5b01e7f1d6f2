// The game object started as the game starts it, headless on the demo data root: its profiles,
// its commands, its screen and transition factories, the skip of a video and the disc prompt.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/InstallListWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "core/screen/Fader.h"
#include "core/screen/ScreenCrossFade.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "game/GameCore.h"
#include "game/GameSaveManager.h"
#include "image/Draw.h"
#include "image/MipImage.h"
#include "panorama/Jp6Loader.h"
#include "panorama/WarpItem.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/MusicManager.h"
#include "sound/SoundSystem.h"
#include "support/FakeClock.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ToolRun.h"
#include "text/GameFonts.h"
#include "ui/Interface.h"
#include "world/Scene.h"
#include "world/ZoneItem.h"

namespace fs = std::filesystem;

namespace {

using namespace Vorngen;

class GameCoreTest : public coretest::HeadlessEngineTest {
 protected:
  void Start(std::map<std::string, std::string> options = {}) {
    options.emplace("LOG", "1");
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    ASSERT_NE(game, nullptr);
  }
  void TearDown() override {
    DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // Starts a game object of that class in place of the one the executable makes, on the same
  // configuration, as CreateGame starts its own.
  template <class Game>
  void StartAs(Game*& made) {
    Start();
    made = new Game(exe + "/");  // reads the configuration
    DestroyEngine();
    CCore::SetInstance(made);
    game = made;
    CoreCreateParams params;
    params.dataRoot = root.c_str();
    params.mainInterface = new CInterface(1024, 768);
    params.saveManager = new CGameSaveManager();
    params.stringFile = authoring::kMainStringFile;
    params.fontCount = kGameFontCount;
    params.fonts = kGameFonts;
    ASSERT_TRUE(made->Start(params));
  }
  void Restart() {
    DestroyEngine();
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
  }
  // Extra texts in the engine's string table.
  void AddStrings(const std::map<int, std::string>& texts) {
    authoring::CStringFileWriter writer;
    for (const auto& [id, text] : texts) writer.Add(id, text);
    const std::string bytes = writer.Build();
    ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  std::string Users(const std::string& rest = {}) const {
    return (dir.Path() / "Users" / rest).string();
  }
  std::string ProfileFile(const std::string& profile, const char* file = "config.ini") const {
    std::ifstream in(dir.Path() / "Users" / profile / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Option(const char* key) const {
    std::string value;
    game->GetOption(key, value);
    return value;
  }
  // The command's result as text; "(none)" for no result.
  std::string Send(const char* name, const char* args = "") {
    const char* result = game->OnCommand(name, args);
    return result ? result : "(none)";
  }

  testsupport::FakeClock clock;
  CGameCore* game = nullptr;
};

// The keys of [OPTIONS] in the order the file holds them.
std::vector<std::string> KeysInOrder(const std::string& ini) {
  std::vector<std::string> keys;
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

// ---- start-up ----

TEST_F(GameCoreTest, FirstStartCreatesProfile1AndAppliesItAndASecondKeepsOne) {
  ASSERT_FALSE(fs::exists(Users()));
  Start({{"bUseHardware", "0"}, {"bUse32BitsScreen", "1"}, {"bScreenResolution", "0"}});
  EXPECT_TRUE(fs::is_directory(Users("Profile1")));
  const std::string options = ProfileFile("Profile1");
  EXPECT_EQ(KeysInOrder(options), (std::vector<std::string>{"sName", "bSubtitle", "bContextualHelp",
                                                            "bUseHardware", "bUse32", "nWarpSpeed",
                                                            "nResolution", "nVolume", "nAvatar"}));
  std::string value;
  EXPECT_TRUE(game->ReadProfileKey("Profile1", "bUse32", value));
  EXPECT_EQ(value, "1");
  EXPECT_EQ(game->GetProfileCount(), 1);
  EXPECT_EQ(game->GetProfileName(), "Profile1");
  EXPECT_EQ(Send("GetProfile"), "Profile1");
  EXPECT_EQ(Option("bUse32BitsSprites"), "1");           // written again from the profile
  EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 2.0f);  // warp speed 2
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();

  Restart();
  EXPECT_EQ(game->GetProfileCount(), 1);
  EXPECT_EQ(ProfileFile("Profile1"), options);
  EXPECT_EQ(game->GetProfileName(), "Profile1");
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// The window takes the game's title, text 1300 of the string table (the demo's "Ombra"), and
// keeps it when the display is reset.
TEST_F(GameCoreTest, TheWindowIsTitledByText1300) {
  Start();
  EXPECT_EQ(display->Title(), "Ombra");
  ASSERT_TRUE(game->ResetDevice());
  EXPECT_EQ(display->Title(), "Ombra");
}

// ---- profiles ----

// A profile folder made before the first start, and one whose creation was cut short, get the
// options they lack at start, keeping those they have; only the one that gets its name now is
// counted. What interrupted writes left beside the files is removed.
TEST_F(GameCoreTest, StartCompletesProfilesAndRemovesWhatInterruptedWritesLeft) {
  fs::create_directories(Users("Profile1"));
  dir.Write("Users/Anna/config.ini", "[OPTIONS]\nsName=Anna\nnVolume=40\nbSubtitle=\n");
  const char* stale[] = {"Users/Anna/config.ini.Ab12Cd", "Users/Anna/Media.ini.partXyZ123",
                         "Users/Profile1/score.dat.part000000", "bin/config.ini.partAAAAAA",
                         "bin/config.ini.k9K9k9"};
  const char* kept[] = {"Users/Anna/Save.001", "Users/Anna/notes.backup", "bin/other.ini.k9K9k9"};
  for (const char* name : stale) dir.Write(name, "x");
  for (const char* name : kept) dir.Write(name, "x");
  Start({{"bUseHardware", "0"}, {"bUse32BitsScreen", "1"}, {"bScreenResolution", "0"}});

  const std::string name187 = game->GetStringManager().GetString(187);
  EXPECT_EQ(ProfileFile("Profile1"),
            "[OPTIONS]\nsName=" + name187 +
                "0\nbSubtitle=1\nbContextualHelp=1\nbUseHardware=0\nbUse32=1\nnWarpSpeed=2\n"
                "nResolution=0\nnVolume=100\nnAvatar=1\n");
  EXPECT_EQ(ProfileFile("Anna"),
            "[OPTIONS]\nsName=Anna\nnVolume=40\nbSubtitle=1\nbContextualHelp=1\n"
            "bUseHardware=0\nbUse32=1\nnWarpSpeed=2\nnResolution=0\nnAvatar=1\n");
  EXPECT_EQ(game->GetProfileCount(), 1);
  for (const char* name : stale) {
    EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
    EXPECT_NE(Log().find("fichier temporaire supprimé : " + (dir.Path() / name).string()),
              std::string::npos)
        << name;
  }
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;

  const std::string anna = ProfileFile("Anna");
  Restart();
  EXPECT_EQ(ProfileFile("Anna"), anna);
  EXPECT_EQ(game->GetProfileCount(), 1);
}

// The scripts learn that an option or a seen media was not written ("0"), and the log says why,
// on a full disk and under a profile "folder" that is a file; the files stay as they were.
TEST_F(GameCoreTest, ProfileWritesThatFailAreAnsweredZeroAndLogged) {
  Start();
  EXPECT_EQ(Send("SetProfileVar", "nAvatar 2"), "(none)");
  EXPECT_EQ(Send("MediaView", "Video01"), "1");
  const std::string options = ProfileFile("Profile1");
  const std::string media = ProfileFile("Profile1", "Media.ini");
  std::string avatar, seen;
  std::string said;
  {
    testsupport::DebugChannelCapture log;
    testsupport::FileSizeLimit full(8);
    avatar = Send("SetProfileVar", "nAvatar 3");
    seen = Send("MediaView", "Video02");
    said = log.Text();
  }
  EXPECT_EQ(avatar, "0");
  EXPECT_EQ(seen, "0");
  EXPECT_NE(said.find("WriteProfileKey ) : écriture impossible de " +
                      (dir.Path() / "Users/Profile1/config.ini").string() + " (" +
                      std::strerror(EFBIG) + ")"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("AddSeenMedia ) : écriture impossible de " + game->SeenMediaFile() + " (" +
                      std::strerror(EFBIG) + ")"),
            std::string::npos)
      << said;
  EXPECT_EQ(ProfileFile("Profile1"), options);
  EXPECT_EQ(ProfileFile("Profile1", "Media.ini"), media);
  std::set<std::string> entries;
  for (const auto& entry : fs::directory_iterator(Users("Profile1")))
    entries.insert(entry.path().filename());
  EXPECT_EQ(entries, (std::set<std::string>{"Media.ini", "config.ini"}));

  std::ofstream(Users("Locked")) << "a file where a folder should be";
  Send("SetProfile", "Locked");
  EXPECT_EQ(Send("SetProfileVar", "nAvatar 3"), "0");
  EXPECT_EQ(Send("MediaView", "Video02"), "0");
  EXPECT_NE(Log().find(std::string("WriteProfileKey ) : écriture impossible de ") +
                       Users("Locked/config.ini") + " (" + std::strerror(ENOTDIR) + ")"),
            std::string::npos)
      << Log();
}

TEST_F(GameCoreTest, ProfileCreationCountsAndNamesFromTheStringTable) {
  Start();
  AddStrings({{187, "Joueur "}});
  EXPECT_TRUE(game->CreateProfile("Second"));
  EXPECT_FALSE(game->CreateProfile("Second"));  // exists: nothing written, not counted
  EXPECT_EQ(game->GetProfileCount(), 2);
  std::string name;
  EXPECT_TRUE(game->ReadProfileKey("Second", "sName", name));
  EXPECT_EQ(name, "Joueur 1");
}

TEST_F(GameCoreTest, HostileProfileNamesAreRefusedEverywhere) {
  Start();
  const std::string names[] = {"",     ".",        "..",       "../Evil",   "a/b",
                               "a\\b", "x\nsName", "bell\x07", "tab\there", std::string("n\0l", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_FALSE(IsSafeProfile(name));
    EXPECT_FALSE(game->CreateProfile(name));
    EXPECT_FALSE(game->SetProfile(name));
    EXPECT_FALSE(game->WriteProfileKey(name, "sName", "x"));
    if (name.find('\0') == std::string::npos) Send("SetProfile", name.c_str());
    EXPECT_EQ(game->GetProfileName(), "Profile1");
  }
  EXPECT_EQ(game->GetProfileCount(), 1);
  EXPECT_FALSE(fs::exists(dir.Path() / "Evil"));
  std::set<std::string> entries;
  for (const auto& entry : fs::directory_iterator(Users()))
    entries.insert(entry.path().filename().string());
  // The running game's lock file stands beside the one profile.
  EXPECT_EQ(entries, (std::set<std::string>{".lock", "Profile1"}));
}

TEST_F(GameCoreTest, EnumerationListsFolderProfilesByWholeName) {
  Start();
  fs::create_directory(Users("Alpha.beta"));
  fs::create_directory(Users("Zed"));
  std::ofstream(Users("notes.txt")) << "not a profile";
  std::vector<std::string> listed;
  std::string name;
  for (bool more = game->GetFirstProfile(name); more; more = game->GetNextProfile(name))
    listed.push_back(name);
  EXPECT_EQ(listed, (std::vector<std::string>{"Alpha.beta", "Profile1", "Zed"}));
  fs::remove_all(Users());
  EXPECT_FALSE(game->GetFirstProfile(name));
}

TEST_F(GameCoreTest, ApplyingAProfileSetsItsOptionsAndKeepsTheEngineValuesOfMissingKeys) {
  Start({{"bScreenResolution", "2"}, {"bUseHardware", "0"}, {"bUse32BitsScreen", "1"}});
  ASSERT_TRUE(game->CreateProfile("Bare"));
  // A profile edited by hand: no display keys, warp speed 9, volume 50, subtitles 2.
  std::ofstream(Users("Bare/config.ini")) << "[OPTIONS]\nnWarpSpeed=9\nnVolume=50\nbSubtitle=2\n";
  CWarpItem::SetSpeed(0.5f);
  CWarpItem::SetMouseVelocity(1.5f);
  game->GetMainInterface()->SetSubtitles(false);
  ASSERT_TRUE(game->SetProfile("Bare"));
  EXPECT_EQ(Option("bScreenResolution"), "2");
  EXPECT_EQ(Option("bUseHardware"), "0");
  EXPECT_EQ(Option("bUse32BitsScreen"), "1");
  EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 1.5f);
  float volume = 0.0f;
  if (GetWaveOutVolume(volume)) {
    EXPECT_NEAR(volume, 0.5f, 0.01f);
  }
  EXPECT_FALSE(game->GetMainInterface()->IsSubtitlesOn());

  std::ofstream(Users("Bare/config.ini"))
      << "[OPTIONS]\nnResolution=1\nbUse32=0\nnWarpSpeed=0\nbSubtitle=1\n";
  ASSERT_TRUE(game->SetProfile("Bare"));
  EXPECT_EQ(Option("bScreenResolution"), "1");
  EXPECT_EQ(Option("bUse32BitsSprites"), "0");
  EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 1.0f);
  EXPECT_TRUE(game->GetMainInterface()->IsSubtitlesOn());
}

// Each step of the warp speed, from the profile's "nWarpSpeed" and from "SetSpeed" alike: the
// panorama's edge-panning speed and the mouse velocity.
TEST_F(GameCoreTest, EveryWarpSpeedStepSetsItsPanningSpeedAndMouseVelocity) {
  Start();
  struct Step {
    const char* value;
    float edgeSpeed, mouseVelocity;
  };
  const Step steps[] = {{"0", 0.25f, 1.0f},
                        {"1", 0.5f, 1.5f},
                        {"2", 1.0f, 2.0f},
                        {"3", 1.5f, 2.5f},
                        {"4", 2.5f, 3.0f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.value);
    CWarpItem::SetSpeed(9.0f);
    CWarpItem::SetMouseVelocity(9.0f);
    std::ofstream(Users("Profile1/config.ini")) << "[OPTIONS]\nnWarpSpeed=" << step.value << "\n";
    ASSERT_TRUE(game->SetProfile("Profile1"));
    EXPECT_FLOAT_EQ(CWarpItem::GetSpeed(), step.edgeSpeed);
    EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), step.mouseVelocity);
    CWarpItem::SetSpeed(9.0f);
    CWarpItem::SetMouseVelocity(9.0f);
    Send("SetSpeed", step.value);
    EXPECT_FLOAT_EQ(CWarpItem::GetSpeed(), step.edgeSpeed);
    EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), step.mouseVelocity);
  }
}

TEST_F(GameCoreTest, SeenMediaAreListedOnceInAnyLetterCase) {
  Start();
  for (const char* media : {"Video01", "Video01", "video01", "Video02"})
    EXPECT_EQ(Send("MediaView", media), "1");
  // What the list cannot hold as one line of its own is not listed.
  const std::string tooLong(254, 'v');
  for (const char* media : {"bad\nline", "", tooLong.c_str()})
    EXPECT_EQ(Send("MediaView", media), "0");
  EXPECT_EQ(ProfileFile("Profile1", "Media.ini"), "Video01\nVideo02\n");
}

// A list grown far past what a player can see is read up to 4096 lines or 1 MiB, the rest
// logged and left in the file; the game adds nothing more to it, while what it reached is
// still listed.
TEST_F(GameCoreTest, SeenMediaListIsReadUpToItsBoundsAndAFullOneTakesNoMore) {
  Start();
  const auto line = [](int i) {
    char text[64];
    std::snprintf(text, sizeof text, "Picture Jpg\\m%06d.jpg Jpg\\t.jpg %d", i, i);
    return std::string(text);
  };
  std::string big;
  for (int i = 0; i < 100000; ++i) big += line(i) + "\n";
  std::ofstream(game->SeenMediaFile(), std::ios::binary) << big;
  CGameCore::SeenMediaList list;
  ASSERT_TRUE(game->ReadSeenMediaList(list, "Test"));
  ASSERT_EQ(list.lines.size(), 4096u);
  EXPECT_EQ(list.lines.front(), line(0));
  EXPECT_EQ(list.lines.back(), line(4095));
  EXPECT_FALSE(list.complete);
  EXPECT_NE(Log().find("Test ) : " + game->SeenMediaFile() +
                       " dépasse 4096 lignes ou 1048576 "
                       "octets, la suite est ignorée"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Send("MediaView", "PICTURE JPG\\M004095.JPG JPG\\T.JPG 4095"), "1");
  EXPECT_EQ(Send("MediaView", "Picture Jpg\\nouveau.jpg Jpg\\t.jpg 1"), "0");
  EXPECT_EQ(ProfileFile("Profile1", "Media.ini"), big);

  // One endless line: the bytes bound stops the reading.
  std::ofstream(game->SeenMediaFile(), std::ios::binary | std::ios::trunc)
      << std::string(8u << 20, 'x');
  ASSERT_TRUE(game->ReadSeenMediaList(list, "Test"));
  EXPECT_TRUE(list.lines.empty());
  EXPECT_FALSE(list.complete);
  EXPECT_EQ(Send("MediaView", "Video01"), "0");
  EXPECT_EQ(fs::file_size(game->SeenMediaFile()), 8u << 20);
}

// ---- commands ----

TEST_F(GameCoreTest, ProfileVariablesRoundTripAndRefuseWhatBreaksTheFile) {
  Start();
  Send("SetProfileVar", "nAvatar 3 trailing");
  EXPECT_EQ(Send("GetProfileVar", "nAvatar"), "3");
  // A missing key answers empty, not the previous answer.
  EXPECT_EQ(Send("GetProfileVar", "nMissing"), "");
  const std::string before = ProfileFile("Profile1");
  for (const char* args :
       {"a=b c", "[OPTIONS] x", "k v]", "k [v", "k v=w", "k\nx v", "NoBlank", " leading"}) {
    SCOPED_TRACE(testing::PrintToString(args));
    Send("SetProfileVar", args);
    EXPECT_EQ(ProfileFile("Profile1"), before);
  }
  EXPECT_EQ(Send("GetProfileVar", "k"), "");
}

TEST_F(GameCoreTest, CommandsActOnTheGameAndIgnoreMalformedArguments) {
  Start();
  EXPECT_EQ(Send("IsColorFilterEnabled"), "0");
  Send("enablecolorfilter");
  EXPECT_EQ(Send("IsColorFilterEnabled"), "1");
  Send("DisableColorFilter");
  EXPECT_EQ(Send("IsColorFilterEnabled"), "0");
  struct Filter {
    const char* args;
    uint32_t color;
  };
  for (const Filter& f : {Filter{"R=300 G=10", 0x00FF0A00u},
                          {"R=1 G=2 B=3 A=4", 0x04010203u},
                          {"R=-1 G=0 B=0 A=128", 0x80FF0000u},
                          {"G=5", 0u},
                          {"", 0u},
                          {"R=7 X=1 B=9", 0x00070000u}}) {
    Send("setcolorfilter", f.args);
    EXPECT_EQ(game->GetColorFilter(), f.color) << f.args;
  }

  EXPECT_EQ(Send("getprofile"), "(none)");  // matched exactly
  EXPECT_EQ(Send("NoSuchCommand"), "(none)");
  EXPECT_EQ(Send("MsgBox", "1 2 3 4"), "1");
  EXPECT_EQ(Send("MsgBox", "junk"), "1");

  CWarpItem::SetMouseVelocity(1.5f);
  Send("SetSpeed", "7");
  Send("SetSpeed", "");
  EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 1.5f);
  Send("SetSpeed", "4x");
  EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 3.0f);

  Send("ShowSubtitles", "0");
  EXPECT_FALSE(game->GetMainInterface()->IsSubtitlesOn());
  Send("ShowSubtitles", "1junk");
  EXPECT_TRUE(game->GetMainInterface()->IsSubtitlesOn());

  Send("RestaureCam");
  Send("SetHandleIsolatedZone", "1");
  EXPECT_TRUE(CZoneItem::IsHandleIsolatedZone());
  Send("SetHandleIsolatedZone", "0");
  EXPECT_FALSE(CZoneItem::IsHandleIsolatedZone());

  // A comic-strip command with no strip being created: refused, logged, no result.
  EXPECT_EQ(Send("SetComicsName", "1"), "(none)");
  EXPECT_NE(Log().find("SetComicsName ) : pas de bande dessinee en cours"), std::string::npos);

  EXPECT_EQ(Send("IsMusicPlaying"), game->GetMusicManager()->IsMusicPlaying() ? "1" : "0");
  Send("SetMusicLoopDelay", "x");
  Send("PlayAmbientMusic", "");
  Send("ChangeMusicVolume", "");
}

TEST_F(GameCoreTest, ShooterJournalAndVendingCommandsReachTheirData) {
  Start();
  Send("ShooterAddTarget", "Mouette 50 25 x");
  Send("ShooterAddTargetEx", "Bouee BoueeSpr 10 20 -30 40");
  Send("ShooterAddTargetEx", "Court CourtSpr 7");  // missing numbers are 0
  Send("ShooterAddBullet", "Balle 1");             // the whole argument is the name
  const CShooter::TargetMap& targets = game->GetShooter().GetTargets();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets.at("Mouette").sprite, "Mouette");
  EXPECT_FLOAT_EQ(targets.at("Mouette").halfWidth, 0.5f);
  EXPECT_FLOAT_EQ(targets.at("Mouette").halfHeight, 0.25f);
  EXPECT_FLOAT_EQ(targets.at("Mouette").offsetX, 0.0f);
  EXPECT_EQ(targets.at("Bouee").sprite, "BoueeSpr");
  EXPECT_FLOAT_EQ(targets.at("Bouee").offsetX, -0.3f);
  EXPECT_FLOAT_EQ(targets.at("Bouee").offsetY, 0.4f);
  EXPECT_FLOAT_EQ(targets.at("Court").halfHeight, 0.0f);
  EXPECT_EQ(game->GetShooter().GetBullets().count("Balle 1"), 1u);
  Send("ShooterRemoveTarget", "Bouee");
  Send("ShooterRemoveTarget", "Bouee");
  EXPECT_EQ(game->GetShooter().GetPendingCount(), 1u);
  Send("ShooterReset");
  EXPECT_TRUE(game->GetShooter().GetTargets().empty());
  EXPECT_EQ(game->GetShooter().GetPendingCount(), 0u);

  Send("AddNewsText", "120");
  Send("AddNewsText", "120");  // the same id: one entry
  Send("AddNewsVideo", "121 V_min.spr Video\\quai.hnm");
  Send("AddNewsComics", "121 a b");  // an id already there
  Send("AddNewsPicture", "122 Jpg\\plan.jpg --");
  Send("AddNewsSpr", "Spr\\lettre.spr");
  Send("AddNewsSpr", "SPR\\LETTRE.SPR");  // the same sprite in other case
  const std::vector<CNewsEntry>& news = game->GetJournal().Entries();
  ASSERT_EQ(news.size(), 4u);
  EXPECT_EQ(news[0], (CNewsEntry{kNewsText, 120, "", ""}));
  EXPECT_EQ(news[1], (CNewsEntry{kNewsVideo, 121, "V_min.spr", "Video\\quai.hnm"}));
  EXPECT_EQ(news[2], (CNewsEntry{kNewsPicture, 122, "Jpg\\plan.jpg", "--"}));
  EXPECT_EQ(news[3], (CNewsEntry{kNewsSprite, -1, "Spr\\lettre.spr", ""}));
  Send("FillJournal");
  EXPECT_TRUE(game->GetJournal().Entries().empty());

  EXPECT_EQ(Send("DistribSetObjectPrice", "Piece 5 3 2"), "1");
  EXPECT_EQ(Send("DistribSetObjectPrice", "Jeton"), "1");  // missing prices are -1
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectBuyPrice("Jeton"), -1);
  EXPECT_EQ(Send("DistribAddObject", "Piece"), "1");
  EXPECT_EQ(Send("DistribAddObject", "Inconnu"), "0");
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Piece"), 1);
  const int price = game->GetDistribCatalogue().GetDistribObjectPrice("Piece");
  EXPECT_EQ(Send("DistribCanSellObject", ("Piece " + std::to_string(9980 - price)).c_str()), "1");
  EXPECT_EQ(Send("DistribCanSellObject", ("Piece " + std::to_string(9981 - price)).c_str()), "0");
  EXPECT_EQ(Send("DistribCanSellObject", "Inconnu -20"), "1");  // 10000 - 20
  EXPECT_EQ(Send("DistribCanSellObject", "Inconnu -19"), "0");
  EXPECT_EQ(Send("DistribGetObjectSellPrice", "Piece"), "1");
  float sellPrice = -1;
  EXPECT_TRUE(CScriptFunction::GetGlobalFloat("bDistribObjectSellPrice", sellPrice));
  EXPECT_EQ(sellPrice, static_cast<float>(price));
  EXPECT_EQ(Send("DistribReInit"), "1");
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Piece"), 0);
}

TEST_F(GameCoreTest, IncludeRunsADataScriptAndRefusesNamesOutsideTheData) {
  WriteLooseRoot();
  authoring::CInstallListWriter list;
  list.SetGameVersion(1, 0, 0);
  for (const char* file :
       {authoring::kMainStringFile, authoring::kMainScriptFile, "Scp\\Interface.scp",
        authoring::kDemoMenuScript, "Scp\\Inc.scp", "Scp\\Bad.scp"})
    list.AddFile(file, 255, false);
  ASSERT_TRUE(list.Write(root + "CMN/CMN/INS/Install.ins"));
  dir.Write("datas/CMN/CMN/Scp/Inc.scp", "nIncluded = 7\n");
  dir.Write("datas/CMN/CMN/Scp/Bad.scp", "nIncluded = \n");
  dir.Write("Evil.scp", "nEvil = 1\n");
  Start();
  auto global = [&](const char* name) {
    ScriptValue value;
    return game->GetScriptManager().GetValueWithName(name, &value) && value.kind == 1 ? value.number
                                                                                      : -1.0;
  };
  for (const char* name : {"..\\..\\Evil.scp", "Scp\\..\\..\\..\\Evil.scp", "\\Evil.scp",
                           "/Evil.scp", "C:\\Evil.scp", "Scp\\Missing.scp", ""})
    EXPECT_EQ(Send("include", name), "(none)") << name;
  EXPECT_EQ(global("nEvil"), -1.0);
  Send("INCLUDE", "Scp\\Bad.scp");  // its error belongs to the script state
  Send("include", "Scp\\Inc.scp");
  EXPECT_EQ(global("nIncluded"), 7.0);
}

// ---- factories ----

CScriptedObject* NoModule(const char*) { return nullptr; }

TEST_F(GameCoreTest, ScreenFactoryMatchesNamesInAnyCaseAndUnknownNamesOpenNothing) {
  const GameScreenRow rows[] = {
      {"Ideogramme", &NoModule}, {"IdeogrammeViaInventaire", &NoModule}, {"ideogramme", &NoModule}};
  EXPECT_EQ(FindScreenRow(rows, "IDEOGRAMME"), &rows[0]);
  EXPECT_EQ(FindScreenRow(rows, "ideogrammeviainventaire"), &rows[1]);
  EXPECT_EQ(FindScreenRow(rows, "Ideogram"), nullptr);
  EXPECT_EQ(FindScreenRow(rows, nullptr), nullptr);
  // The game's own rows: whole names in any case.
  for (const char* name : {"Menus", "MENUS", "menus", "MsgBox", "msgbox"})
    EXPECT_NE(FindScreenRow(GameScreenRows(), name), nullptr) << name;
  for (const char* name : {"Menu", "MenusX", " Menus", "Msg", ""})
    EXPECT_EQ(FindScreenRow(GameScreenRows(), name), nullptr) << name;
  Start();
  const size_t queued = game->GetQueuedCommandCount();
  EXPECT_EQ(game->CreateModule("NoSuchScreen"), nullptr);
  EXPECT_EQ(game->GetQueuedCommandCount(), queued);
  RunPasses(clock, 1);  // the start screen opens at the first frame
  ASSERT_NE(game->GetActiveModule(), nullptr);
  EXPECT_EQ(game->GetActiveModule()->GetTypeName(), "Menus");
  DestroyEngine();
  Start({{"sLoadAndSet", "1"}});  // a save to load: no start screen
  RunPasses(clock, 1);
  EXPECT_EQ(game->GetActiveModule(), nullptr);
}

TEST_F(GameCoreTest, TransitionFactoryMakesEachKindWithItsDuration) {
  Start();
  struct Kind {
    int kind;
    bool fader;
    int duration;
  };
  for (const Kind& k : {Kind{1, false, 350},
                        {25, false, 350},
                        {10, false, 2000},
                        {32000, true, 700},
                        {32001, true, 700},
                        {33000, true, 2000},
                        {40000, true, 700}}) {
    CTransition* made = game->CreateTransition(k.kind);
    ASSERT_NE(made, nullptr) << k.kind;
    EXPECT_EQ(made, game->GetGameTransition());
    auto* fade = dynamic_cast<CCrossFade*>(made);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(dynamic_cast<CFader*>(made) != nullptr, k.fader) << k.kind;
    EXPECT_EQ(fade->GetDuration(), k.duration) << k.kind;
  }
  CTransition* kept = game->GetGameTransition();
  for (int kind : {0, 5, 15, 20, 31999, -1}) {
    EXPECT_EQ(game->CreateTransition(kind), nullptr) << kind;
    EXPECT_EQ(game->GetGameTransition(), kept);
  }
}

// ---- saves ----

// A slot save holds the screen as a 280 x 208 picture after its header; loading it shows that
// picture.
TEST_F(GameCoreTest, SlotSavesHoldA280By208ThumbnailOfTheScreenThatLoadingShows) {
  Start();
  game->DisplayMenu(false);
  RunPasses(clock, 30);
  CSaveManager* saves = game->GetSaveManager();
  ASSERT_NE(saves, nullptr);
  EXPECT_EQ(saves->GetThumbnailWidth(), 280);
  EXPECT_EQ(saves->GetThumbnailHeight(), 208);
  // The screen: red on the left half, blue on the right.
  const int w = game->GetGameWidth(), h = game->GetGameHeight();
  FillRect(BackBufferSurface, CIntRect(0, 0, w / 2 - 1, h - 1), CColor(0xFFFF0000));
  FillRect(BackBufferSurface, CIntRect(w / 2, 0, w - 1, h - 1), CColor(0xFF0000FF));
  ASSERT_TRUE(saves->CaptureThumbnail());
  ASSERT_TRUE(saves->Enumerate(game->GetProfileName().c_str()));  // as the save page lists them
  ASSERT_TRUE(saves->Save(1, "Phare", 0));
  ASSERT_TRUE(fs::is_regular_file(Users("Profile1/Save.001")));

  const std::string path = saves->SlotPath(1);
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  CMemorySaveInput in(bytes);
  char signature[3];
  uint8_t version = 0;
  int32_t count = 0, user = 0, width = 0, height = 0;
  std::string description, date;
  bool hasUser = false;
  ASSERT_TRUE(in.Read(signature, sizeof signature) && ReadSaveByte(in, version) &&
              ReadSaveInt32(in, count) && ReadSaveText(in, description, "description") &&
              ReadSaveText(in, date, "date") && ReadSaveUserBlock(in, hasUser, user) &&
              ReadSaveThumbnailSize(in, width, height));
  EXPECT_EQ(description, "Phare");
  const testsupport::ToolRun dump = testsupport::RunTool("savetool", "dump '" + path + "'");
  EXPECT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("thumbnail: 280 x 208\n"), std::string::npos) << dump.output;
  for (const char* section :
       {": journal, 0 entries, page 1 of 1\n", ": inventory, tab 0,", ": interface states\n"})
    EXPECT_NE(dump.output.find(section), std::string::npos) << section << dump.output;
  ASSERT_EQ(width, 280);
  ASSERT_EQ(height, 208);
  std::vector<uint8_t> pixels(280 * 208 * 4);
  ASSERT_TRUE(in.Read(pixels.data(), pixels.size()));
  auto argb = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 280 + x) * 4];
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24) & 0xFFFFFF;
  };
  for (int y : {0, 100, 207}) {
    EXPECT_EQ(argb(0, y), 0xFF0000u) << y;
    EXPECT_EQ(argb(135, y), 0xFF0000u) << y;
    EXPECT_EQ(argb(144, y), 0x0000FFu) << y;
    EXPECT_EQ(argb(279, y), 0x0000FFu) << y;
  }

  // Loaded from the listing, the picture is shown at its size.
  ASSERT_TRUE(saves->Enumerate(game->GetProfileName().c_str()));
  ASSERT_TRUE(saves->Load(1, 0));
  EXPECT_TRUE(saves->IsThumbnailLoaded());
  ClearImage(BackBufferSurface, CColor(0xFF000000));
  saves->DrawThumbnail(20, 30, BackBufferSurface);
  EXPECT_TRUE(PixelIs(20, 30, 0xFFFF0000));
  EXPECT_TRUE(PixelIs(20 + 135, 30 + 207, 0xFFFF0000));
  EXPECT_TRUE(PixelIs(20 + 144, 30, 0xFF0000FF));
  EXPECT_TRUE(PixelIs(20 + 279, 30 + 207, 0xFF0000FF));
  EXPECT_TRUE(PixelIs(20 + 280, 30 + 100, 0xFF000000));
  EXPECT_TRUE(PixelIs(20 + 100, 30 + 208, 0xFF000000));
  EXPECT_EQ(Log().find("Erreur ( CSaveManager"), std::string::npos) << Log();
}

// A script saves before any save page has listed the profile's saves: the save still goes to the
// current profile's folder, and follows the profile when it changes.
TEST_F(GameCoreTest, SavesGoToTheCurrentProfilesFolderBeforeAnyListing) {
  Start();
  CSaveManager* saves = game->GetSaveManager();
  ASSERT_NE(saves, nullptr);
  ASSERT_TRUE(saves->Save(7, "Avant la liste", 0));
  EXPECT_TRUE(fs::is_regular_file(Users("Profile1/Save.007")));
  EXPECT_FALSE(fs::exists(Users("Save.007")));
  ASSERT_TRUE(game->CreateProfile("Second"));
  ASSERT_TRUE(game->SetProfile("Second"));
  ASSERT_TRUE(saves->Save(3, "Second", 0));
  EXPECT_TRUE(fs::is_regular_file(Users("Second/Save.003")));
  EXPECT_FALSE(saves->SetProfile("../Profile1"));
  EXPECT_EQ(saves->GetProfile(), "Second");
}

// ---- developer overlay ----

// Where the bitmap font puts white pixels for the text drawn at (x, y).
std::vector<CIntPoint> TextPixels(const char* text, int x, int y) {
  CMipImage scratch;
  EXPECT_TRUE(scratch.Create(2048, 128, CPixelFormat(kFormatA8R8G8B8)));
  ClearImage(scratch, CColor(0xFF000000));
  CImageLockScope lock;
  lock.Add(scratch, CImage::kLockWrite);
  DrawBitmapText(scratch, CIntPoint(x, y), text, CColor(0xFFFFFFFF));
  std::vector<CIntPoint> points;
  for (int row = 0; row < 128; ++row) {
    const uint8_t* p = scratch.Row(row);
    for (int column = 0; column < 2048; ++column)
      if (p[column * 4] == 0xFF) points.emplace_back(column, row);
  }
  return points;
}

// A game whose developer mode the test sets (the option would also move the data root).
class DeveloperGame : public CGameCore {
 public:
  using CGameCore::CGameCore;
  void SetDevMode(bool on) { m_devMode = on; }
};

// While S is held in developer mode the top-right corner shows the scene's name, the script's
// "nQI" once it exists, the mouse position and the megabytes the scene's items and its sprites
// hold, white over a black shadow; without S, or outside developer mode, nothing.
TEST_F(GameCoreTest, HoldingSInDeveloperModeShowsTheSceneTheQITheMouseAndTheMemory) {
  DeveloperGame* developer = nullptr;
  StartAs(developer);
  game->DisplayMenu(false);
  RunPasses(clock, 30);
  ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  // The scene counts the memory of what it shows: its panorama's six faces (at least the
  // faces' pixels at the back buffer's depth), and the files of its animated sprites, the gull
  // and the lamp's lens.
  CScene* lanterne = game->PeekCurScene();
  ASSERT_NE(lanterne, nullptr);
  const size_t sceneBytes = lanterne->GetItemMemory(), spriteBytes = lanterne->GetSpriteMemory();
  CJP6Loader panorama(game->GetFileManager());
  ASSERT_TRUE(panorama.CheckVersion("v2.00.00"));
  ASSERT_TRUE(panorama.Open("Pan\\lanterne.jp6"));
  const size_t side = static_cast<size_t>(panorama.GetWidth());
  panorama.Close();
  const size_t faces = 6 * side * side * BackBufferSurface.BytesPerPixel();
  EXPECT_GE(sceneBytes, faces);
  EXPECT_LT(sceneBytes, 2 * faces);
  size_t files = 0;
  for (const char* name : {"Spr\\mouette.spw", "Spr\\lumiere.spw"}) {
    FileHandle sprite = 0;
    ASSERT_TRUE(game->GetFileManager().Open(sprite, name, "rb")) << name;
    files += static_cast<size_t>(game->GetFileManager().GetSize(sprite));
    game->GetFileManager().Close(sprite);
  }
  EXPECT_EQ(spriteBytes, files);
  struct Case {
    bool devMode;
    bool held;
    bool withQI;
  };
  for (const Case& c : {Case{true, true, false}, Case{true, false, false}, Case{true, true, true},
                        Case{false, true, true}, Case{true, false, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "dev " << c.devMode << " held " << c.held << " QI " << c.withQI);
    developer->SetDevMode(c.devMode);
    const float qi = 42.75f;
    if (c.withQI) {
      ASSERT_TRUE(game->GetScriptManager().SetValueWithName("nQI", 1, &qi));
    }
    InputState.mouseX = 300;
    InputState.mouseY = 400;
    InputState.keys[KeyCodeOf(31)] = c.held ? 1 : 0;
    RunPasses(clock, 2);
    InputState.keys[KeyCodeOf(31)] = 0;

    const int x = game->GetGameWidth() - 132;
    struct Line {
      const char* text;
      int y;
      bool shown;
    };
    const bool shown = c.devMode && c.held;
    char sceneLine[32], spritesLine[32];
    std::snprintf(sceneLine, sizeof sceneLine, "Scene: %.2f", sceneBytes / 1048576.0);
    std::snprintf(spritesLine, sizeof spritesLine, "Sprites: %.2f", spriteBytes / 1048576.0);
    for (const Line& line :
         {Line{"Lanterne", 8, shown}, Line{"QI: 42", 23, shown && c.withQI},
          Line{" 300  400", 38, shown}, Line{sceneLine, 53, shown}, Line{spritesLine, 68, shown}}) {
      const std::vector<CIntPoint> points = TextPixels(line.text, x, line.y);
      ASSERT_FALSE(points.empty());
      int white = 0;
      for (const CIntPoint& p : points) white += PixelIs(p.x, p.y, 0xFFFFFFFF);
      EXPECT_EQ(white, line.shown ? static_cast<int>(points.size()) : 0) << line.text;
    }
  }
}

// ---- video skip and disc prompt ----

TEST_F(GameCoreTest, SkipFiresOncePerPressAndNeverForAClickHeldBefore) {
  Start();
  auto step = [&](bool before, bool now, bool space) {
    game->SetButtonDownBefore(0, before);
    game->SetButtonDown(0, now);
    InputState.keys[KeyCodeOf(57)] = space ? 1 : 0;
    return game->IsSkipPressed("", true);
  };
  EXPECT_FALSE(step(true, true, false));  // held since before the video
  EXPECT_TRUE(step(false, true, false));  // a new click
  EXPECT_FALSE(step(true, true, false));  // still held: once, and the click is eaten
  EXPECT_FALSE(game->ButtonDown(0));
  EXPECT_FALSE(step(true, false, false));  // released
  EXPECT_TRUE(step(false, false, true));   // Space
  EXPECT_FALSE(step(false, false, true));
  EXPECT_FALSE(step(false, false, false));
  EXPECT_TRUE(step(false, false, true));
  InputState.keys[KeyCodeOf(57)] = 0;
}

// Drive labels of a system that has drives.
class LabelledGame : public CGameCore {
 public:
  using CGameCore::CGameCore;
  bool ReadDriveLabel(int drive, std::string& label) override {
    probed.push_back(drive);
    auto it = labels.find(drive);
    if (it == labels.end()) return false;
    label = it->second;
    return true;
  }
  std::map<int, std::string> labels;
  std::vector<int> probed;
};

TEST_F(GameCoreTest, MediaDriveIsTheFirstWhoseLabelIsTheDiscsSubstitutedAlone) {
  LabelledGame* labelled = nullptr;
  StartAs(labelled);
  AddStrings({{4987, "QZ8 %s %n 100%% CD%d"}, {4986, "Insérez le disque"}, {1300, "Ombra"}});
  EXPECT_EQ(labelled->GetMediaPromptText(1), "Insérez le disque");
  EXPECT_EQ(labelled->GetMediaPromptCaption(), "Ombra");
  EXPECT_EQ(labelled->FindMediaDrive(2), 0);
  EXPECT_EQ(labelled->probed.front(), 2);
  EXPECT_EQ(labelled->probed.back(), 25);
  EXPECT_EQ(labelled->probed.size(), 24u);
  labelled->labels = {{0, "QZ8 %s %n 100% CD2"},
                      {4, "other"},
                      {6, "qz8 %S %N 100% cd2"},
                      {7, "QZ8 %s %n 100% CD2"}};
  EXPECT_EQ(labelled->FindMediaDrive(2 + 256), 6);
  // The plain game has no drive letters: no disc is ever found.
  CGameCore plain(exe + "/");
  EXPECT_EQ(plain.FindMediaDrive(1), 0);
}

}  // namespace
