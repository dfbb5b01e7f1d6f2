// Music manager: ambient music on two alternating streams of the core's sound manager, so that a
// new piece fades in on one while the old one fades out on the other, a one-shot override music
// that interrupts it and gives it back when it ends, pause and resume, volume changes, and the
// replay of a piece after a delay in seconds.
#pragma once

#include <string>

namespace Vorngen {

class CSoundManagerEx;

class CMusicManager {
 public:
  explicit CMusicManager(CSoundManagerEx* sounds);
  ~CMusicManager();
  CMusicManager(const CMusicManager&) = delete;
  CMusicManager& operator=(const CMusicManager&) = delete;

  void SetFadeInTime(int ms) { m_fadeIn = ms; }
  void SetFadeOutTime(int ms) { m_fadeOut = ms; }
  // -1 plays once, 0 repeats without end, above 0 replays after that many seconds.
  void SetLoopDelay(int seconds) { m_loopDelay = seconds; }

  // Plays, changes (cross-fading) or, with an empty file, fades out the ambient music.
  void Playmusic(const std::string& file, int volume);
  void PlayOverride(const std::string& file, int volume);
  void PauseMusic();
  void ResumeMusic();
  void StopOverride();
  void PlayChannel(int fadeMs, int channel);
  void ChangeMusicVolume(int volume);
  bool IsMusicPlaying();
  // Once a frame: the override's end, the replay after the loop delay.
  void Update();

  enum State { kIdle = 0, kWaiting = 1, kAmbient = 2, kOverridePlaying = 3, kPaused = 4 };
  int GetCurrentChannel() const { return m_channel; }
  int GetState() const { return m_state; }
  bool IsOverrideActive() const { return m_overrideActive; }
  const std::string& GetStreamName(int channel) const { return m_streams[channel]; }
  const std::string& GetFileName(int channel) const { return m_files[channel]; }
  int GetVolume(int channel) const { return m_volumes[channel]; }

  static constexpr int kOverride = 2;

 private:
  int PlayCount() const;
  bool Plays(int channel);
  int PresentVolume(int channel);
  // Stops and destroys the channel's stream and makes it again from the file.
  void RemakeStream(int channel, const std::string& file, bool autoDelete);

  int m_channel = 1;
  std::string m_files[3];
  std::string m_streams[3] = {"AmbientMusicStream1", "AmbientMusicStream2", "MusicStreamOverride"};
  int m_volumes[3] = {100, 100, 100};
  int m_fadeIn = 2000;
  int m_fadeOut = 5000;
  int m_loopDelay = -1;
  bool m_overrideActive = false;
  CSoundManagerEx* m_sounds;
  int m_waitStart = 0;
  int m_state = kIdle;
};

}  // namespace Vorngen
