// Voice-over rules: voice paths, the subtitle rule, the speakers understood, garbled speech and
// reply prices.
#include "game/dialog/Voice.h"

#include <cmath>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "host/CodePage.h"
#include "script/ScriptFunction.h"

namespace Vorngen {

namespace {

// Turns a string-table id and a speaker into what the interface plays or shows: a voice path, a
// subtitle decision or a reply's text. A reply runs through BuildReplyText, which fetches the
// text, fills in the price and then garbles it when the speaker is not understood. That last
// answer is read from script globals at each call and not cached, so a change made by a script
// shows in the next reply built.
constexpr std::string_view kAstralSpeakers[] = {"Insomniaque", "Insecte", "EruditAstral",
                                                "GrandLunaire", "Technicien"};
constexpr std::string_view kConqueSpeakers[] = {"Banni",       "Voracia",  "Sagittaria", "Mephitia",
                                                "Strangulica", "Gladiata", "Coq"};

// Characters that garbled speech keeps: white space, punctuation, and the inverted exclamation
// and question marks of code page 1252.
constexpr std::string_view kKeptCharacters = "\t\n\r !\"'(),-.:;?\xA1\xBF";
// Single characters with no terminating zero, so the sizeof in ScrambleText is exactly the number
// of symbols and follows the table when it grows.
constexpr char kGarbleSymbols[] = {'&', '~', '#', '@', '$', '%', '\xB0', '*'};

template <size_t N>
bool IsIn(const std::string_view (&names)[N], std::string_view speaker) {
  for (std::string_view name : names)
    if (EqualsNoCase(name, speaker)) return true;
  return false;
}

// A script global read as a number, truncated toward zero; a missing one is off.
bool IsGlobalOn(const char* name) {
  float value = 0.0f;
  CScriptFunction::GetGlobalFloat(name, value);
  // Truncation makes 0.5 count as off, while 1 or -1 counts as on.
  return std::trunc(value) != 0.0f;
}

}  // namespace

std::string VoiceFilePath(std::string_view voiceFile) {
  if (voiceFile == "BLABLA.WAV") return kBabbleVoiceFile;
  std::string path = "OGG\\";
  path += voiceFile;
  path += ".ogg";
  return path;
}

bool IsSubtitleNeeded(std::string_view speaker, int32_t textId, const CStringManager& strings,
                      bool subtitlesOn) {
  if (EqualsNoCase(speaker, "Player")) {
    std::string text, sound;
    if (textId != -1 && strings.GetStrings(textId, text, sound) && sound.size() >= 2 &&
        (sound[0] == 'N' || sound[0] == 'n') && (sound[1] == 'V' || sound[1] == 'v'))
      return true;
    return subtitlesOn;
  }
  if (EqualsNoCase(speaker, "Off") || EqualsNoCase(speaker, "Erudit")) return subtitlesOn;
  return true;
}

bool IsSpeakerUnderstood(std::string_view speaker) {
  if (IsIn(kAstralSpeakers, speaker))
    return IsGlobalOn("bAvatarAstral") || IsGlobalOn("bAvatarConque");
  if (IsIn(kConqueSpeakers, speaker)) return IsGlobalOn("bAvatarConque");
  return true;
}

void ScrambleText(std::string& text) {
  // Works in place and byte by byte, so the length and the line breaks stay; letters and digits
  // alike are replaced.
  for (char& c : text)
    if (kKeptCharacters.find(c) == std::string_view::npos)
      c = kGarbleSymbols[CCore::Random(static_cast<int>(sizeof kGarbleSymbols))];
}

std::string InsertPrice(std::string_view text, int32_t price) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // A zero stands in past the end, so a final '%' matches neither pair and is copied as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // With price 50, "%d for 10%%" becomes "50 for 10%"; the extra step of i skips the second
    // character of the pair.
    if (text[i] == '%' && next == 'd') {
      out += std::to_string(price);
      ++i;
    } else if (text[i] == '%' && next == '%') {
      out += '%';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string BuildReplyText(int32_t textId, std::string_view speaker, const CStringManager& strings,
                           const std::map<int32_t, int32_t>& prices) {
  std::string text = strings.GetString(textId);
  auto price = prices.find(textId);
  // A text with no entry in prices skips InsertPrice, so its "%d" and "%%" stay as written.
  if (price != prices.end()) text = InsertPrice(text, price->second);
  // Garbling must come last: '%' is not a kept character, so doing it earlier would destroy the
  // "%d" before the price went in. The price's digits are garbled too.
  if (!IsSpeakerUnderstood(speaker)) ScrambleText(text);
  return text;
}

}  // namespace Vorngen
