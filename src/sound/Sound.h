// One named sound of a sound manager: a sample loaded whole into the sound library or a stream
// read from its file while it plays, with its reader (WAV, APC or Ogg Vorbis by extension), its
// category, volume, pan, pitch, repetitions and play state, and the silence runs of a voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/WavReader.h"
#include "sound/library/SoundManager.h"

namespace Vorngen {

// The four sound categories; each has a program-wide volume 0.0..1.0 (1.0 at start).
enum SoundCategory : uint32_t {
  kSoundSfx = 0,
  kSoundVoice = 1,
  kSoundAmbient = 2,
  kSoundSfx3d = 3,
  kSoundCategoryCount = 4
};
float GetCategoryVolume(uint32_t category);  // 1.0 for a value past the four
void SetCategoryVolume(uint32_t category, float volume);

// The reader type by the extension of the file part (1 WAV, 2 APC, 3 Ogg); any other logs and
// gives 0.
int IsADPCM(const char* name);

struct SilenceRun {
  int32_t frames = 0;
  bool voiced = false;
};

class CSound {
 public:
  CSound() = default;
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  bool Create(const char* file, uint32_t category, bool autoDelete, bool loadNow,
              CSoundManager* library);
  bool CreateStream(const char* file, uint32_t category, bool autoDelete, CSoundManager* library);
  // Loads the sample; a WAV that does not open becomes its Ogg fallback (ogg\<base>.ogg).
  bool Load();
  // Count 0 and 1 play once, n > 1 n times, -1 without end; the library loops the sound
  // itself only with -1 and the loop flag.
  bool Play(int count, bool loop);
  bool Play3D(const Sound3DParams& params, int count, bool loop);
  bool Stop();
  bool Pause();
  bool Resume();
  bool IsPlaying() const { return m_playing; }
  bool IsPaused() const { return m_paused; }
  // Whether the library loops it itself (played endless with the loop flag).
  bool IsLibraryLooping() const { return m_libraryLoop; }
  // Whether the library still plays it (a sample's instance, a stream's ring).
  bool IsLibraryPlaying();
  // 0..100 (not a number is refused); the library gets volume x category volume, at most 99.
  bool SetVolume(float volume);
  bool SetPan(int pan);
  // -5..5 semitones from the loaded sample's own rate; refused by a stream or an unloaded sample.
  bool SetPitch(int steps);
  bool SetFrequency(int hz);
  bool SetPlayPosition(int ms);
  bool Update3DInfo(const Sound3DParams& params);
  // Stops, closes or unloads, and returns to the state after construction (the name, category,
  // pitch and frequency stay).
  void Release();

  // Program-wide voice silence settings.
  static void SetSilenceDetection(int8_t threshold8, int16_t threshold16, int32_t minimumRun);
  // Passes at most one silence run per call as the voice plays.
  void TrackVoicePosition();
  bool IsVoiceSilent() const;

  const std::string& GetFileName() const { return m_file; }
  uint32_t GetCategory() const { return m_category; }
  bool IsStream() const { return m_isStream; }
  bool IsAutoDelete() const { return m_autoDelete; }
  bool IsLoaded() const { return m_loaded; }
  float GetVolume() const { return m_volume; }
  int GetPan() const { return m_pan; }
  int GetPitch() const { return m_pitch; }
  int GetFrequency() const { return m_frequency; }
  int GetRepetitions() const { return m_repetitions; }
  int GetReaderType() const { return m_readerType; }
  const std::vector<SilenceRun>& GetSilenceRuns() const { return m_silenceRuns; }
  const SoundData& GetSoundData() const { return m_data; }
  int GetInstanceIndex() const { return static_cast<int>(m_instance); }
  SoundStream* GetStream() const { return m_stream; }

 private:
  bool Setup(const char* file, uint32_t category, bool autoDelete, bool stream,
             CSoundManager* library);
  bool StartPlay(const Sound3DParams* params, int count, bool loop);
  bool OpenStream(const Sound3DParams* params, uint32_t flags);
  void* StreamState(int type);
  void BuildSilenceRuns();
  uint32_t FrameBytes() const;  // 0 without a loaded format

  CFastIOUse m_fastIO;  // WAV files open through the "FAST" procedure while sounds exist
  std::vector<SilenceRun> m_silenceRuns;
  std::string m_file;
  bool m_isStream = false;
  bool m_autoDelete = true;
  bool m_loaded = false;
  bool m_playing = false;
  bool m_paused = false;
  bool m_libraryLoop = false;
  float m_volume = 100.0f;
  int m_pan = 0;
  int m_pitch = 0;
  int m_frequency = 0;
  int m_repetitions = 0;
  SoundData m_data;
  uint32_t m_instance = 0;
  int m_runIndex = 0;
  uint32_t m_framesBeforeRun = 0;
  SoundStream* m_stream = nullptr;
  ApcStreamState m_apcStream;
  WavReaderState m_wavStream;
  OggReaderState m_oggStream;
  uint32_t m_category = kSoundSfx;
  CSoundManager* m_library = nullptr;
  int m_readerType = kReaderApc;
};

}  // namespace Vorngen
