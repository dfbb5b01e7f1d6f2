// Voice-over rules of the in-game interface: the voice file of a spoken line, when its text is
// also shown, which speakers the player understands, the garbling of the others' speech, the
// text of a reply with its price, and the skip control that a held key triggers only once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Vorngen {

class CStringManager;

// The generic babble, played for a line whose own voice cannot be created.
inline constexpr char kBabbleVoiceFile[] = "wav\\Blabla.wav";

// The path of a line's voice from the voice file name of its string-table entry: the babble for
// "BLABLA.WAV" (exactly), else "OGG\" + name + ".ogg".
std::string VoiceFilePath(std::string_view voiceFile);

// Whether a line is shown as a subtitle too: a "Player" line only when its voice file name
// starts with "nv" in any case (it has no voice) or `subtitlesOn`; "Off" and "Erudit" lines
// when `subtitlesOn`; any other speaker's always. Speaker names in any case.
bool IsSubtitleNeeded(std::string_view speaker, int32_t textId, const CStringManager& strings,
                      bool subtitlesOn);

// Whether the player understands the speaker: the astral creatures once the script global
// "bAvatarAstral" or "bAvatarConque" is non-zero, the conque creatures once "bAvatarConque" is,
// everyone else always. The globals are read as numbers and truncated.
bool IsSpeakerUnderstood(std::string_view speaker);

// Replaces each character but white space and punctuation by a random one of eight symbols.
void ScrambleText(std::string& text);

// The text with `price` for each "%d" and "%" for each "%%"; any other '%' stays as it is.
std::string InsertPrice(std::string_view text, int32_t price);

// A reply's text to show: the string-table text of the id, with its price when `prices` has
// one for the id, garbled when the speaker is not understood.
std::string BuildReplyText(int32_t textId, std::string_view speaker, const CStringManager& strings,
                           const std::map<int32_t, int32_t>& prices);

// The skip control's edge: a press that was already down at the last check does not skip again.
class CSkipVoiceEdge {
 public:
  // Every frame with whether the skip button or key is down; true when it has just gone down.
  bool Check(bool pressed) {
    const bool edge = pressed && !m_pressed;
    m_pressed = pressed;
    return edge;
  }
  bool IsPressed() const { return m_pressed; }

 private:
  bool m_pressed = false;
};

}  // namespace Vorngen
