// The sound object: samples and streams in the sound library through the reader callback sets,
// effective volumes by category, pitch, play position and the silence runs of voices.
#include "sound/Sound.h"

#include <cmath>

#include "core/Engine.h"
#include "host/ByteReader.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Plays one sound either as a sample loaded whole into the library or as a stream read while it
// plays. Setup stores the file and the owner library, and StartPlay is the common path of both
// kinds: it stops an earlier play, loads or opens the file through the reader set of its type,
// starts it and then sends the volume. The setters keep their value in the object and pass it on
// only while the sound plays. Category volumes and silence settings are shared by the whole
// program. For a loaded voice, Load also builds the silence runs that TrackVoicePosition later
// walks.
float g_categoryVolumes[kSoundCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f};

// Limits up to which BuildSilenceRuns counts a frame as quiet. The 8-bit limit is measured from
// the middle value 128, the 16-bit one from 0.
struct SilenceSettings {
  int8_t threshold8 = 4;
  int16_t threshold16 = 1000;
  // Counted in frames, not bytes or milliseconds: 800 frames at 22050 Hz last about 36 ms.
  int32_t minimumRun = 800;
} g_silence;

constexpr int kMaxPitch = 5;
constexpr int kMaxFrequency = 44100;
constexpr float kMaxEffectiveVolume = 99.0f;

// Null while no engine exists; Load and OpenStream then refuse instead of opening a file.
CFileManager* GameFiles() {
  IEngine* core = PeekEngine();
  return core ? &core->GetFileManager() : nullptr;
}

// A stereo frame is quiet only if both of its samples are. Both limits are inclusive: with the
// default settings an 8-bit sample from 124 to 132 is quiet, and 133 is loud.
bool IsQuiet(const uint8_t* frame, uint32_t channels, uint32_t bits) {
  const uint32_t samples = channels == 2 ? 2 : 1;
  for (uint32_t c = 0; c < samples; ++c) {
    if (bits == 16) {
      const int16_t s = static_cast<int16_t>(host::Le16(frame + 2 * c));
      if (s < -g_silence.threshold16 || s > g_silence.threshold16) return false;
    } else {
      const int b = frame[c] - 128;
      if (b < -g_silence.threshold8 || b > g_silence.threshold8) return false;
    }
  }
  return true;
}

}  // namespace

float GetCategoryVolume(uint32_t category) {
  return category < kSoundCategoryCount ? g_categoryVolumes[category] : 1.0f;
}

// Only stores the factor. A sound already playing keeps its old level until its SetVolume runs
// again, which is why the manager reapplies the volumes after this call.
void SetCategoryVolume(uint32_t category, float volume) {
  if (category < kSoundCategoryCount) g_categoryVolumes[category] = volume;
}

int IsADPCM(const char* name) {
  const int type = ReaderTypeFromName(name);
  if (type == kReaderNone)
    LogMessage(
        " Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .apc "
        "ni.ogg)!\n");
  return type;
}

CSound::~CSound() { Release(); }

bool CSound::Setup(const char* file, uint32_t category, bool autoDelete, bool stream,
                   CSoundManager* library) {
  if (!file) return false;
  m_library = library;
  m_file = file;
  m_autoDelete = autoDelete;
  m_category = category;
  m_isStream = stream;
  return true;
}

// Without loadNow the file is not touched here, so a missing file shows up only at the first play,
// when StartPlay loads it.
bool CSound::Create(const char* file, uint32_t category, bool autoDelete, bool loadNow,
                    CSoundManager* library) {
  if (!Setup(file, category, autoDelete, false, library)) return false;
  return loadNow ? Load() : true;
}

bool CSound::CreateStream(const char* file, uint32_t category, bool autoDelete,
                          CSoundManager* library) {
  return Setup(file, category, autoDelete, true, library);
}

bool CSound::Load() {
  if (!m_library) return false;
  int type = IsADPCM(m_file.c_str());
  CFileManager* files = GameFiles();
  if (type == kReaderNone || !files) return false;
  // The type is taken a second time because a WAV can turn into its Ogg fallback here, and the
  // callbacks and state chosen below must fit the file that is really opened.
  type = ResolveSoundFile(*files, m_file);
  m_readerType = type;
  // A reload gives the old sample back first, since LoadSound fills the same m_data. If the new
  // load then fails, the sound stays unloaded.
  if (m_loaded) {
    m_library->UnloadSound(&m_data);
    m_loaded = false;
  }
  // The reader state lives for this load only.
  WavReaderState wav;
  ApcSampleState apc;
  OggReaderState ogg;
  // The callbacks receive this as an untyped pointer, so the state must be of the same reader type
  // as the set picked from SampleReaders.
  void* state = type == kReaderWav   ? static_cast<void*>(&wav)
                : type == kReaderApc ? static_cast<void*>(&apc)
                                     : static_cast<void*>(&ogg);
  wav.files = apc.files = ogg.files = files;
  const SoundReaderSet* set = SampleReaders(type);
  if (!m_library->LoadSound(m_file.c_str(), &m_data, set->open, set->read, set->close, state, 0))
    return false;
  m_loaded = true;
  // The runs are measured once per load, with the silence settings in force at that moment.
  if (m_category == kSoundVoice) BuildSilenceRuns();
  return true;
}

