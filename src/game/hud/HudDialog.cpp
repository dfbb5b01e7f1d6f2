// The HUD's dialogue display and voice-over: replies with their voice and subtitle, the subject
// list and the multiple-choice lines as links, the dialogue manager's retorts, the end of a
// dialogue, and the skip of a voice by the left button or Space.
#include <cstdio>
#include <string>

#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/MainInterface.h"
#include "game/screens/ScreenModule.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "world/SpwItem.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {

// Plays the replies of a dialogue with their voice and subtitle, shows the lists the player picks
// from, and puts the interface back at the end. PlayDialog and PlayCurrentRetort both go through
// PlayVoice and ShowReplyText, while ShowSubjects and ShowChoices fill the link area instead. They
// share a few flags: m_dialogPlaying and m_qcm decide whether a press may stop the voice,
// m_choicesShown whether the view is centred again, and m_interactionLocked whether the scene has
// to be unlocked. EndDialog undoes the lock, the cursor and the flags.
constexpr int kSpaceKey = 57;
constexpr int kArrowCursor = 8;
// The high byte is set here; the constant of the same name in the HUD's command handler has it at
// zero.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kCentred = 2;

CCore& Core() { return *CCore::GetInstance(); }

}  // namespace

void CMainInterface::LockInteraction() {
  // The flag pairs one lock with the one unlock in EndDialog, however many replies and lists come
  // between them.
  if (m_interactionLocked) return;
  CWarpItem::LockWarp();
  CSpwItem::SetMouseEnabled(false);
  CZoneItem::SetMouseEnabled(false);
  m_interactionLocked = true;
}

// ---- replies ----

bool CMainInterface::PlayDialog(const char* speaker, int mode, int textId, const CColor* color,
                                CSoundManagerEx* sounds) {
  // The manager is kept because StopVoice and the IsVoiceSilent command must look for the voice in
  // the same one that plays it.
  m_dialogueSounds = sounds;
  // The mouse position is kept here and put back by ShowDialogChoices and EndDialog, so the cursor
  // reappears where the player left it.
  m_savedMouseX = InputState.mouseX;
  m_savedMouseY = InputState.mouseY;
  Core().ShowCursor(false);
  LockInteraction();
  // Below -1 the voice plays without its text: PlayReply returns before the subtitle for a
  // negative mode, and nothing is added here.
  if (mode < -1) {
    const bool played = PlayReply(speaker, mode, textId, color, sounds);
    if (played) m_dialogPlaying = true;
    return played;
  }
  if (mode >= 0) return PlayReply(speaker, mode, textId, color, sounds);
  // Mode -1: the voice first, then the text, when the voice plays.
  const bool played = PlayReply(speaker, -1, textId, color, sounds);
  // PlayReply has shown no text for mode -1, so the subtitle is added here, in white when no
  // colour is given.
  if (played && IsSubtitleNeeded(speaker, textId))
    ShowReplyText(speaker, textId, color ? *color : CColor(kWhite));
  return played;
}

bool CMainInterface::PlayReply(const char* speaker, int mode, int textId, const CColor* color,
                               CSoundManagerEx* sounds) {
  SetVisible(false);
  m_qcm = false;
  // Area 2 holds the lists of links; a reply leaves it for area 0 so that it is not written over a
  // list.
  if (m_textAreaKind == 2) SelectTextArea(0);
  const bool played = PlayVoice(speaker, mode, textId, color, sounds);
  // A voice that fails shows no text either, so a false result means that the player got neither.
  if (!played || mode < 0) return played;
  ShowReplyText(speaker, textId, color ? *color : CColor(kWhite));
  return played;
}

// Returns true when the text is on screen. When no subtitle is needed the area is hidden, so the
// previous line doesn't stay under the new voice.
bool CMainInterface::ShowReplyText(const char* speaker, int textId, const CColor& color) {
  if (!IsSubtitleNeeded(speaker, textId)) {
    SetActive(m_activeTextArea, false);
    return false;
  }
  // Cancels a timed text still running; otherwise UpdateTimedText would wipe the reply when that
  // time ran out.
  m_timedTextStart = -1;
  auto* item = m_activeTextArea ? dynamic_cast<CTxtItem*>(m_activeTextArea->GetItem()) : nullptr;
  if (!item) return false;
  item->SetColor(color.value);
  item->SetJustification(kCentred, kCentred);
  item->SetText(BuildReplyText(textId, speaker).c_str());
  m_activeTextArea->SetActive(true);
  return true;
}

