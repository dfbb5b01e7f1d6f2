// The game commands that scripts send through SendCommand: a table of names, each with the
// code that reads its argument text and acts on the game object.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/files/FileManager.h"
#include "game/CommandArgs.h"
#include "game/GameCore.h"
#include "game/screens/ComicsScreen.h"
#include "game/screens/JournalScreen.h"
#include "host/Paths.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "sound/MusicManager.h"
#include "ui/Interface.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {
// Handlers return a pointer to text that must outlive the call, and these literals do. Null means
// that a command has no answer to give.
constexpr const char* kYes = "1";
constexpr const char* kNo = "0";

// ---- scripts and profiles ----

// A script file of the data, run in the script state; a name that climbs out of the data or
// is absolute runs nothing.
const char* Include(CGameCore& game, const char* args) {
  // args must not be null here, since a std::string is built straight from it; CArgReader is the
  // one that takes null as empty text.
  const std::string name = args;
  // The colon test refuses names that start with a drive, such as "C:x.scp", in addition to what
  // IsSafeDataName turns down.
  if (name.empty() || !host::IsSafeDataName(name) || (name.size() > 1 && name[1] == ':')) {
    LogMessage("Erreur ( CGameCore \\ include ) : nom de script refusé !\n");
    return nullptr;
  }
  CFileManager& files = game.GetFileManager();
  FileHandle handle;
  // A file that cannot be opened ends the command without a log line here; a refused name and a
  // failed read are logged.
  if (!files.Open(handle, name.c_str(), "rb")) return nullptr;
  const int size = files.GetSize(handle);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // An empty file reads 0 bytes of 0 and goes on to run as an empty script. A negative size also
  // leaves the text empty, but then 0 differs from the size and the command stops at the check
  // below.
  const int read = text.empty() ? 0 : files.Read(handle, text.data(), size);
  // Closed before the result is checked, so the failure path does not leave the file open.
  files.Close(handle);
  if (read != size) {
    LogMessage("Erreur ( CGameCore \\ include ) : lecture impossible de %s !\n", name.c_str());
    return nullptr;
  }
  // The result of the run is not passed on: a script gets null from include whether the file ran
  // or not.
  game.GetScriptManager().RunBuffer(text.data(), text.size(), name.c_str());
  return nullptr;
}

const char* SetProfileCommand(CGameCore& game, const char* args) {
  game.SetProfile(args);
  return nullptr;
}

// The pointer leads into the profile name held by the game. GetProfileName must therefore go on
// returning a reference; a string returned by value would be destroyed before the caller read it.
const char* GetProfile(CGameCore& game, const char*) { return game.GetProfileName().c_str(); }

// No result once written; "0" when nothing was written.
const char* SetProfileVar(CGameCore& game, const char* args) {
  const std::string text = args;
  // The first blank ends the key, and the value is the next single word: "lang fr extra" writes
  // "fr" under "lang". "lang " has a blank but no word, so it writes an empty value, while "lang"
  // alone writes nothing and answers "0".
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return kNo;
  std::string value;
  CArgReader(text.c_str() + blank + 1).Word(value);
  const bool written =
      game.WriteProfileKey(game.GetProfileName(), text.substr(0, blank).c_str(), value.c_str());
  return written ? nullptr : kNo;
}

// The key's value, or an empty text when the key is missing or empty: a script never reads
// the answer to an earlier key.
const char* GetProfileVar(CGameCore& game, const char* args) {
  // The answer is kept in the game object so that the returned pointer stays valid after this
  // function ends. The next GetProfileVar overwrites it, so a caller that needs the text for
  // longer must copy it.
  std::string& answer = game.ProfileVarAnswer();
  answer.clear();
  game.ReadProfileKey(game.GetProfileName(), args, answer);
  return answer.c_str();
}

const char* SetSpeed(CGameCore&, const char* args) {
  CGameCore::ApplyWarpSpeed(args);
  return nullptr;
}

// ---- interface and view ----

const char* ShowSubtitles(CGameCore& game, const char* args) {
  // FlagOn looks at the first character only: "1" and "10" switch subtitles on, "true" and " 1"
  // switch them off. Without a main interface the command does nothing.
  if (CInterface* ui = game.GetMainInterface()) ui->SetSubtitles(FlagOn(args));
  return nullptr;
}

const char* SetCenterView(CGameCore& game, const char* args) {
  game.CenterView(FlagOn(args));
  return nullptr;
}

const char* IsColorFilterEnabled(CGameCore& game, const char*) {
  return game.IsColorFilterEnabled() ? kYes : kNo;
}