bool CSound::Play(int count, bool loop) { return StartPlay(nullptr, count, loop); }

bool CSound::Play3D(const Sound3DParams& params, int count, bool loop) {
  return StartPlay(&params, count, loop);
}

// Unlike the states in Load these are members, because the library goes on reading through them
// after OpenStream has returned.
void* CSound::StreamState(int type) {
  CFileManager* files = GameFiles();
  m_wavStream.files = m_apcStream.files = m_oggStream.files = files;
  if (type == kReaderWav) return &m_wavStream;
  if (type == kReaderApc) return &m_apcStream;
  return &m_oggStream;
}

bool CSound::OpenStream(const Sound3DParams* params, uint32_t flags) {
  int type = IsADPCM(m_file.c_str());
  CFileManager* files = GameFiles();
  if (type == kReaderNone || !files) return false;
  type = ResolveSoundFile(*files, m_file);
  m_readerType = type;
  const SoundReaderSet* set = StreamReaders(type);
  void* state = StreamState(type);
  SoundStream* stream = nullptr;
  int opened;
  if (params) {
    // The library takes a pointer it could write through, so it gets a copy and the caller's
    // parameters stay as they are.
    Sound3DParams copy = *params;
    opened = m_library->OpenStream3D(m_file.c_str(), &copy, flags, &stream, set->open, set->read,
                                     set->seek, set->close, state);
  } else {
    opened = m_library->OpenStream(m_file.c_str(), flags, &stream, set->open, set->read, set->seek,
                                   set->close, state);
  }
  if (!opened) return false;
  // Set only after a successful open, so a failed one leaves no handle for Stop or Release to
  // close.
  m_stream = stream;
  return true;
}

bool CSound::StartPlay(const Sound3DParams* params, int count, bool loop) {
  // The object keeps a single instance index or stream handle; starting again without this stop
  // would lose the one in use.
  if (m_playing) Stop();
  // Holds the plays still to come after this one: count 3 gives 2, counts 1 and 0 give 0, and -1
  // stays -1 for endless.
  m_repetitions = count > 0 ? count - 1 : count;
  const bool libraryLoop = m_repetitions == -1 && loop;
  if (!m_library) return false;
  // The play and open calls below take no pan, volume or frequency of their own, so these go to
  // the library beforehand.
  m_library->SetPlayParams(m_pan, static_cast<int>(m_volume), m_frequency, 0);
  const uint32_t flags = kPlayDefaults | (libraryLoop ? kPlayLoop : 0);
  if (m_isStream) {
    if (!OpenStream(params, flags)) return false;
  } else {
    // Loads a sample created without loadNow, or one whose earlier load failed.
    if (!m_loaded) Load();
    int index = 0;
    int played;
    if (params) {
      Sound3DParams copy = *params;
      played = m_library->Play3D(&m_data, &copy, flags, &index);
    } else {
      played = m_library->Play2D(&m_data, flags, &index);
    }
    if (!played) return false;
    m_instance = static_cast<uint32_t>(index);
    if (m_category == kSoundVoice) {
      // A new play begins at the first frame, so the walk through the silence runs begins again
      // too.
      m_runIndex = 0;
      m_framesBeforeRun = 0;
    }
  }
  m_playing = true;
  m_libraryLoop = libraryLoop;
  // Must follow m_playing = true, as SetVolume otherwise only stores the value. This call brings
  // in the category volume, which SetPlayParams above did not include.
  SetVolume(m_volume);
  return true;
}

// Stopping an idle sound succeeds. If the library refuses to stop, the handle and the play state
// are kept, so the call can be repeated; the stream is closed or the instance released only after
// a successful stop.
bool CSound::Stop() {
  if (!m_playing) return true;
  if (m_isStream) {
    if (!m_stream || !m_library || !m_library->StopStream(m_stream)) return false;
    m_library->CloseStream(m_stream);
    m_stream = nullptr;
  } else {
    const int index = static_cast<int>(m_instance);
    if (!m_library || !m_library->StopIndex(index)) return false;
    m_library->ReleaseInstance(index);
  }
  m_playing = false;
  m_paused = false;
  m_libraryLoop = false;
  return true;
}