void CMainInterface::PlayCurrentRetort() {
  SetVisible(false);
  m_qcm = false;
  if (m_textAreaKind == 2) SelectTextArea(0);
  // A speaker never added speaks in white under the retort's own speaker name.
  const std::optional<DialogLine> line = GetDialogManager().LineToPlay();
  // No line to play leaves quietly: no voice starts and m_dialogueSounds keeps its value.
  if (!line) return;
  CSoundManagerEx* sounds = Core().GetSoundManager();
  m_dialogueSounds = sounds;
  if (!PlayVoice("", 0, line->textId, &line->speaker.color, sounds)) return;
  // The item may be used without a test: ShowReplyText returns true after it has found both the
  // area and its text item.
  if (ShowReplyText(line->speaker.name.c_str(), line->textId, line->speaker.color))
    m_activeTextArea->GetItem()->SetVisible(true);
}

// ---- lists of links ----

void CMainInterface::ShowSubjects() {
  SetVisible(false);
  m_choicesShown = true;
  // While this is set, SkipVoiceOff stops nothing and CheckSkipVoiceOff does not use up the press,
  // so a click can reach the links.
  m_qcm = true;
  SelectTextArea(2);
  CWarpItem::StopMouseDelay();
  CScreenInterface::ChangeCursor(kArrowCursor);
  CCore& core = Core();
  core.CenterView(false);
  LockInteraction();
  // LockInteraction returns early when the lock is already held, so the mouse is turned off here
  // again in case it was turned on since.
  CSpwItem::SetMouseEnabled(false);
  CZoneItem::SetMouseEnabled(false);
  core.ShowCursor(true);
  CScriptFunction::CenterMouse();
  const std::string text = GetDialogManager().SubjectListText(core.GetStringManager());
  if (!m_activeTextArea) return;
  if (auto* links = dynamic_cast<CLinkTextItem*>(m_activeTextArea->GetItem())) {
    // The text is set before the area is made active below, so the former list is not shown.
    links->SetText(text.c_str(), 0, 2);
    links->SetVisible(true);
  }
  m_activeTextArea->SetActive(true);
}

bool CMainInterface::ShowDialogChoices(const char* speaker, int mode, int id1, int id2, int id3,
                                       int id4, const CColor* colour1, const CColor* colour2) {
  CCore& core = Core();
  core.ShowCursor(true);
  core.SetCursor(kArrowCursor);
  // Puts back the position PlayDialog saved, before the list appears.
  InputState.mouseX = m_savedMouseX;
  InputState.mouseY = m_savedMouseY;
  return ShowChoices(speaker, mode, id1, id2, id3, id4, colour1, colour2);
}

bool CMainInterface::ShowChoices(const char* speaker, int mode, int id1, int id2, int id3, int id4,
                                 const CColor* colour1, const CColor* colour2) {
  SetVisible(false);
  m_choicesShown = true;
  m_qcm = true;
  SelectTextArea(2);
  CScreenInterface::ChangeCursor(kArrowCursor);
  CCore& core = Core();
  core.CenterView(false);
  LockInteraction();
  // The base class is named on purpose: an unqualified call would come back to this class's
  // ShowDialogChoices, which calls ShowChoices, without end.
  if (!CInterface::ShowDialogChoices(speaker, mode, id1, id2, id3, id4, colour1, colour2))
    return false;
  const int32_t ids[4] = {id1, id2, id3, id4};
  auto* links =
      m_activeTextArea ? dynamic_cast<CLinkTextItem*>(m_activeTextArea->GetItem()) : nullptr;
  // With a first id of -1 the list is not rebuilt, and the area is shown with the text it already
  // has.
  if (id1 != -1 && links)
    links->SetText(ChoiceListText(ids, core.GetStringManager()).c_str(), 2, 0);
  SetActive(m_activeTextArea, true);
  return true;
}

void CMainInterface::EndDialog() {
  CInterface::EndDialog();
  SetActive(m_activeTextArea, false);
  // Reverses LockInteraction, and does so once: a second call finds the flag cleared and leaves
  // the scene alone.
  if (m_interactionLocked) {
    CWarpItem::UnlockWarp();
    CSpwItem::SetMouseEnabled(true);
    CZoneItem::SetMouseEnabled(true);
    m_interactionLocked = false;
  }
  CCore& core = Core();
  core.ShowCursor(true);
  InputState.mouseX = m_savedMouseX;
  InputState.mouseY = m_savedMouseY;
  // Must come before the flags are cleared below, since m_choicesShown tells that a list had
  // stopped the centring of the view.
  if (m_choicesShown) {
    CScriptFunction::CenterMouse();
    core.CenterView(true);
  }
  m_qcm = m_choicesShown = m_dialogPlaying = false;
  SetVisible(true);
  core.ReleaseCursor();
}

