// Sound script functions called from Lua on a headless core whose sound managers record what
// they are asked; the argument ranges are refused before the sound manager sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ScriptApiFixture.h"
#include "sound/SoundManagerEx.h"
#include "ui/Menu.h"

namespace scriptapitest {
namespace {

// Records each call as a line; named-sound calls succeed for the names in `known`.
class RecordingSounds : public CSoundManagerEx {
 public:
  // The journal is shared, so the tag tells two managers apart. Only the voice volume line carries
  // it.
  explicit RecordingSounds(coretest::Journal& journal, std::string tag = "")
      : m_journal(journal), m_tag(std::move(tag)) {}

  // The flags add a word only when set, so a plain "create" line ending in a number would mean
  // neither was passed.
  bool CreateSound(const char* name, const char* file, int category, bool autoDelete,
                   bool loadNow) override {
    return Record("create " + Line(name, file) + " " + std::to_string(category) +
                  (autoDelete ? " auto" : "") + (loadNow ? " now" : ""));
  }
  bool CreateStream(const char* name, const char* file, int category, bool autoDelete) override {
    return Record("stream " + Line(name, file) + " " + std::to_string(category) +
                  (autoDelete ? " auto" : ""));
  }
  bool DestroySound(const char* name) override { return Record(Line("destroy", name)); }
  bool PlaySound(const char* name, int count, int flag) override {
    return Record(Line("play", name) + " " + std::to_string(count) + " " + std::to_string(flag));
  }
  bool PlaySound3DEntity(const char* name, int count, const char* sprite,
                         const char* animation) override {
    return Record(Line("play3d", name) + " " + std::to_string(count) + " " + sprite + " " +
                  animation);
  }
  bool StopSound(const char* name) override { return Record(Line("stop", name)); }
  bool PauseSound(const char* name) override { return Record(Line("pause", name)); }
  bool ResumeSound(const char* name) override { return Record(Line("resume", name)); }
  bool FadeInSound(const char* name, int ms, int from, int to, int count) override {
    return Record(Line("fadein", name) + " " + std::to_string(ms) + " " + std::to_string(from) +
                  " " + std::to_string(to) + " " + std::to_string(count));
  }
  bool FadeOutSound(const char* name, int ms, int from, int to) override {
    return Record(Line("fadeout", name) + " " + std::to_string(ms) + " " + std::to_string(from) +
                  " " + std::to_string(to));
  }
  bool SetSoundVolume(const char* name, int volume) override {
    return Record(Line("volume", name) + " " + std::to_string(volume));
  }
  bool SetSoundFrequency(const char* name, int hz) override {
    return Record(Line("frequency", name) + " " + std::to_string(hz));
  }
  bool SetSoundPanning(const char* name, int pan) override {
    return Record(Line("pan", name) + " " + std::to_string(pan));
  }
  // Knows a panning for door alone and leaves other names to the base class. It writes nothing in
  // the journal, so the table expects no call for it.
  int GetSoundPanning(const char* name) override {
    return std::string(name) == "door" ? 30 : CSoundManagerEx::GetSoundPanning(name);
  }
  void SetVoiceVolume(float volume) override {
    // Cut to a whole number so that the line reads "voices 0" and not a float with its decimals.
    Record(m_tag + "voices " + std::to_string(static_cast<int>(volume)));
  }
  float GetSfxVolume() override { return 64.0f; }

  // When set, calls are still recorded but return false, which the script functions must turn into
  // -1.
  bool refuse = false;

 private:
  static std::string Line(const char* a, const char* b) { return std::string(a) + " " + b; }
  // The single place where the answer of the recorded calls is decided; the journal entry is made
  // before the refusal.
  bool Record(const std::string& line) {
    m_journal.push_back(line);
    return !refuse;
  }
  coretest::Journal& m_journal;
  std::string m_tag;
};

// Writes to the same kind of journal as the sound manager, with "menu" in front, so a call that
// went to the wrong one shows up.
class RecordingMenu : public CMenu {
 public:
  explicit RecordingMenu(coretest::Journal& journal) : m_journal(journal) {}
  void PauseSound(const char* name) override {
    m_journal.push_back(std::string("menu pause ") + name);
  }
  void ResumeSound(const char* name) override {
    m_journal.push_back(std::string("menu resume ") + name);
  }