// m_playing stays true during a pause, so a paused sound still counts as playing for IsPlaying and
// can still be stopped.
bool CSound::Pause() {
  if (m_paused || !m_playing || !m_library) return false;
  const int done = m_isStream ? (m_stream ? m_library->PauseStream(m_stream) : 0)
                              : m_library->PauseIndex(static_cast<int>(m_instance));
  if (!done) return false;
  m_paused = true;
  return true;
}

bool CSound::Resume() {
  if (!m_paused || !m_library) return false;
  const int done = m_isStream ? (m_stream ? m_library->ResumeStream(m_stream) : 0)
                              : m_library->ResumeIndex(static_cast<int>(m_instance));
  if (!done) return false;
  m_paused = false;
  return true;
}

// m_playing tells that a play was started and not yet stopped here; this asks the library whether
// it is still sounding. The manager's update uses the difference to notice that a play has ended.
bool CSound::IsLibraryPlaying() {
  if (!m_library) return false;
  if (m_isStream) return m_stream && m_library->IsStreamPlaying(m_stream);
  return m_library->IsIndexPlaying(static_cast<int>(m_instance)) != 0;
}

bool CSound::SetVolume(float volume) {
  if (!(volume >= 0.0f && volume <= 100.0f)) return false;  // also refuses not a number
  // The plain volume is kept, without the category factor, so it can be scaled afresh whenever the
  // category volume changes.
  m_volume = volume;
  if (!m_playing || !m_library) return true;
  float effective = volume * GetCategoryVolume(m_category);
  // Volume 80 in a category at 0.5 gives level 40; 100 at 1.0 gives 100 and is cut to 99.
  // Fractions are dropped, so 16.5 becomes 16.
  effective = std::fmin(std::fmax(effective, 0.0f), kMaxEffectiveVolume);
  const int level = static_cast<int>(effective);
  if (m_isStream) return m_stream && m_library->SetStreamVolume(m_stream, level);
  return m_library->SetVolumeIndex(static_cast<int>(m_instance), level) != 0;
}

bool CSound::SetPan(int pan) {
  if (pan < -100 || pan > 100) return false;
  m_pan = pan;
  // While idle the value waits in m_pan, and StartPlay hands it over at the next play.
  if (!m_playing || !m_library) return true;
  if (m_isStream) return m_stream && m_library->SetPanStream(m_stream, pan);
  return m_library->SetPanIndex(static_cast<int>(m_instance), pan) != 0;
}

bool CSound::SetPitch(int steps) {
  if (steps < -kMaxPitch || steps > kMaxPitch) return false;
  if (m_isStream || !m_loaded || !m_data.format) return false;
  m_pitch = steps;
  const double semitone = std::pow(2.0, 1.0 / 12.0);
  const double rate = m_data.format->nSamplesPerSec;
  // Each step multiplies or divides by the twelfth root of 2. A 22050 Hz sample gets 29433 Hz at
  // +5 and 16518 Hz at -5. The base is the sample's own rate, so repeated calls do not add up.
  const double hz =
      steps >= 0 ? rate * std::pow(semitone, steps) : rate / std::pow(semitone, -steps);
  m_frequency = static_cast<int>(hz);
  if (!m_playing || !m_library) return true;
  return m_library->SetFrequencyIndex(static_cast<int>(m_instance), m_frequency) != 0;
}

bool CSound::SetFrequency(int hz) {
  if (hz < 1 || hz > kMaxFrequency) return false;
  m_frequency = hz;
  // A stream keeps the value without a change to the current play; it is handed over at the next
  // StartPlay.
  if (m_isStream || !m_playing || !m_library) return true;
  return m_library->SetFrequencyIndex(static_cast<int>(m_instance), hz) != 0;
}

// A stream accepts the call and keeps its position. For a sample the time becomes a byte offset:
// 500 ms of 16-bit stereo at 22050 Hz is 2 * 2 * 22050 * 0.5 = 44100 bytes.
bool CSound::SetPlayPosition(int ms) {
  if (m_isStream) return true;
  if (!m_library || !m_data.format) return false;
  const WAVEFORMATEX& f = *m_data.format;
  const double bytes =
      (f.wBitsPerSample / 8) * f.nChannels * static_cast<double>(f.nSamplesPerSec) * ms * 0.001;
  // Checked before the cast, because converting a double outside the range of uint32_t is
  // undefined. Negative times are refused here as well.
  if (!(bytes >= 0.0 && bytes <= 4294967295.0)) return false;
  return m_library->SetPositionIndex(static_cast<int>(m_instance), static_cast<uint32_t>(bytes)) !=
         0;
}