// ---- voices ----

bool CMainInterface::PlayVoice(const char* /*speaker*/, int /*mode*/, int textId,
                               const CColor* /*colour*/, CSoundManagerEx* sounds) {
  m_dialogPlaying = true;
  std::string text, file;
  if (!Core().GetStringManager().GetStrings(textId, text, file)) {
    LogMessage("Erreur ( CMainInterface \\ PlayVoice ) : texte %d inconnu !", textId);
    return false;
  }
  if (!sounds) {
    LogMessage("Erreur ( CMainInterface \\ PlayVoice ) : pas de gestionnaire de sons pour %d !",
               textId);
    return false;
  }
  // The voice is registered under its text id, so reply 1234 becomes the sound "1234"; StopVoice
  // finds it again by that name.
  std::snprintf(m_replySoundName, sizeof m_replySoundName, "%d", textId);
  const std::string path = VoiceFilePath(file);
  // The second file is tried when the first can't be made, so a reply without a voice of its own
  // still makes a sound under the same name.
  if (!sounds->CreateSound(m_replySoundName, path.c_str(), kSoundVoice, true, true) &&
      !sounds->CreateSound(m_replySoundName, kBabbleVoiceFile, kSoundVoice, true, true)) {
    LogMessage("Erreur ( CMainInterface \\ PlayVoice ) : voix %s de la replique %d impossible !",
               path.c_str(), textId);
    return false;
  }
  if (!sounds->PlaySound(m_replySoundName, 1, 0)) return false;
  // Cleared after the new voice has started, which allows StopVoice to act again.
  m_voiceStopping = false;
  return true;
}

bool CMainInterface::StopVoice() {
  // The flag also covers calls made during the stop: scripts that react to the end of the voice
  // can't start a second one.
  if (m_voiceStopping || m_cursorShown) return false;
  m_voiceStopping = true;
  CSoundManagerEx* sounds = m_dialogueSounds;
  // With no sound left to stop, hiding the text is all that remains to be done, and the result is
  // false.
  if (!sounds || !sounds->HasSound(m_replySoundName)) {
    SetActive(m_activeTextArea, false);
    return false;
  }
  // The stop tells the scripts at once that the voice ended: they may show the next line or a
  // list, which must stay. The reply's area is hidden first, and shown again if the stop fails.
  CLayoutCell* area = m_activeTextArea;
  const bool shown = area && area->m_active;
  SetActive(area, false);
  if (!sounds->StopSound(m_replySoundName)) {
    m_voiceStopping = false;
    // The area is put back if it is still the current one and still hidden; if the scripts have
    // changed it meanwhile, their choice stands.
    if (area && area == m_activeTextArea && !area->m_active) SetActive(area, shown);
    return false;
  }
  return true;
}

bool CMainInterface::SkipVoiceOff() {
  if (!m_dialogPlaying) return false;
  // A list counts as handled though nothing is stopped, which is why CheckSkipVoiceOff checks
  // m_qcm for itself.
  if (m_qcm) return true;
  return StopVoice();
}

void CMainInterface::CheckSkipVoiceOff() {
  CCore& core = Core();
  // The button and Space are joined into one state before the edge test, so they work as a single
  // key.
  if (!m_skipEdge.Check(core.ButtonDown(0) || IsKeyHeld(kSpaceKey))) return;
  // The scripts hear of the voice's end at once: the press that stopped it is used up, so that
  // it does not also click what they show next.
  const bool stops = m_dialogPlaying && !m_qcm;
  // Whether a voice was to be stopped is noted before the call, because scripts run during the
  // stop and may change both flags.
  if (SkipVoiceOff() && stops) core.ClearButtonDown(0);
}

bool CMainInterface::IsSubtitleNeeded(const char* speaker, int textId) const {
  // The qualified name reaches the free function; without it the call would find this member. A
  // null speaker is passed as an empty name.
  return Vorngen::IsSubtitleNeeded(speaker ? speaker : "", textId, Core().GetStringManager(),
                                   m_subtitles);
}

std::string CMainInterface::BuildReplyText(int textId, const char* speaker) const {
  return Vorngen::BuildReplyText(textId, speaker ? speaker : "", Core().GetStringManager(),
                                 m_retortPrices);
}

}  // namespace Vorngen