const char* EnableColorFilter(CGameCore& game, const char*) {
  game.EnableColorFilter(true);
  return nullptr;
}

const char* DisableColorFilter(CGameCore& game, const char*) {
  game.EnableColorFilter(false);
  return nullptr;
}

const char* SetColorFilter(CGameCore& game, const char* args) {
  int r = 0, g = 0, b = 0, a = 0;
  CArgReader in(args);
  // The chain stops at the first part that does not match, and the components after it stay 0. The
  // blank in " G=" also matches no blank at all, so "R=1G=2" is read too.
  in.Literal("R=") && in.Int(r) && in.Literal(" G=") && in.Int(g) && in.Literal(" B=") &&
      in.Int(b) && in.Literal(" A=") && in.Int(a);
  // The filter is set whatever was read. "R=255 G=128 B=0 A=64" gives 0x40FF8000, while "R=10"
  // alone gives 0x000A0000, with alpha 0.
  game.SetColorFilter(PackColor(r, g, b, a));
  return nullptr;
}

const char* RestaureCam(CGameCore& game, const char*) {
  // Only sets a flag on the game; no camera is moved at this point.
  game.SetRestoreOrientation(true);
  return nullptr;
}

const char* SetHandleIsolatedZone(CGameCore&, const char* args) {
  // A setting of the CZoneItem class, not of one zone, which is why the game object is not used.
  CZoneItem::SetHandleIsolatedZone(FlagOn(args));
  return nullptr;
}

// ---- screens ----

const char* MsgBox(CGameCore& game, const char* args) {
  int text = 0, b1 = -1, b2 = -1, b3 = -1;
  CArgReader in(args);
  // Numbers that are missing keep -1: "120 5" opens text 120 with 5, -1 and -1. The box is opened
  // even when no number could be read, with text 0.
  in.Int(text) && in.Int(b1) && in.Int(b2) && in.Int(b3);
  game.OpenMsgBox(text, b1, b2, b3);
  return kYes;
}

const char* MediaView(CGameCore& game, const char* args) {
  // The whole argument text is passed on, blanks included, and the script is told whether
  // AddSeenMedia accepted it.
  return game.AddSeenMedia(args) ? kYes : kNo;
}

const char* PlayComics(CGameCore& game, const char* args) {
  game.OpenComics(args);
  return nullptr;
}

// ---- the comic strip being created: its script fills the module ----

// The active module as a comic strip; null, logged, when the active module is none.
CComicsModule* ActiveComics(CGameCore& game, const char* command) {
  // The cast also gives null when there is no active module, so both cases are logged and refused
  // alike. Callers must test the result before using it.
  auto* comics = dynamic_cast<CComicsModule*>(game.GetActiveModule());
  if (!comics)
    LogMessage("Erreur ( CGameCore \\ %s ) : pas de bande dessinee en cours, refuse !\n", command);
  return comics;
}

const char* SetComicsName(CGameCore& game, const char* args) {
  std::string name;
  // Only the first word counts. A blank argument leaves the name empty, and the empty name is
  // still set on the comic strip.
  CArgReader(args).Word(name);
  if (CComicsModule* comics = ActiveComics(game, "SetComicsName")) comics->SetSpriteName(name);
  return nullptr;
}

const char* SetComicsSnd(CGameCore& game, const char* args) {
  std::string name;
  CArgReader(args).Word(name);
  if (CComicsModule* comics = ActiveComics(game, "SetComicsSnd")) comics->SetSoundName(name);
  return nullptr;
}

// "%d %d": a panel and its time in ms; missing numbers are 0.
const char* SetComicsFrameTime(CGameCore& game, const char* args) {
  int panel = 0, ms = 0;
  // Both numbers are optional: "3" sets panel 3 to 0 ms. The arguments are read before the module
  // is looked up, so without a comic strip they are simply dropped.
  CArgReader(args).Ints(panel, ms);
  if (CComicsModule* comics = ActiveComics(game, "SetComicsFrameTime"))
    comics->SetFrameTime(panel, ms);
  return nullptr;
}

// "%d %d %s": a panel, a text id and the mode word.
const char* SetComicsFrameText(CGameCore& game, const char* args) {
  int panel = 0, id = 0;
  std::string mode;
  CArgReader in(args);
  // A number that cannot be read stops the chain, so the mode stays empty and ComicsTextModeOf has
  // to cope with an empty word.
  in.Int(panel) && in.Int(id) && in.Word(mode);
  if (CComicsModule* comics = ActiveComics(game, "SetComicsFrameText"))
    comics->SetFrameText(panel, id, ComicsTextModeOf(mode));
  return nullptr;
}