bool CSound::Update3DInfo(const Sound3DParams& params) {
  if (!m_playing) return true;
  if (!m_library) return false;
  Sound3DParams copy = params;
  if (m_isStream) return m_stream && m_library->Apply3DStream(m_stream, &copy);
  return m_library->Apply3DIndex(static_cast<int>(m_instance), &copy) != 0;
}

// Stop comes first because it needs the library and the handle. A stream that Stop could not end
// is still closed here, and the sample is unloaded last. With m_library cleared, later plays and
// loads are refused until Create or CreateStream sets it again.
void CSound::Release() {
  Stop();
  if (m_library) {
    if (m_stream) m_library->CloseStream(m_stream);
    if (m_loaded) m_library->UnloadSound(&m_data);
  }
  m_stream = nullptr;
  m_loaded = false;
  m_autoDelete = true;
  m_playing = false;
  m_paused = false;
  m_pan = 0;
  m_volume = 100.0f;
  m_repetitions = 0;
  m_library = nullptr;
}

// Acts on voices loaded from now on; the runs of those already loaded are not measured again.
void CSound::SetSilenceDetection(int8_t threshold8, int16_t threshold16, int32_t minimumRun) {
  g_silence = {threshold8, threshold16, minimumRun};
}

// 16-bit stereo gives 4. A sample size below 8 bits gives 0, which the callers treat like a
// missing format, so they never divide by it.
uint32_t CSound::FrameBytes() const {
  if (!m_data.format) return 0;
  return m_data.format->nChannels * (m_data.format->wBitsPerSample / 8u);
}

void CSound::BuildSilenceRuns() {
  // Splits the voice into alternating silent and voiced runs whose frames add up to the whole
  // sample. With a minimum of 800, a sample of 100 quiet, 5000 loud, 300 quiet, 2000 loud, 1000
  // quiet and 10 loud frames becomes 7400 voiced, 1000 silent and 10 voiced.
  m_silenceRuns.assign(1, SilenceRun{0, false});
  const uint32_t frameBytes = FrameBytes();
  if (!frameBytes || !m_data.data) return;
  const uint32_t channels = m_data.format->nChannels;
  const uint32_t bits = m_data.format->wBitsPerSample;
  const uint32_t frames = m_data.desc.dwBufferBytes / frameBytes;
  bool lastLoud = false;
  for (uint32_t i = 0; i < frames; ++i) {
    const bool quiet = IsQuiet(m_data.data.get() + size_t(i) * frameBytes, channels, bits);
    // The last run is voiced exactly when lastLoud is set. The reference ends with any push_back
    // or pop_back, so nothing below uses it after one.
    SilenceRun& current = m_silenceRuns.back();
    if (quiet) {
      if (!lastLoud)
        ++current.frames;
      else
        m_silenceRuns.push_back({1, false});
    } else if (lastLoud) {
      ++current.frames;
    } else if (current.frames >= g_silence.minimumRun) {
      m_silenceRuns.push_back({1, true});
    } else if (m_silenceRuns.size() > 1 && m_silenceRuns[m_silenceRuns.size() - 2].voiced) {
      const int32_t joined = current.frames + 1;  // the short silence joins the voice before it
      m_silenceRuns.pop_back();
      m_silenceRuns.back().frames += joined;
    } else {
      // Only a short silence at the very start gets here. It has no voice before it to join, so it
      // becomes the beginning of the first voiced run.
      current.voiced = true;
      ++current.frames;
    }
    lastLoud = !quiet;
  }
}

void CSound::TrackVoicePosition() {
  if (m_category != kSoundVoice || m_isStream || !m_library) return;
  const uint32_t frameBytes = FrameBytes();
  if (!frameBytes || m_runIndex < 0 || size_t(m_runIndex) >= m_silenceRuns.size()) return;
  uint32_t bytes = 0;
  if (!m_library->GetPositionIndex(static_cast<int>(m_instance), &bytes)) return;
  // The library reports bytes and the runs are counted in frames.
  const uint32_t position = bytes / frameBytes;
  const uint32_t runFrames = static_cast<uint32_t>(m_silenceRuns[size_t(m_runIndex)].frames);
  // Moves on only when the position is past the end of the run: with a first run of 7400 frames,
  // position 7400 stays in it and 7401 enters the next. The last run is never left.
  if (m_framesBeforeRun + runFrames < position && size_t(m_runIndex) + 1 < m_silenceRuns.size()) {
    m_framesBeforeRun += runFrames;
    ++m_runIndex;
  }
}

// Sounds of other categories and voices without runs, such as streamed ones, count as silent.
bool CSound::IsVoiceSilent() const {
  if (m_category != kSoundVoice) return true;
  if (m_runIndex < 0 || size_t(m_runIndex) >= m_silenceRuns.size()) return true;
  return !m_silenceRuns[size_t(m_runIndex)].voiced;
}

}  // namespace Vorngen
