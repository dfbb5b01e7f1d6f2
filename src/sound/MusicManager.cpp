// The music manager: the two ambient channels, the override, and the replay after a delay.
#include "sound/MusicManager.h"

#include "core/Engine.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"

namespace Vorngen {

CMusicManager::CMusicManager(CSoundManagerEx* sounds) : m_sounds(sounds) {}

// The sound manager, when there is one, must still be alive here, because the streams are removed
// from it by name.
CMusicManager::~CMusicManager() {
  if (m_sounds) {
    for (const std::string& stream : m_streams) {
      if (!m_sounds->HasSound(stream.c_str())) continue;  // never made, or gone with its end
      m_sounds->StopSound(stream.c_str());
      m_sounds->DestroySound(stream.c_str());
    }
  }
  m_channel = 1;
  for (int i = 0; i < 3; ++i) {
    m_files[i].clear();
    m_volumes[i] = 100;
  }
  m_loopDelay = -1;
  m_state = kIdle;
  m_overrideActive = false;
}

// Turns the loop delay into the repeat count for the sound manager. A delay of 5 gives 0, one
// pass, because Update starts the replay itself; a delay of 0 gives -1, and the stream loops on
// its own.
int CMusicManager::PlayCount() const {
  if (m_loopDelay == -1 || m_loopDelay > 0) return 0;
  return -1;  // 0 and below -1: without end
}

// Like PresentVolume and RemakeStream, this uses `m_sounds` unchecked; the public methods test it
// first.
bool CMusicManager::Plays(int channel) {
  return m_sounds->IsSndPlaying(m_streams[channel].c_str());
}

// The level the sound manager reports, not the requested one in `m_volumes`; fades start from it
// to avoid a jump.
int CMusicManager::PresentVolume(int channel) {
  return m_sounds->GetSoundVolume(m_streams[channel].c_str());
}

// The stream's name is reused for the new file, so the old stream has to be destroyed before the
// new one is created.
void CMusicManager::RemakeStream(int channel, const std::string& file, bool autoDelete) {
  const char* stream = m_streams[channel].c_str();
  m_sounds->StopSound(stream);
  m_sounds->DestroySound(stream);
  m_sounds->CreateStream(stream, file.c_str(), kSoundSfx, autoDelete);
}

void CMusicManager::Playmusic(const std::string& file, int volume) {
  if (!m_sounds) return;
  const int current = m_channel;
  // Ambient music alternates between channels 0 and 1. `m_channel` starts at 1, so the first piece
  // normally goes to channel 0.
  const int other = (m_channel + 1) % 2;
  const char* currentStream = m_streams[current].c_str();
  // Nothing is started here: Update calls ResumeMusic after the override, which fades in the file
  // and volume stored now. An empty file is stored too, and ResumeMusic then starts nothing.
  if (m_overrideActive) {  // prepared, to start when the override ends
    RemakeStream(current, file, false);
    m_files[current] = file;
    m_volumes[current] = volume;
    return;
  }
  if (file.empty()) {
    if (Plays(current)) m_sounds->FadeOutSound(currentStream, m_fadeOut, PresentVolume(current), 0);
    // With a positive delay left in place, Update would take the silence after the fade for the
    // end of the piece and begin a wait. The delay must be set again for a later piece that is to
    // repeat.
    m_loopDelay = -1;
    return;
  }
  if (file == m_files[current]) {
    // A piece that is already playing goes on untouched, and the volume passed in is not applied.
    if (Plays(current)) return;
    m_sounds->PlaySound(currentStream, PlayCount(), 0);
    m_volumes[current] = volume;
    m_sounds->SetSoundVolume(currentStream, volume);
    return;
  }
  if (Plays(current)) m_sounds->FadeOutSound(currentStream, m_fadeOut, PresentVolume(current), 0);
  const char* otherStream = m_streams[other].c_str();
  // The wanted piece may still be fading out from the last change. Going from A to B and back to A
  // within the fade finds A at, say, 40 and raises it from there instead of remaking the stream.
  if (Plays(other) && file == m_files[other]) {
    m_sounds->FadeInSound(otherStream, m_fadeIn, PresentVolume(other), volume, PlayCount());
  } else {
    if (Plays(other)) {
      RemakeStream(other, file, false);
    } else {
      m_sounds->DestroySound(otherStream);
      m_sounds->CreateStream(otherStream, file.c_str(), kSoundSfx, false);
    }
    m_sounds->FadeInSound(otherStream, m_fadeIn, 0, volume, PlayCount());
    m_files[other] = file;
  }
  m_volumes[other] = volume;
  // From here the old stream is the "other" one, and the next change of piece will reuse it.
  m_channel = other;
  m_state = kAmbient;
}

// Asking again for the override that is playing does not restart it or change its volume; only the
// ambient music is paused if it still plays.
void CMusicManager::PlayOverride(const std::string& file, int volume) {
  if (!m_sounds || file.empty()) return;
  const char* stream = m_streams[kOverride].c_str();
  const bool plays = Plays(kOverride);
  if (!plays || file != m_files[kOverride]) {
    if (plays) {
      RemakeStream(kOverride, file, true);
    } else {
      m_sounds->DestroySound(stream);
      m_sounds->CreateStream(stream, file.c_str(), kSoundSfx, true);
    }
    m_sounds->FadeInSound(stream, m_fadeIn, 0, volume, 0);
    m_state = kOverridePlaying;
    m_overrideActive = true;
    m_files[kOverride] = file;
    m_volumes[kOverride] = volume;
  }
  // When ambient music was playing this sets the state to kPaused, so kOverridePlaying remains
  // only if there was none. `m_overrideActive` is what marks the override for Update.
  PauseMusic();
}

void CMusicManager::PauseMusic() {
  if (!m_sounds || !Plays(m_channel)) return;
  m_sounds->FadeOutSound(m_streams[m_channel].c_str(), m_fadeOut, PresentVolume(m_channel), 0);
  m_state = kPaused;
}

void CMusicManager::ResumeMusic() {
  if (!m_sounds || m_streams[m_channel].empty() || m_files[m_channel].empty()) return;
  // Starts from 0 and rises to the requested volume, since the fade-out has taken the stream's own
  // level down.
  m_sounds->FadeInSound(m_streams[m_channel].c_str(), m_fadeIn, 0, m_volumes[m_channel],
                        PlayCount());
  m_state = kAmbient;
}

// Only begins the fade. The override stays active until Update finds its stream silent and brings
// the ambient music back.
void CMusicManager::StopOverride() {
  if (!m_sounds || !Plays(kOverride)) return;
  m_sounds->FadeOutSound(m_streams[kOverride].c_str(), m_fadeOut, PresentVolume(kOverride), 0);
}

// Starts a channel directly, leaving `m_channel` and the state alone. The optional fade goes to
// 100, not to the channel's stored volume.
void CMusicManager::PlayChannel(int fadeMs, int channel) {
  if (!m_sounds || channel < 0 || channel > kOverride) return;
  const char* stream = m_streams[channel].c_str();
  m_sounds->PlaySound(stream, PlayCount(), 0);
  if (fadeMs > 0) m_sounds->SetFade(stream, fadeMs, 0, 100);
}

// Ramps over one second. `m_volumes` keeps its value, so a later ResumeMusic returns to the volume
// given to Playmusic.
void CMusicManager::ChangeMusicVolume(int volume) {
  if (!m_sounds || !Plays(m_channel)) return;
  m_sounds->SetFade(m_streams[m_channel].c_str(), 1000,
                    static_cast<uint32_t>(PresentVolume(m_channel)), static_cast<uint32_t>(volume));
}

bool CMusicManager::IsMusicPlaying() { return m_sounds && (Plays(kOverride) || Plays(m_channel)); }

void CMusicManager::Update() {
  if (!m_sounds) return;
  if (m_overrideActive) {
    if (Plays(kOverride)) return;
    m_overrideActive = false;
    m_sounds->DestroySound(m_streams[kOverride].c_str());
    ResumeMusic();
    return;
  }
  IEngine* core = PeekEngine();
  // Time is cut to whole seconds, 12.9 becoming 12, so a delay of 5 begun at 12.9 ends at 17.0, up
  // to a second early.
  const int now = core ? static_cast<int>(core->GetEngineTime() * 1000.0) / 1000 : 0;
  if (m_state == kWaiting) {
    if (now - m_waitStart >= m_loopDelay) {
      m_sounds->PlaySound(m_streams[m_channel].c_str(), PlayCount(), 0);
      // Leaving kWaiting lets the check below notice the end of this pass and begin the next wait.
      m_state = kIdle;
    }
    return;
  }
  if (m_loopDelay > 0 && !Plays(m_channel)) {
    m_state = kWaiting;
    m_waitStart = now;
  }
}

}  // namespace Vorngen