const char* SetComicsClear(CGameCore& game, const char* args) {
  int value = 0;
  CArgReader(args).Int(value);
  // The number has to be exactly 1. This differs from FlagOn: "10" is false here, and " 1" is true
  // because blanks are skipped.
  if (CComicsModule* comics = ActiveComics(game, "SetComicsClear")) comics->SetClear(value == 1);
  return nullptr;
}

// "%d %d %d": red, green, blue, opaque.
const char* SetComicsColorTxt(CGameCore& game, const char* args) {
  int r = 0, g = 0, b = 0;
  CArgReader(args).Ints(r, g, b);
  // PackColor limits each part, so 300 becomes 255, and so does -1, which is very large when read
  // as unsigned.
  if (CComicsModule* comics = ActiveComics(game, "SetComicsColorTxt"))
    comics->SetTextColor(CColor(PackColor(r, g, b, 255)));
  return nullptr;
}

// ---- the shooter ----

// "%s %d %d" then a word: the target is its own sprite, without offsets.
const char* ShooterAddTarget(CGameCore& game, const char* args) {
  std::string name;
  int halfWidth = 0, halfHeight = 0;
  CArgReader in(args);
  // The word after the numbers is left unread. Sizes that are missing stay 0, and the target is
  // added all the same.
  in.Word(name) && in.Int(halfWidth) && in.Int(halfHeight);
  game.GetShooter().AddTarget(name.c_str(), name.c_str(), halfWidth, halfHeight, 0, 0);
  return nullptr;
}

// "%s %s %d %d %d %d" then a word.
const char* ShooterAddTargetEx(CGameCore& game, const char* args) {
  std::string name, sprite;
  int n[4] = {0, 0, 0, 0};
  CArgReader in(args);
  in.Word(name) && in.Word(sprite) && in.Int(n[0]) && in.Int(n[1]) && in.Int(n[2]) && in.Int(n[3]);
  game.GetShooter().AddTarget(name.c_str(), sprite.c_str(), n[0], n[1], n[2], n[3]);
  return nullptr;
}

// The method is a template argument, so each CShooter method gets its own plain function that fits
// a table row without carrying any data. The argument text is passed whole, not cut at a blank.
template <void (CShooter::*Act)(const char*)>
const char* ShooterByName(CGameCore& game, const char* args) {
  (game.GetShooter().*Act)(args);
  return nullptr;
}

const char* ShooterAddExplosion(CGameCore& game, const char* args) {
  std::string sprite, item;
  CArgReader in(args);
  // Sprite first, then item, in the order AddExplosion takes them. A missing word is passed as an
  // empty string.
  in.Word(sprite) && in.Word(item);
  game.GetShooter().AddExplosion(sprite.c_str(), item.c_str());
  return nullptr;
}

const char* ShooterReset(CGameCore& game, const char*) {
  game.GetShooter().Reset();
  return nullptr;
}

// ---- the journal's entries ----

const char* AddNewsText(CGameCore& game, const char* args) {
  CNewsEntry entry;
  entry.kind = kNewsText;
  // Without a readable number the id keeps the value that CNewsEntry starts with, and the entry is
  // added anyway.
  CArgReader(args).Int(entry.id);
  game.GetJournal().AddNewsEntry(entry);
  return nullptr;
}

// "%d %s %s": an id and two words; the kind comes from the row.
template <int Kind>
const char* AddNewsWithFiles(CGameCore& game, const char* args) {
  CNewsEntry entry;
  entry.kind = Kind;
  CArgReader in(args);
  // An unreadable id also loses both words, since the chain stops there: "a.avi b.avi" without a
  // number adds an entry with neither file.
  in.Int(entry.id) && in.Word(entry.first) && in.Word(entry.second);
  game.GetJournal().AddNewsEntry(entry);
  return nullptr;
}

const char* AddNewsSpr(CGameCore& game, const char* args) {
  CNewsEntry entry;
  entry.kind = kNewsSprite;
  CArgReader(args).Word(entry.first);
  // Unlike the other news commands, this one adds nothing when its word is missing.
  if (!entry.first.empty()) game.GetJournal().AddNewsEntry(entry);
  return nullptr;
}

