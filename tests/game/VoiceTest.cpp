// Voice-over rules: voice file paths, the subtitle rule, the speakers understood by the script
// globals, garbled speech, reply prices and the skip control's edge.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "authoring/StringFileWriter.h"
#include "core/CoreFakes.h"
#include "core/files/StringManager.h"
#include "game/dialog/Voice.h"
#include "host/Random.h"
#include "script/ScriptFunction.h"

namespace {

using namespace Vorngen;

// Eight one-byte symbols: the \xB0 escape ends before '*', which is not a hex digit. None of them
// is among the characters kept in place, so a kept character can't pass for a symbol.
constexpr std::string_view kSymbols = "&~#@$%\xB0*";

// The ASSERT_TRUE at the end returns from this helper only, so a test whose strings fail to load
// still runs on.
void LoadStrings(CStringManager& strings) {
  authoring::CStringFileWriter writer;
  // The third argument is the voice name the subtitle rule looks at. Texts 1 and 2 start with "nv"
  // in mixed case and count as lines without voice; "n" is too short and "vn_005" has the letters
  // swapped, so 4 and 5 don't.
  writer.Add(1, "Sans voix", "nV_001");
  writer.Add(2, "Sans voix", "Nv_002");
  writer.Add(3, "Voix", "Player_003");
  writer.Add(4, "Voix", "n");
  writer.Add(5, "Voix", "vn_005");
  writer.Add(10, "Bonjour, l'ami !");
  writer.Add(20, "Cela coute %d pieces.");
  writer.Add(21, "100%% de %d");
  writer.Add(22, "%s et %d, %x%");
  writer.Add(23, "Gratuit a 100%%");
  const std::string bytes = writer.Build();
  ASSERT_TRUE(strings.LoadFromMemory(bytes.data(), bytes.size()));
}

// Every kept character in place, every other one a symbol.
void ExpectGarbled(const std::string& original, const std::string& garbled) {
  // Fatal on purpose: the loop indexes both strings with the same positions.
  ASSERT_EQ(garbled.size(), original.size());
  constexpr std::string_view kept = "\t\n\r !\"'(),-.:;?\xA1\xBF";
  for (size_t i = 0; i < original.size(); ++i) {
    // A '%' or '&' in the original is not kept, so any symbol may stand in its place, even the
    // same one.
    if (kept.find(original[i]) != std::string_view::npos)
      EXPECT_EQ(garbled[i], original[i]) << "at " << i;
    else
      EXPECT_NE(kSymbols.find(garbled[i]), std::string_view::npos) << "at " << i;
  }
}

TEST(VoicePath, BabbleOnlyForTheExactName) {
  const struct {
    const char* file;
    const char* path;
  } cases[] = {
      {"BLABLA.WAV", "wav\\Blabla.wav"},
      {"blabla.wav", "OGG\\blabla.wav.ogg"},
      {"Aldo_0012", "OGG\\Aldo_0012.ogg"},
      {"", "OGG\\.ogg"},
  };
  for (const auto& c : cases) EXPECT_EQ(VoiceFilePath(c.file), c.path) << c.file;
}

// With the setting off, a Player line is needed only when its voice name marks it as unvoiced, Off
// and Erudit lines are not, and other speakers' lines are. EruditAstral shows that the whole name
// is compared, without regard to case.
TEST(VoiceSubtitle, PlayerLinesWithoutVoiceAndOthersAreShown) {
  CStringManager strings;
  LoadStrings(strings);
  const struct {
    const char* speaker;
    int32_t id;
    bool on, needed;
  } cases[] = {
      {"Player", 1, false, true},   {"player", 2, false, true},       {"PLAYER", 3, false, false},
      {"Player", 3, true, true},    {"Player", 4, false, false},      {"Player", 5, false, false},
      {"Player", -1, false, false}, {"Player", 999, true, true},      {"Off", 1, false, false},
      {"OFF", 3, true, true},       {"erudit", 1, false, false},      {"Erudit", 3, true, true},
      {"Aldo", 3, false, true},     {"EruditAstral", 3, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSubtitleNeeded(c.speaker, c.id, strings, c.on), c.needed)
        << c.speaker << " " << c.id << " " << c.on;
}

class VoiceSpeakerTest : public coretest::CoreTest {
 protected:
  // Sets both globals together, so no row inherits a value from the one before.
  void SetGlobals(float astral, float conque) {
    ASSERT_TRUE(CScriptFunction::SetGlobalFloat("bAvatarAstral", astral));
    ASSERT_TRUE(CScriptFunction::SetGlobalFloat("bAvatarConque", conque));
  }
  CStringManager strings;
};

// Truncation drops the fraction: 0.5 becomes 0 and is not understood, while 2.7 becomes 2 and -1
// stays non-zero, so both are. Insecte accepts either global, but each is cut separately: 0.9 and
// 0.9 don't add up to 1.
TEST_F(VoiceSpeakerTest, GroupsAreUnderstoodByTheTruncatedGlobals) {
  const struct {
    const char* speaker;
    float astral, conque;
    bool understood;
  } cases[] = {
      {"Coq", 0, 0, false},
      {"coq", 0, 0.5f, false},
      {"coq", 0, 1, true},
      {"Coq", 1, 0, false},
      {"Banni", 0, -1, true},
      {"GLADIATA", 0, 2.7f, true},
      {"Insecte", 1, 0, true},
      {"insecte", 0, 1, true},
      {"Insecte", 0.9f, 0.9f, false},
      {"Technicien", 0, 0, false},
      {"EruditAstral", 0, 0, false},
      {"Erudit", 0, 0, true},
      {"Aldo", 0, 0, true},
      {"", 0, 0, true},
  };
  for (const auto& c : cases) {
    SetGlobals(c.astral, c.conque);
    EXPECT_EQ(IsSpeakerUnderstood(c.speaker), c.understood)
        << c.speaker << " " << c.astral << " " << c.conque;
  }
}

TEST_F(VoiceSpeakerTest, ReplyOfASpeakerNotUnderstoodIsGarbled) {
  LoadStrings(strings);
  const std::string text = strings.GetString(10);
  for (float conque : {0.0f, 0.5f}) {
    SetGlobals(0, conque);
    ExpectGarbled(text, BuildReplyText(10, "coq", strings, {}));
  }
  SetGlobals(0, 1);
  EXPECT_EQ(BuildReplyText(10, "coq", strings, {}), text);
}

TEST(VoiceScramble, KeepsPunctuationAndSpacesAndReplacesLettersAndDigits) {
  // A fixed seed makes the symbols drawn repeatable, so the check that all eight appear can't fail
  // by chance from run to run.
  host::Srand(7);
  const std::string original =
      "Bonjour, l'ami! 42 \"ans\"? (oui) -- \xA1S\xED: no;\tfin.\r\n\xBFQu\xE9? 100% & ~*";
  std::string garbled = original;
  ScrambleText(garbled);
  ExpectGarbled(original, garbled);
  // Each of the eight symbols turns up.
  std::string many(400, 'a');
  ScrambleText(many);
  for (char symbol : kSymbols) EXPECT_NE(many.find(symbol), std::string::npos) << symbol;
}

// Only %d takes the price, and "%%" becomes "%" only when there is one: text 21 gives "100% de 7",
// while text 23 has no entry in the map and keeps both signs.
TEST_F(VoiceSpeakerTest, PriceFillsOnlyItsPlace) {
  LoadStrings(strings);
  const std::map<int32_t, int32_t> prices = {{20, 15}, {21, 7}, {22, -3}};
  const struct {
    int32_t id;
    const char* text;
  } cases[] = {
      {20, "Cela coute 15 pieces."},
      {21, "100% de 7"},
      {22, "%s et -3, %x%"},
      {23, "Gratuit a 100%%"},  // no price: the text as it is
  };
  for (const auto& c : cases) EXPECT_EQ(BuildReplyText(c.id, "Aldo", strings, prices), c.text);
}

TEST(VoiceSkip, HoldingTheKeyThroughTwoRepliesSkipsOnce) {
  // One object serves every frame because it remembers the previous state; a new one per reply
  // would take the held key for a fresh press.
  CSkipVoiceEdge skip;
  // Pressed during the first reply, held through the second, released, pressed again.
  const bool pressed[] = {false, true, true, true, true, false, true, true};
  const bool skips[] = {false, true, false, false, false, false, true, false};
  for (size_t i = 0; i < std::size(pressed); ++i) {
    // Check comes first, since IsPressed reports the state it has just stored. Only frames 1 and 6
    // go from released to pressed.
    EXPECT_EQ(skip.Check(pressed[i]), skips[i]) << "frame " << i;
    EXPECT_EQ(skip.IsPressed(), pressed[i]);
  }
}

}  // namespace