 private:
  coretest::Journal& m_journal;
};

class ScriptApiSound : public ScriptApiTest {
 protected:
  // The base fixture has already made core when sounds takes its journal. The member is handed to
  // the core only in the body, once it is built.
  ScriptApiSound() : sounds(core->journal) { core->SetSoundManager(&sounds); }
  // Runs before the member sounds is destroyed and while core still exists, so the core is never
  // left with a dangling sound manager.
  ~ScriptApiSound() override { core->SetSoundManager(nullptr); }

  RecordingSounds sounds;
};

// Pairs the script's answer with the journal line, because a refused argument must show in both:
// -1 for the script and no call at all.
struct Case {
  const char* code;
  const char* result;
  const char* call;  // what the sound manager was asked, or null for nothing
};

TEST_F(ScriptApiSound, NamedSoundsAndTheirArgumentRanges) {
  // The rows sit on the edges of each range: a count of -1 passes and -2 does not, a volume of 100
  // passes and 101 does not, 44100 Hz passes, 0 and 44101 do not. Category 3 is good for a sound
  // but not for a stream. An unknown sound's volume reads 4294967295, which is -1 as an unsigned
  // 32-bit number, while a nil name gives a plain -1.
  const Case cases[] = {
      {"CreateSnd('door', 'snd\\\\door.wav', 1, 3)", "0", "create door snd\\door.wav 3 auto now"},
      {"CreateSnd('door', 'snd\\\\door.wav', 0, 0)", "0", "create door snd\\door.wav 0 now"},
      {"CreateSnd('door', 'snd\\\\door.wav', 2, 0)", "-1", nullptr},
      {"CreateSnd('door', nil, 0, 0)", "-1", nullptr},
      {"CreateSnd(nil, 'x.wav', 0, 0)", "-1", nullptr},
      {"CreateStream('music', 'mus\\\\a.ogg', 0, 2)", "0", "stream music mus\\a.ogg 2"},
      {"CreateStream('music', 'mus\\\\a.ogg', 1, 3)", "-1", nullptr},
      {"CreateStream('music', 'mus\\\\a.ogg', 1, -1)", "-1", nullptr},
      {"CreateStream('music', 'mus\\\\a.ogg', 2, 0)", "-1", nullptr},
      {"DestroySnd('door')", "0", "destroy door"},
      {"PlaySnd('door', -1)", "0", "play door -1 0"},
      {"PlaySnd('door', 3)", "0", "play door 3 0"},
      {"PlaySnd('door', -2)", "-1", nullptr},
      {"PlaySnd3dEntity('step', 1, 'guard', 'walk')", "0", "play3d step 1 guard walk"},
      {"PlaySnd3dEntity('step', 1, nil, 'walk')", "-1", nullptr},
      {"PlaySnd3dEntity('step', -2, 'guard', 'walk')", "-1", nullptr},
      {"StopSnd('door')", "0", "stop door"},
      {"PauseSound('door')", "0", "pause door"},
      {"ResumeSnd('door')", "0", "resume door"},
      {"FadeInSnd('door', 500, 0, 100, -1)", "0", "fadein door 500 0 100 -1"},
      {"FadeInSnd('door', 500, -1, 100, 1)", "-1", nullptr},
      {"FadeInSnd('door', 500, 0, 101, 1)", "-1", nullptr},
      {"FadeInSnd('door', 500, 0, 100, -2)", "-1", nullptr},
      {"FadeOutSnd('door', 800, 100, 0)", "0", "fadeout door 800 100 0"},
      {"FadeOutSnd('door', 800, 100, -5)", "-1", nullptr},
      {"SetVolumeSnd('door', 100)", "0", "volume door 100"},
      {"SetVolumeSnd('door', 101)", "-1", nullptr},
      {"SetFrequencySnd('door', 44100)", "0", "frequency door 44100"},
      {"SetFrequencySnd('door', 0)", "-1", nullptr},
      {"SetFrequencySnd('door', 44101)", "-1", nullptr},
      {"SetPanSnd('door', 0)", "0", "pan door 0"},
      {"SetPanSnd('door', -50)", "-1", nullptr},
      {"StopSnd(nil)", "-1", nullptr},
      {"GetVolumeSnd('never')", "4294967295", nullptr},
      {"GetVolumeSnd(nil)", "-1", nullptr},
      {"GetPanSnd('door')", "30", nullptr},
      {"GetPanSnd('never')", "0", nullptr},
      {"GetPanSnd(nil)", "-1", nullptr},
      {"GetVolumeSfx()", "64", nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for every row, as the comparison below takes the whole journal and would trip over
    // earlier calls.
    core->journal.clear();
    EXPECT_EQ(Eval(c.code), c.result) << c.code;
    EXPECT_EQ(core->journal, c.call ? coretest::Journal{c.call} : coretest::Journal{}) << c.code;
  }
  // The arguments are good here, so the -1 comes from the manager's own refusal and not from a
  // range check.
  sounds.refuse = true;
  EXPECT_EQ(Eval("PlaySnd('door', 1)"), "-1");
}

TEST_F(ScriptApiSound, WithoutASoundManagerEverythingAnswersMinusOne) {
  // Undoes what the fixture's constructor set up. The destructor later sets null once more, which
  // does no harm.
  core->SetSoundManager(nullptr);
  for (const char* code :
       {"CreateSnd('a', 'a.wav', 0, 0)", "PlaySnd('a', 1)", "StopSnd('a')", "GetVolumeSnd('a')",
        "GetPanSnd('a')", "GetVolumeSfx()", "GetVolumeVoice()", "PauseSoundMenu('Music')"})
    EXPECT_EQ(Eval(code), "-1") << code;
  // The recording manager still exists, so an empty journal shows that no call found its way to
  // it.
  EXPECT_TRUE(core->journal.empty());
}

// The category volumes go to every registered sound manager; a volume outside 0..100 to none.
TEST_F(ScriptApiSound, CategoryVolumesReachEveryRegisteredManager) {
  // Writes to the same journal as the fixture's manager; the tag keeps the two voice lines
  // distinct.
  RecordingSounds other(core->journal, "other ");
  core->RegisterSoundManager(&other);
  core->journal.clear();
  EXPECT_EQ(Eval("SetVolumeVoice(101)"), "-1");
  EXPECT_EQ(Eval("SetVolumeVoice(-1)"), "-1");
  EXPECT_TRUE(core->journal.empty());
  EXPECT_EQ(Eval("SetVolumeVoice(0)"), "0");
  // Sorted because the test does not fix the order in which the managers are told, only that both
  // are.
  std::sort(core->journal.begin(), core->journal.end());
  EXPECT_EQ(core->journal, (coretest::Journal{"other voices 0", "voices 0"}));
  // other is a local of this test, so it must leave the core's list before it is destroyed.
  core->UnRegisterSoundManager(&other);

  EXPECT_EQ(Eval("SetVolumeAmbient(50)"), "0");
  EXPECT_EQ(Eval("GetVolumeAmbient()"), "50");
  EXPECT_EQ(Eval("SetVolumeSfx3d(100)"), "0");
  EXPECT_EQ(Eval("GetVolumeSfx3d()"), "100");
  EXPECT_EQ(Eval("SetVolumeSfx(100)"), "0");
  // Puts the ambient volume back from 50 to 100, since later tests in the same program would
  // otherwise start with the lower value.
  Run("SetVolumeAmbient(100)");  // the category volumes are program-wide

  RecordingMenu menu(core->journal);
  core->SetMenu(&menu);
  // Leaves only the menu calls to compare. The nil name must add no third line.
  core->journal.clear();
  EXPECT_EQ(Eval("PauseSoundMenu('Music')"), "0");
  EXPECT_EQ(Eval("ResumeSoundMenu('Music')"), "0");
  EXPECT_EQ(Eval("ResumeSoundMenu(nil)"), "-1");
  EXPECT_EQ(core->journal, (coretest::Journal{"menu pause Music", "menu resume Music"}));
  // The menu is destroyed when the test ends, before the fixture's core, so the core has to forget
  // it here.
  core->SetMenu(nullptr);
}

}  // namespace
}  // namespace scriptapitest