// A page turn of the journal screen, when it is the current interface.
template <void (CJournalInterface::*Turn)()>
const char* TurnJournal(CGameCore& game, const char*) {
  // The cast finds out whether the current interface is the journal; with any other interface, or
  // none, the command has no effect.
  if (auto* journal = dynamic_cast<CJournalInterface*>(game.GetCurInterface())) (journal->*Turn)();
  return nullptr;
}

const char* FillJournal(CGameCore& game, const char*) {
  // The journal is only emptied here; entries come in through the AddNews commands.
  game.GetJournal().ClearJournal();
  return nullptr;
}

// ---- the vending machine's catalogue ----

const char* DistribReInit(CGameCore& game, const char*) {
  game.GetDistribCatalogue().ResetDistribStock();
  return kYes;
}

// "%s %d %d %d": missing numbers are -1.
const char* DistribSetObjectPrice(CGameCore& game, const char* args) {
  std::string name;
  int n[3] = {-1, -1, -1};
  CArgReader in(args);
  // The name must come first. A price that cannot be read leaves itself and those after it at -1,
  // so "cola 50" passes 50, -1 and -1, and the answer is "1" in any case.
  in.Word(name) && in.Int(n[0]) && in.Int(n[1]) && in.Int(n[2]);
  game.GetDistribCatalogue().SetDistribObjectPrice(name, n[0], n[1], n[2]);
  return kYes;
}

const char* DistribAddObject(CGameCore& game, const char* args) {
  return game.GetDistribCatalogue().AddDistribObject(args) ? kYes : kNo;
}

// "%s %d": a name and an amount (-1 when missing); whether amount + price is at most 9980.
const char* DistribCanSellObject(CGameCore& game, const char* args) {
  std::string name;
  int amount = -1;
  CArgReader in(args);
  in.Word(name) && in.Int(amount);
  // Added in 64 bits, as an amount near the top of int plus a price would overflow an int.
  const int64_t total = int64_t{amount} + game.GetDistribCatalogue().GetDistribObjectPrice(name);
  // The limit itself still passes: 9000 with a price of 980 makes 9980 and answers "1", and one
  // more answers "0".
  return total <= 9980 ? kYes : kNo;
}

const char* DistribGetObjectSellPrice(CGameCore& game, const char* args) {
  // The price goes back to the script as a float in this global. The "1" returned below is no
  // price, so the script has to read the global after the command.
  CScriptFunction::SetGlobalFloat(
      "bDistribObjectSellPrice",
      static_cast<float>(game.GetDistribCatalogue().GetDistribObjectPrice(args)));
  return kYes;
}

// ---- music ----

template <void (*Act)(CMusicManager&, const char*)>
const char* Music(CGameCore& game, const char* args) {
  // Act is fixed at compile time, which lets the small functions below share this one test.
  // Without a music manager the command is ignored.
  if (CMusicManager* music = game.GetMusicManager()) Act(*music, args);
  return nullptr;
}

// "%d %s": a volume and a file; a missing volume is 0, a missing file empty.
void ReadVolumeAndFile(const char* args, int& volume, std::string& file) {
  CArgReader in(args);
  // The volume has to come first: "80 theme" gives 80 and "theme", but "theme" alone fails at the
  // number, so the file is not read either and the volume stays 0.
  in.Int(volume) && in.Word(file);
}

// Gives 0 when no number can be read, so the commands built on it cannot tell a missing number
// from a 0. Text after the digits is ignored: "12abc" gives 12.
int ReadNumber(const char* args) {
  int n = 0;
  CArgReader(args).Int(n);
  return n;
}

void PlayAmbient(CMusicManager& music, const char* args) {
  int volume = 0;
  std::string file;
  ReadVolumeAndFile(args, volume, file);
  music.Playmusic(file, volume);
}
void PlayOverride(CMusicManager& music, const char* args) {
  int volume = 0;
  std::string file;
  ReadVolumeAndFile(args, volume, file);
  music.PlayOverride(file, volume);
}
// There is no separate stop call; the command goes through Playmusic as PlayAmbient does.
void StopAmbient(CMusicManager& music, const char*) { music.Playmusic("", 0); }
void FadeOut(CMusicManager& music, const char* args) { music.SetFadeOutTime(ReadNumber(args)); }
void FadeIn(CMusicManager& music, const char* args) { music.SetFadeInTime(ReadNumber(args)); }
void Volume(CMusicManager& music, const char* args) { music.ChangeMusicVolume(ReadNumber(args)); }
void LoopDelay(CMusicManager& music, const char* args) { music.SetLoopDelay(ReadNumber(args)); }
void Pause(CMusicManager& music, const char*) { music.PauseMusic(); }
void Resume(CMusicManager& music, const char*) { music.ResumeMusic(); }

// Not built on the Music template, which always returns null, because this command has an answer.
// Without a music manager the answer is "0".
const char* IsMusicPlaying(CGameCore& game, const char*) {
  CMusicManager* music = game.GetMusicManager();
  return music && music->IsMusicPlaying() ? kYes : kNo;
}

// The names are what scripts send, so renaming one here breaks the scripts that use it. A new
// command needs a handler with the common signature and a row in this table; handlers that differ
// only in a method or a kind share a template.
const GameCommandRow kCommands[] = {
    {"include", false, &Include},
    {"SetProfile", false, &SetProfileCommand},
    {"GetProfile", true, &GetProfile},
    {"SetProfileVar", false, &SetProfileVar},
    {"GetProfileVar", false, &GetProfileVar},
    {"SetSpeed", false, &SetSpeed},
    {"ShowSubtitles", false, &ShowSubtitles},
    {"SetCenterView", false, &SetCenterView},
    {"IsColorFilterEnabled", false, &IsColorFilterEnabled},
    {"EnableColorFilter", false, &EnableColorFilter},
    {"DisableColorFilter", false, &DisableColorFilter},
    {"SetColorFilter", false, &SetColorFilter},
    {"RestaureCam", false, &RestaureCam},
    {"SetHandleIsolatedZone", false, &SetHandleIsolatedZone},
    {"ShooterAddTarget", false, &ShooterAddTarget},
    {"ShooterAddTargetEx", false, &ShooterAddTargetEx},
    {"ShooterAddBullet", false, &ShooterByName<&CShooter::AddBullet>},
    {"ShooterRemoveBullet", false, &ShooterByName<&CShooter::RemoveBullet>},
    {"ShooterRemoveTarget", false, &ShooterByName<&CShooter::RemoveTarget>},
    {"ShooterAddExplosion", false, &ShooterAddExplosion},
    {"ShooterReset", false, &ShooterReset},
    {"SetComicsName", false, &SetComicsName},
    {"SetComicsFrameTime", false, &SetComicsFrameTime},
    {"SetComicsFrameText", false, &SetComicsFrameText},
    {"SetComicsSnd", false, &SetComicsSnd},
    {"PlayComics", false, &PlayComics},
    {"SetComicsClear", false, &SetComicsClear},
    {"SetComicsColorTxt", false, &SetComicsColorTxt},
    {"AddNewsText", false, &AddNewsText},
    {"AddNewsVideo", false, &AddNewsWithFiles<kNewsVideo>},
    {"AddNewsComics", false, &AddNewsWithFiles<kNewsComics>},
    {"AddNewsPicture", false, &AddNewsWithFiles<kNewsPicture>},
    {"AddNewsSpr", false, &AddNewsSpr},
    {"JournalPrev", false, &TurnJournal<&CJournalInterface::PrevPage>},
    {"JournalNext", false, &TurnJournal<&CJournalInterface::NextPage>},
    {"JournalEnd", false, &TurnJournal<&CJournalInterface::LastPage>},
    {"JournalStart", false, &TurnJournal<&CJournalInterface::FirstPage>},
    {"FillJournal", false, &FillJournal},
    {"MsgBox", false, &MsgBox},
    {"MediaView", false, &MediaView},
    {"DistribReInit", false, &DistribReInit},
    {"DistribSetObjectPrice", false, &DistribSetObjectPrice},
    {"DistribAddObject", false, &DistribAddObject},
    {"DistribCanSellObject", false, &DistribCanSellObject},
    {"DistribGetObjectSellPrice", false, &DistribGetObjectSellPrice},
    {"PlayAmbientMusic", false, &Music<&PlayAmbient>},
    {"PlayOverrideMusic", false, &Music<&PlayOverride>},
    {"StopAmbientMusic", false, &Music<&StopAmbient>},
    {"SetMusicFadeOut", false, &Music<&FadeOut>},
    {"SetMusicFadeIn", false, &Music<&FadeIn>},
    {"ChangeMusicVolume", false, &Music<&Volume>},
    {"SetMusicLoopDelay", false, &Music<&LoopDelay>},
    {"PauseMusic", false, &Music<&Pause>},
    {"ResumeMusic", false, &Music<&Resume>},
    {"IsMusicPlaying", false, &IsMusicPlaying},
};
}  // namespace

// The span looks straight at the static table, so it stays valid for the whole run and nothing is
// copied.
std::span<const GameCommandRow> GameCommandRows() { return kCommands; }

}  // namespace Vorngen
