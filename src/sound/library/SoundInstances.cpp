// Sound library sounds and instances: loading through reader callbacks, the pool of buffers,
// playing, and the instance operations in their instance, sound, index and stream forms.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "host/Clock.h"
#include "sound/library/SoundInternal.h"
#include "sound/library/SoundManager.h"

namespace {

// Returns null instead of throwing when memory runs out. Even a request for 0 bytes yields a
// block, since 16 are added. The contents are not initialised.
std::unique_ptr<uint8_t[]> AllocateData(uint32_t bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(bytes) + 16]);
}

// Clears what the record owns and its tag, so later calls refuse it. The description's format
// pointer leads into the object freed here and is dropped with it. Instances and the reader are
// not touched; UnloadSound deals with those first.
void ForgetSound(SoundData* sound) {
  sound->tag = 0;
  sound->data.reset();
  sound->format.reset();
  sound->desc.lpwfxFormat = nullptr;
  sound->name.clear();
}

}  // namespace

// Loading.

int CSoundManager::MakeBufferDesc(DSBUFFERDESC* desc, std::unique_ptr<WAVEFORMATEX>* format,
                                  uint32_t bufferBytes, uint32_t samplesPerSec, uint32_t bits,
                                  uint32_t channels) {
  if (!desc || !format) return Fail(SM_ERR_ARGUMENT, 1);
  std::unique_ptr<WAVEFORMATEX> f(new (std::nothrow) WAVEFORMATEX());
  if (!f) return Fail(SM_ERR_ALLOC, 1);
  f->wFormatTag = host::WAVE_FORMAT_PCM;
  f->nChannels = uint16_t(channels);
  f->nSamplesPerSec = samplesPerSec;
  // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz 176400 bytes a second.
  f->nBlockAlign = uint16_t(channels * (bits / 8));
  f->nAvgBytesPerSec = samplesPerSec * f->nBlockAlign;
  f->wBitsPerSample = uint16_t(bits);
  f->cbSize = 18;
  *desc = DSBUFFERDESC();
  desc->dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                  DSBCAPS_CTRLFREQUENCY | DSBCAPS_STATIC;
  desc->dwBufferBytes = bufferBytes;
  // Points into the format object whose ownership passes to the caller below. Moving the
  // unique_ptr leaves the object where it is, so the pointer stays valid as long as the caller
  // keeps *format.
  desc->lpwfxFormat = f.get();
  *format = std::move(f);
  return 1;
}

// The buffer description of a sound just read; a sound the mixer cannot play is refused here
// rather than at each play.
int CSoundManager::DescribeSound(SoundData* sound, uint32_t bufferBytes, uint32_t rate,
                                 uint32_t bits, uint32_t channels, SoundCloseProc close,
                                 void* user) {
  // On refusal the source is closed and the record forgotten here, so callers just return 0.
  if (!soundlib::PlayableFormat(rate, bits, channels) || bufferBytes < DSBSIZE_MIN ||
      bufferBytes > DSBSIZE_MAX) {
    close(user);
    ForgetSound(sound);
    return Fail(SM_ERR_ARGUMENT, 3);
  }
  if (!MakeBufferDesc(&sound->desc, &sound->format, bufferBytes, rate, bits, channels)) {
    close(user);
    ForgetSound(sound);
    return 0;
  }
  return 1;
}

// Asks info for the format, then reads the data through LoadSoundData. The record is overwritten,
// so a sound already loaded has to go through UnloadSound first, or its slot list is lost while
// instances still point to it. A failure past the argument checks leaves the tag at 0.
int CSoundManager::LoadSound(const char* name, SoundData* sound, SoundInfoProc info,
                             SoundReadProc read, SoundCloseProc close, void* user,
                             uint32_t loadFlags) {
  ClearError();
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  if (!sound) return Fail(SM_ERR_ARGUMENT, 2);
  if (!info) return Fail(SM_ERR_ARGUMENT, 3);
  if (!read) return Fail(SM_ERR_ARGUMENT, 4);
  if (!close) return Fail(SM_ERR_ARGUMENT, 5);
  *sound = SoundData();
  sound->tag = kSoundDataTag;
  sound->name = name;
  sound->info = info;
  sound->read = read;
  sound->close = close;
  sound->user = user;
  sound->loadFlags = loadFlags;
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  if (!info(name, &bytes, &rate, &bits, &channels, user)) {
    ForgetSound(sound);
    return Fail(SM_ERR_USER_INFO, 0);
  }
  if (!DescribeSound(sound, bytes, rate, bits, channels, close, user)) return 0;
  // Only the format is wanted now. FillInstance opens the source again and reads the data each
  // time a new buffer has to be filled.
  if (loadFlags & kLoadDeferred) {
    close(user);
    return 1;
  }
  // False because info has just been called and the source is still open. LoadSoundData closes it
  // whether or not the read succeeds.
  if (!LoadSoundData(sound, false)) {
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    ForgetSound(sound);
    return Fail(code, detail);
  }
  return 1;
}

// As LoadSound, but the source states two sizes: what it reads and what the buffer holds. The fill
// callback turns one into the other in FillInstanceByUser, and the data is kept because each new
// buffer is filled from it.
int CSoundManager::LoadSoundUser(const char* name, SoundData* sound, SoundUserInfoProc info,
                                 SoundReadProc read, SoundCloseProc close, SoundFillProc fill,
                                 void* user, uint32_t loadFlags) {
  ClearError();
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  if (!sound) return Fail(SM_ERR_ARGUMENT, 2);
  if (!info) return Fail(SM_ERR_ARGUMENT, 3);
  if (!read) return Fail(SM_ERR_ARGUMENT, 4);
  if (!close) return Fail(SM_ERR_ARGUMENT, 5);
  if (!fill) return Fail(SM_ERR_ARGUMENT, 6);
  *sound = SoundData();
  sound->tag = kSoundDataTag;
  sound->name = name;
  sound->userInfo = info;
  sound->userRead = read;
  sound->userClose = close;
  sound->fill = fill;
  sound->user = user;
  sound->loadFlags = loadFlags | kLoadUserFilled;
  uint32_t bufferBytes = 0, dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!info(name, &bufferBytes, &dataBytes, &rate, &bits, &channels, user)) {
    ForgetSound(sound);
    return Fail(SM_ERR_USER_INFO, 0);
  }
  // Zero lies below DSBSIZE_MIN, so DescribeSound takes its refusing path, which also closes the
  // source.
  if (dataBytes > DSBSIZE_MAX) bufferBytes = 0;  // refused below with the format
  if (!DescribeSound(sound, bufferBytes, rate, bits, channels, close, user)) return 0;
  sound->data = AllocateData(dataBytes);
  if (!sound->data) {
    close(user);
    ForgetSound(sound);
    return Fail(SM_ERR_ALLOC, 1);
  }
  if (!read(sound->data.get(), dataBytes, user)) {
    close(user);
    ForgetSound(sound);
    return Fail(SM_ERR_USER_READ, 2);
  }
  close(user);
  LogDebug("\tSound (%s) just loaded...", name);
  return 1;
}

// With reopen, calls info again to open the source; the values it returns are not used, and the
// size stays the one in the description. If that call fails, close is not called. After it the
// source is closed on each path.
int CSoundManager::LoadSoundData(SoundData* sound, bool reopen) {
  ClearError();
  if (!sound || sound->tag != kSoundDataTag || !sound->info) return Fail(SM_ERR_ARGUMENT, 1);
  const uint32_t bytes = sound->desc.dwBufferBytes;
  if (reopen) {
    uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
    if (!sound->info(sound->name.c_str(), &dataBytes, &rate, &bits, &channels, sound->user))
      return Fail(SM_ERR_USER_INFO, 0);
  }
  sound->data = AllocateData(bytes);
  if (!sound->data) {
    sound->close(sound->user);
    return Fail(SM_ERR_ALLOC, 1);
  }
  if (!sound->read(sound->data.get(), bytes, sound->user)) {
    sound->data.reset();
    sound->close(sound->user);
    return Fail(SM_ERR_USER_READ, 2);
  }
  sound->close(sound->user);
  return 1;
}

// Buffers already filled keep their copy of the samples. For a sound that is neither deferred nor
// filled by the user, a later new buffer finds no data and WriteInstance refuses it.
int CSoundManager::FreeSoundData(SoundData* sound) {
  ClearError();
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  sound->data.reset();
  return 1;
}

// Destroys the instances that play the sound, then empties the record; the SoundData itself stays
// with the caller. A second call fails, because the tag is gone.
int CSoundManager::UnloadSound(SoundData* sound) {
  ClearError();
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  // Searches the whole table and not the slot list. Freed places stay in the table as empty
  // entries, so the indices of other instances do not shift.
  for (auto& instance : m_instances) {
    if (instance && instance->sound == sound) {
      DestroyInstance(instance.get());
      instance.reset();
    }
  }
  sound->slots.clear();
  sound->slotsInUse = 0;
  // The reader goes once the instances are gone and nothing can fill from it any more.
  if (sound->loadFlags & kLoadOwnsReader) soundlib::DeleteWaveReader(sound->user);
  sound->user = nullptr;
  ForgetSound(sound);
  return 1;
}

// Playing.

int CSoundManager::PlaySound2D(SoundData* sound, uint32_t playFlags) {
  if (!CheckOpen()) return 0;
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  LogDebug("Playing 2D sound %s", sound->name.c_str());
  SoundInstance* instance = GetInstanceForSound(sound, kBuffer2D);
  if (!instance || !StartInstance(instance, playFlags, 0)) return 0;
  // Play2D and Play3D hand this index to their callers.
  m_lastInstance = InstanceIndex(instance);
  LogDebug("Playing DS 2D sound buffer at %p. Sound instance=%d",
           static_cast<void*>(instance->buffer), m_lastInstance);
  return 1;
}

// Software 3D uses a 2D buffer marked for it, hardware 3D a buffer with its own 3D interface.
int CSoundManager::PlaySound3D(SoundData* sound, Sound3DParams* params, uint32_t playFlags) {
  if (!CheckOpen() || !Check3D()) return 0;
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!params || params->tag != kSound3DParamsTag) return Fail(SM_ERR_ARGUMENT, 2);
  LogDebug("Playing 3D sound %s", sound->name.c_str());
  const bool software = (m_openFlags & kSoundOpenSoftware3D) != 0;
  SoundInstance* instance =
      GetInstanceForSound(sound, software ? kBuffer2D | kBufferSoftware3D : kBuffer3D);
  if (!instance) return 0;
  // The parameters and the listener are applied before the start, so the first samples are already
  // heard from the right place.
  Apply3DInstance(instance, params);
  CommitListener();
  // In software 3D the value 0x03 tells StartInstance to leave pan and volume as Apply3DInstance
  // set them.
  if (!StartInstance(instance, playFlags, software ? 0x03 : 0)) return 0;
  m_lastInstance = InstanceIndex(instance);
  LogDebug("Playing DS 3D sound buffer at %p. Sound instance=%d",
           static_cast<void*>(instance->buffer), m_lastInstance);
  return 1;
}

// Plays and gives back the instance's index. On failure *index is 0, which is also a valid index,
// so go by the return value. kPlayHandle marks the instance as held by a caller until
// ReleaseInstance.
int CSoundManager::Play2D(SoundData* sound, uint32_t playFlags, int* index) {
  ClearError();
  if (!index) return Fail(SM_ERR_ARGUMENT, 3);
  *index = 0;
  if (!PlaySound2D(sound, playFlags | kPlayHandle)) return 0;
  *index = m_lastInstance;
  return 1;
}

int CSoundManager::Play3D(SoundData* sound, Sound3DParams* params, uint32_t playFlags, int* index) {
  ClearError();
  if (!index) return Fail(SM_ERR_ARGUMENT, 4);
  if (!Check3D()) return 0;
  *index = 0;
  if (!PlaySound3D(sound, params, playFlags | kPlayHandle)) return 0;
  *index = m_lastInstance;
  return 1;
}

// Sets pan, volume, frequency and position, then starts the buffer. In keep, bit 0x01 leaves the
// pan alone and 0x02 the volume; it counts only without kPlayDefaults.
int CSoundManager::StartInstance(SoundInstance* instance, uint32_t playFlags, uint32_t keep) {
  if (!CheckOpen()) return 0;
  if (!instance || instance->tag != kSoundInstanceTag || !instance->buffer)
    return Fail(SM_ERR_ARGUMENT, 1);
  instance->flags |= playFlags;
  uint32_t position = 0;
  if (playFlags & kPlayDefaults) {
    SetPanInstance(instance, m_defaultPan);
    SetVolumeInstance(instance, m_defaultVolume);
    SetFrequencyInstance(instance, m_defaultFrequency);
    position = uint32_t(m_defaultPosition);
  } else {
    if (!(keep & 0x01)) SetPanInstance(instance, 0);
    if (!(keep & 0x02)) SetVolumeInstance(instance, 100);
    // Zero asks DirectSound for the rate the buffer was created with.
    SetFrequencyInstance(instance, 0);
  }
  SetPositionInstance(instance, position);
  // Drops errors from the settings above: a refused pan or volume does not prevent the start, and
  // only a failing Play is reported.
  ClearError();
  HRESULT hr = instance->buffer->Play(0, 0, (playFlags & kPlayLoop) ? DSBPLAY_LOOPING : 0);
  if (hr != DS_OK) return Fail(SM_ERR_PLAY, hr);
  // FindOldestStoppedInstance measures an instance's age from here.
  instance->startTime = host::TimeGetTime();
  return 1;
}

// Stores the values used by kPlayDefaults without checking them. At the start, a pan or volume out
// of range is refused and the buffer keeps its old setting, while frequency and position are
// brought into range.
void CSoundManager::SetPlayParams(int pan, int volume, int frequency, int position) {
  m_defaultPan = pan;
  m_defaultVolume = volume;
  m_defaultFrequency = frequency;
  m_defaultPosition = position;
}

// Conversions.

int CSoundManager::PercentToAttenuation(int value, int low, int high) {
  // Result in hundredths of a decibel, from -10000 (silent) to 0 (full). The curve is logarithmic:
  // 50 between 0 and 100 gives -2000 * log10(100 / 50) = -602, about 6 dB down.
  value = std::clamp(value, low, high);
  if (value == low) return -10000;
  if (value == high) return 0;
  // Can be reached only with low below 0, and avoids dividing by zero below.
  if (value == 0) return int(-2000.0 * std::log10(double(low + high)));
  return int(-2000.0 * std::log10(double(low + high) / double(value)));
}

int CSoundManager::VolumeToDirectSound(int volume) const {
  return PercentToAttenuation(volume, 0, 100) * m_masterVolume / 100;
}

int CSoundManager::PanToDirectSound(int pan) const {
  // Swapping the sides is a change of sign, made before the sides are told apart.
  if (m_reverseStereo) pan = -pan;
  if (pan == 0) return 0;
  // A positive pan turns the left side down: 50 gives the attenuation of 50, -602, with its sign
  // turned, so 602; 100 gives 10000. The negative side mirrors this, and -50 gives -602.
  if (pan > 0) return -PercentToAttenuation(100 - pan, 0, 100);
  return PercentToAttenuation(100 + pan, 0, 100);
}

// The four forms.

bool CSoundManager::IsPlayingQuiet(SoundInstance* instance) {
  // Sets no error, unlike IsInstancePlaying. No buffer or an unreadable status counts as playing,
  // so the pool does not pick such an instance for reuse.
  DWORD status = 0;
  if (!instance->buffer || instance->buffer->GetStatus(&status) != DS_OK) return true;
  return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

// Zero means the size could not be learned; SetPositionInstance then passes the position on
// unclamped.
uint32_t CSoundManager::BufferBytesOf(SoundInstance* instance) {
  DSBCAPS caps;
  if (!instance->buffer || instance->buffer->GetCaps(&caps) != DS_OK) return 0;
  return caps.dwBufferBytes;
}

// Finds the instance behind an index for the index forms. One that has stopped by itself is
// released and reported as unavailable, so an index works just while its sound plays or is paused,
// unless the library was opened with kSoundOpenKeepInstances.
SoundInstance* CSoundManager::IndexTarget(int index) {
  if (!CheckOpen()) return nullptr;
  if (index < 0 || index >= GetInstanceCount()) {
    Fail(SM_ERR_ARGUMENT, 1);
    return nullptr;
  }
  SoundInstance* instance = GetInstance(index);
  if (!instance) return nullptr;
  if ((m_openFlags & kSoundOpenKeepInstances) || (instance->flags & kInstancePaused) ||
      IsPlayingQuiet(instance))
    return instance;
  ReleaseInstance(index);
  Fail(SM_ERR_UNAVAILABLE, 0);
  return nullptr;
}

// Writes the sound, index and stream forms of an operation around its instance form. A stream goes
// to its ring or, when it was short enough to be loaded whole, to the instances of that sound.
#define SOUND_FORMS(Verb, ...)                                                                  \
  int CSoundManager::Verb##Sound(SoundData* sound) {                                            \
    return ForEachInstance(sound, [&](SoundInstance* i) { return Verb##Instance(i); });         \
  }                                                                                             \
  int CSoundManager::Verb##Index(int index) {                                                   \
    SoundInstance* instance = IndexTarget(index);                                               \
    return instance ? Verb##Instance(instance) : 0;                                             \
  }                                                                                             \
  int CSoundManager::Verb##Stream(SoundStream* stream) {                                        \
    if (!CheckOpen()) return 0;                                                                 \
    if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);             \
    return stream->ring ? Verb##Instance(stream->ring) : Verb##Sound(stream->shortSound.get()); \
  }
SOUND_FORMS(Pause)
SOUND_FORMS(Resume)
#undef SOUND_FORMS

#define SOUND_VALUE_FORMS(Verb, Type, StreamName)                                              \
  int CSoundManager::Verb##Sound(SoundData* sound, Type value) {                               \
    return ForEachInstance(sound, [&](SoundInstance* i) { return Verb##Instance(i, value); }); \
  }                                                                                            \
  int CSoundManager::StreamName(SoundStream* stream, Type value) {                             \
    if (!stream) return Fail(SM_ERR_ARGUMENT, 1);                                              \
    if (stream->tag != kSoundStreamTag || stream->ring)                                        \
      return Verb##Instance(stream->ring, value);                                              \
    return Verb##Sound(stream->shortSound.get(), value);                                       \
  }
SOUND_VALUE_FORMS(SetVolume, int, SetStreamVolume)
SOUND_VALUE_FORMS(SetPan, int, SetPanStream)
SOUND_VALUE_FORMS(SetFrequency, int, SetStreamFrequency)
#undef SOUND_VALUE_FORMS

int CSoundManager::StopSound(SoundData* sound) {
  return ForEachInstance(sound, [&](SoundInstance* i) { return StopInstance(i); });
}

// Does not use IndexTarget: a sound that has already ended may still be stopped, and that counts
// as success. The handle is released afterwards unless instances are kept.
int CSoundManager::StopIndex(int index) {
  if (!CheckOpen()) return 0;
  if (index < 0 || index >= GetInstanceCount()) return Fail(SM_ERR_ARGUMENT, 1);
  SoundInstance* instance = GetInstance(index);
  if (!instance) return 0;
  if (!StopInstance(instance)) return 0;
  if (!(m_openFlags & kSoundOpenKeepInstances)) ReleaseInstance(index);
  return 1;
}

// Stopping a ring also removes its cues through StopInstance, so nothing refills it afterwards;
// use pause to go on later.
int CSoundManager::StopStream(SoundStream* stream) {
  if (!CheckOpen()) return 0;
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  return stream->ring ? StopInstance(stream->ring) : StopSound(stream->shortSound.get());
}

int CSoundManager::SetVolumeIndex(int index, int volume) {
  ClearError();
  // Checked before IndexTarget, which may release the index of a finished sound; a bad volume must
  // not have that effect.
  if (volume < 0 || volume > 100) return Fail(SM_ERR_ARGUMENT, 2);
  SoundInstance* instance = IndexTarget(index);
  return instance ? SetVolumeInstance(instance, volume) : 0;
}

int CSoundManager::SetPanIndex(int index, int pan) {
  SoundInstance* instance = IndexTarget(index);
  return instance ? SetPanInstance(instance, pan) : 0;
}

int CSoundManager::SetFrequencyIndex(int index, int frequency) {
  SoundInstance* instance = IndexTarget(index);
  return instance ? SetFrequencyInstance(instance, frequency) : 0;
}

int CSoundManager::SetPositionSound(SoundData* sound, uint32_t position) {
  return ForEachInstance(sound, [&](SoundInstance* i) { return SetPositionInstance(i, position); });
}

int CSoundManager::SetPositionIndex(int index, uint32_t position) {
  SoundInstance* instance = IndexTarget(index);
  return instance ? SetPositionInstance(instance, position) : 0;
}

int CSoundManager::GetPositionIndex(int index, uint32_t* position) {
  SoundInstance* instance = IndexTarget(index);
  if (!instance) return 0;
  if (!position) return Fail(SM_ERR_ARGUMENT, 2);
  return GetPositionInstance(instance, position);
}

// True as soon as one instance of the sound plays. Slots freed by DetachInstance hold -1, hence
// the test for null.
int CSoundManager::IsSoundPlaying(SoundData* sound) {
  if (!CheckOpen()) return 0;
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  for (int slot : sound->slots) {
    SoundInstance* instance = GetInstance(slot);
    if (instance && IsInstancePlaying(instance)) return 1;
  }
  return 0;
}

// Returns 1 while playing. A kept or paused instance that is silent gives a plain 0; any other
// silent one is released and gives SM_ERR_UNAVAILABLE, so asking about a finished sound gives up
// its index.
int CSoundManager::IsIndexPlaying(int index) {
  if (!CheckOpen()) return 0;
  if (index < 0 || index >= GetInstanceCount()) return Fail(SM_ERR_ARGUMENT, 1);
  SoundInstance* instance = GetInstance(index);
  if (!instance) return 0;
  if (IsPlayingQuiet(instance)) return 1;
  if ((m_openFlags & kSoundOpenKeepInstances) || (instance->flags & kInstancePaused)) return 0;
  ReleaseInstance(index);
  return Fail(SM_ERR_UNAVAILABLE, 0);
}

int CSoundManager::IsStreamPlaying(SoundStream* stream) {
  if (!stream) return Fail(SM_ERR_ARGUMENT, 1);
  if (stream->tag != kSoundStreamTag || stream->ring) return IsInstancePlaying(stream->ring);
  return IsSoundPlaying(stream->shortSound.get());
}

int CSoundManager::GetInstanceFormatIndex(int index, SoundInstanceFormat* format) {
  SoundInstance* instance = IndexTarget(index);
  return instance ? GetInstanceFormat(instance, format) : 0;
}

int CSoundManager::GetInstanceFormatStream(SoundStream* stream, SoundInstanceFormat* format) {
  if (!CheckOpen()) return 0;
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  SoundInstance* instance = stream->ring;
  if (!instance && stream->shortSound) {
    // A short stream has no ring; the first instance found in the sound's slots answers for it.
    for (int slot : stream->shortSound->slots)
      if (!instance) instance = GetInstance(slot);
  }
  if (!instance) return Fail(SM_ERR_ARGUMENT, 1);
  return GetInstanceFormat(instance, format);
}

// The instance forms.

#define CHECK_INSTANCE(instance)                                                  \
  if (!CheckOpen()) return 0;                                                     \
  if (!(instance) || (instance)->tag != kSoundInstanceTag || !(instance)->buffer) \
  return Fail(SM_ERR_ARGUMENT, 1)

// Final, unlike pausing: the paused mark is cleared and the cue list removed, which also ends its
// polling thread or timer.
int CSoundManager::StopInstance(SoundInstance* instance) {
  CHECK_INSTANCE(instance);
  HRESULT hr = instance->buffer->Stop();
  if (hr != DS_OK) return Fail(SM_ERR_STOP, hr);
  instance->flags &= ~kInstancePaused;
  if (instance->cueList) RemoveCues(instance);
  return 1;
}

// Stops the buffer but keeps the cue list and its polling. The paused mark keeps the pool from
// reusing the buffer and IndexTarget from releasing it.
int CSoundManager::PauseInstance(SoundInstance* instance) {
  CHECK_INSTANCE(instance);
  HRESULT hr = instance->buffer->Stop();
  if (hr != DS_OK) return Fail(SM_ERR_PAUSE, hr);
  instance->flags |= kInstancePaused;
  return 1;
}

int CSoundManager::ResumeInstance(SoundInstance* instance) {
  CHECK_INSTANCE(instance);
  if (!(instance->flags & kInstancePaused)) return Fail(SM_ERR_RESUME, 0);
  // A stream's ring must loop again, or it would stop at the buffer's end with data still to come.
  const bool loop = (instance->flags & (kInstanceLoop | kInstanceRing)) != 0;
  // Play goes on from where Stop left the cursor, so no position has to be stored.
  HRESULT hr = instance->buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
  if (hr != DS_OK) return Fail(SM_ERR_RESUME, hr);
  instance->flags &= ~kInstancePaused;
  return 1;
}

int CSoundManager::SetVolumeInstance(SoundInstance* instance, int volume) {
  CHECK_INSTANCE(instance);
  // Out of range is refused, not clamped, and the buffer keeps its volume. Pan below follows the
  // same rule.
  if (volume < 0 || volume > 100) return Fail(SM_ERR_ARGUMENT, 2);
  HRESULT hr = instance->buffer->SetVolume(VolumeToDirectSound(volume));
  return hr == DS_OK ? 1 : Fail(SM_ERR_VOLUME, hr);
}

int CSoundManager::SetPanInstance(SoundInstance* instance, int pan) {
  CHECK_INSTANCE(instance);
  if (pan < -100 || pan > 100) return Fail(SM_ERR_ARGUMENT, 2);
  HRESULT hr = instance->buffer->SetPan(PanToDirectSound(pan));
  return hr == DS_OK ? 1 : Fail(SM_ERR_PAN, hr);
}

int CSoundManager::SetFrequencyInstance(SoundInstance* instance, int frequency) {
  CHECK_INSTANCE(instance);
  // Zero is let through, as DirectSound takes it for the buffer's own rate. Others are brought
  // into range: 44 becomes 100 and 200000 becomes 100000.
  if (frequency != 0) frequency = std::clamp(frequency, 100, 100000);
  HRESULT hr = instance->buffer->SetFrequency(DWORD(frequency));
  return hr == DS_OK ? 1 : Fail(SM_ERR_FREQUENCY, hr);
}

int CSoundManager::SetPositionInstance(SoundInstance* instance, uint32_t position) {
  CHECK_INSTANCE(instance);
  const uint32_t bytes = BufferBytesOf(instance);
  // A position past the end becomes the last byte: 5000 in a buffer of 4000 bytes becomes 3999.
  // With the size unknown the value goes through as it is.
  if (bytes > 0 && position >= bytes) position = bytes - 1;
  HRESULT hr = instance->buffer->SetCurrentPosition(position);
  return hr == DS_OK ? 1 : Fail(SM_ERR_SET_POSITION, hr);
}

int CSoundManager::GetPositionInstance(SoundInstance* instance, uint32_t* position) {
  CHECK_INSTANCE(instance);
  if (!position) return Fail(SM_ERR_ARGUMENT, 2);
  DWORD play = 0;
  HRESULT hr = instance->buffer->GetCurrentPosition(&play, nullptr);
  if (hr != DS_OK) return Fail(SM_ERR_GET_POSITION, hr);
  *position = play;
  return 1;
}

// A status that cannot be read returns 1 with the error set, so a caller waiting to reuse the
// buffer treats it as busy. IsInstanceStopped answers 0 in the same case, which fits.
int CSoundManager::IsInstancePlaying(SoundInstance* instance) {
  CHECK_INSTANCE(instance);
  DWORD status = 0;
  HRESULT hr = instance->buffer->GetStatus(&status);
  if (hr != DS_OK) {
    Fail(SM_ERR_STATUS, hr);
    return 1;
  }
  return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) ? 1 : 0;
}

int CSoundManager::IsInstanceStopped(SoundInstance* instance) {
  CHECK_INSTANCE(instance);
  DWORD status = 0;
  HRESULT hr = instance->buffer->GetStatus(&status);
  if (hr != DS_OK) return Fail(SM_ERR_STATUS, hr);
  return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) ? 0 : 1;
}

int CSoundManager::GetInstanceFormat(SoundInstance* instance, SoundInstanceFormat* format) {
  CHECK_INSTANCE(instance);
  if (!format) return Fail(SM_ERR_ARGUMENT, 2);
  HRESULT hr = instance->buffer->GetFormat(&format->format, sizeof(WAVEFORMATEX), nullptr);
  if (hr != DS_OK) return Fail(SM_ERR_FORMAT, hr);
  // GetCaps expects the size of the structure to be filled in by its caller.
  format->caps.dwSize = kDSBCapsSize;
  hr = instance->buffer->GetCaps(&format->caps);
  return hr == DS_OK ? 1 : Fail(SM_ERR_BUFFER_CAPS, hr);
}

// A software 3D instance has no 3D interface, only the flag DuplicateInstance sets.
int CSoundManager::IsInstance3D(const SoundInstance* instance) const {
  return instance && (instance->buffer3D || (instance->flags & kInstanceSoftware3D)) ? 1 : 0;
}

// Pool.

SoundInstance* CSoundManager::GetInstanceForSound(SoundData* sound, uint32_t type) {
  // Looks for a buffer in order of cost: a stopped one that already holds the sound, a duplicate
  // of one, then a new one, in a stopped instance's record when memory is short. The instance
  // returned is filled and listed in the sound's slots, but not started.
  if (!CheckOpen()) return nullptr;
  if (!sound || sound->tag != kSoundDataTag) {
    Fail(SM_ERR_ARGUMENT, 1);
    return nullptr;
  }
  if (!soundlib::OneMode(type)) {
    Fail(SM_ERR_ARGUMENT, 2);
    return nullptr;
  }
  // Done first so that buffers of finished played-once sounds no longer count against the budget
  // below.
  CollectPlayedOnce();
  if (SoundInstance* ready = FindReadyInstance(sound, type)) return ready;
  LogDebug("Can't find ready VSM buffer of specified type with that sound");
  SoundInstance* similar = FindDuplicableInstance(sound, type);
  // A duplicate shares the samples of its source, so it needs no filling and adds nothing to
  // m_bufferBytes.
  if (similar && m_softwareMixing) {
    SoundInstance* record = AddInstanceSlot(nullptr);
    if (!record) return nullptr;
    if (DuplicateInstance(record, similar, type)) {
      LogDebug("Duplicating similar buffer.");
      record->sound = sound;
      if (!AttachInstance(record, sound)) {
        FreeInstanceRecord(record);
        return nullptr;
      }
      return record;
    }
    // A failed duplicate is not fatal: its record goes and a buffer is created below.
    FreeInstanceRecord(record);
  }
  SoundInstance* record = nullptr;
  // Once this sound would bring the total up to the budget, a stopped buffer is sacrificed. If
  // none is stopped, a new one is created all the same, so the budget is a threshold and not a
  // hard limit.
  SoundInstance* oldest = m_bufferBytes + sound->desc.dwBufferBytes >= m_bufferBudget
                              ? FindOldestStoppedInstance()
                              : nullptr;
  if (oldest) {
    LogDebug("Founded other VSM 2D/3D buffer no more used %p", static_cast<void*>(oldest));
    // Taken off its sound before it is reused, since the slot list would otherwise still name this
    // index for the old sound.
    if (oldest->sound) DetachInstance(oldest, oldest->sound);
    DestroyInstance(oldest);
    // The record stays in the table under its index. Cleared so that FreeInstanceRecord does not
    // detach it a second time if the new buffer fails.
    oldest->sound = nullptr;
    record = oldest;
  } else {
    LogDebug("cannot find another VSM 2D/3D buffer");
    record = AddInstanceSlot(nullptr);
    if (!record) return nullptr;
    LogDebug("Creating new VSM buffer of specified type at %p (%d)", static_cast<void*>(record),
             GetInstanceCount());
  }
  // A record whose buffer cannot be made or filled leaves the table: it would read as playing.
  if (!CreateBufferForSound(sound, record, type) || !FillInstance(record, sound)) {
    // Kept over the clean-up so that the caller learns why the buffer could not be made or filled.
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    FreeInstanceRecord(record);
    Fail(code, detail);
    return nullptr;
  }
  LogDebug("DS Sound buffer of specified type created at %p", static_cast<void*>(record->buffer));
  record->sound = sound;
  if (!AttachInstance(record, sound)) {
    FreeInstanceRecord(record);
    return nullptr;
  }
  return record;
}

// Tells whether an instance may serve a request. Paused and reserved ones are never offered, and
// cues must match both ways. A 3D buffer serves just 3D requests. Of the 2D buffers, a software 3D
// request needs a marked one, while a plain 2D request takes either.
bool CSoundManager::IsUsableForType(const SoundInstance* instance, uint32_t type) const {
  if (!instance->buffer || (instance->flags & (kInstancePaused | kInstanceReserved))) return false;
  if (((instance->flags & kInstanceCues) != 0) != ((type & kBufferCues) != 0)) return false;
  if (instance->buffer3D) return (type & kBuffer3D) != 0;
  if (!(type & kBuffer2D)) return false;
  return !(type & kBufferSoftware3D) || (instance->flags & kInstanceSoftware3D);
}

// Needs a stopped instance, since it is about to be restarted for a new play.
SoundInstance* CSoundManager::FindReadyInstance(SoundData* sound, uint32_t type) {
  for (int slot : sound->slots) {
    SoundInstance* instance = GetInstance(slot);
    if (instance && IsUsableForType(instance, type) && !IsPlayingQuiet(instance)) return instance;
  }
  return nullptr;
}

// The source of a duplicate may be playing, so its state is not asked.
SoundInstance* CSoundManager::FindDuplicableInstance(SoundData* sound, uint32_t type) {
  for (int slot : sound->slots) {
    SoundInstance* instance = GetInstance(slot);
    if (instance && IsUsableForType(instance, type)) return instance;
  }
  return nullptr;
}

// Picks the stopped instance whose last start lies furthest back. Paused instances and stream
// rings are passed over.
SoundInstance* CSoundManager::FindOldestStoppedInstance() {
  const uint32_t now = host::TimeGetTime();
  SoundInstance* oldest = nullptr;
  uint32_t oldestAge = 0;
  for (auto& instance : m_instances) {
    if (!instance || !instance->buffer ||
        (instance->flags & (kInstancePaused | kInstanceReserved)) || IsPlayingQuiet(instance.get()))
      continue;
    // The unsigned difference stays right across a wrap of the millisecond clock.
    uint32_t age = now - instance->startTime;
    // Strictly greater, so an instance started within the current millisecond is not taken.
    if (age > oldestAge) {
      oldest = instance.get();
      oldestAge = age;
    }
  }
  return oldest;
}

// The first instance in table order of either wanted kind, whether it plays or not. When both bits
// are set, any instance with a buffer will do.
SoundInstance* CSoundManager::FindFirstInstance(uint32_t type) {
  for (auto& instance : m_instances) {
    if (!instance || !instance->buffer) continue;
    if ((type & kBuffer3D) && instance->buffer3D) return instance.get();
    if ((type & kBuffer2D) && !instance->buffer3D) return instance.get();
  }
  return nullptr;
}

// Creates the buffer in an empty record and then sets up what the type asks for. If that second
// step fails the buffer stays in the record, and the callers free both with FreeInstanceRecord.
int CSoundManager::CreateInstanceBuffer(const DSBUFFERDESC* desc, SoundInstance* instance,
                                        uint32_t type) {
  if (!CheckOpen()) return 0;
  if (!desc) return Fail(SM_ERR_ARGUMENT, 1);
  // A record that holds a buffer already would lose it.
  if (!instance || instance->tag != kSoundInstanceTag || instance->buffer)
    return Fail(SM_ERR_ARGUMENT, 2);
  // Works on a copy: the description belongs to the sound and is used again for its other buffers,
  // which may be of another type.
  DSBUFFERDESC d = *desc;
  if (type & kBuffer3D) {
    d.dwFlags |= DSBCAPS_CTRL3D;
    if (!(m_openFlags & kSoundOpenNoMuteAtMax)) d.dwFlags |= DSBCAPS_MUTE3DATMAXDISTANCE;
  }
  // With software mixing the static hint gives way to an explicit request for software memory.
  if (m_softwareMixing && (d.dwFlags & DSBCAPS_STATIC))
    d.dwFlags = (d.dwFlags & ~DSBCAPS_STATIC) | DSBCAPS_LOCSOFTWARE;
  if (type & kBufferCues) d.dwFlags |= DSBCAPS_CTRLPOSITIONNOTIFY;
  HRESULT hr = m_directSound->CreateSoundBuffer(&d, &instance->buffer, nullptr);
  if (hr != DS_OK) {
    instance->buffer = nullptr;
    return Fail(SM_ERR_BUFFER, hr);
  }
  m_bufferBytes += d.dwBufferBytes;
  // The amount added to the total is kept in the record, so DestroyInstance takes off exactly
  // that. A duplicate keeps 0.
  instance->countedBytes = d.dwBufferBytes;
  // The null source skips the duplication and leaves the steps that follow any creation.
  return DuplicateInstance(instance, nullptr, type);
}

int CSoundManager::CreateBufferForSound(SoundData* sound, SoundInstance* instance, uint32_t type) {
  return CreateInstanceBuffer(&sound->desc, instance, type);
}

// With a source, duplicates its buffer first (software mixing only); then what follows the
// creation of a buffer: the 3D interfaces, the reverb test and the instance flags.
int CSoundManager::DuplicateInstance(SoundInstance* instance, SoundInstance* source,
                                     uint32_t type) {
  if (source) {
    // Returns 0 without an error code; GetInstanceForSound then goes on to create a buffer.
    if (!m_softwareMixing || !source->buffer || !instance) return 0;
    if (m_directSound->DuplicateSoundBuffer(source->buffer, &instance->buffer) != DS_OK) {
      instance->buffer = nullptr;
      return 0;
    }
  }
  if (type & kBuffer3D) {
    void* part = nullptr;
    HRESULT hr = instance->buffer->QueryInterface(IID_IDirectSound3DBuffer, &part);
    if (hr != DS_OK) return Fail(SM_ERR_3D_BUFFER, hr);
    instance->buffer3D = static_cast<IDirectSound3DBuffer*>(part);
    // Optional: a buffer without property sets is still a working 3D buffer, so a refusal here is
    // not a failure.
    if (instance->buffer->QueryInterface(IID_IKsPropertySet, &part) == DS_OK)
      instance->propertySet = static_cast<IKsPropertySet*>(part);
    if (m_reverbSupport & 1) CheckReverbSupport(instance);
  }
  if (type & kBufferCues) instance->flags |= kInstanceCues;
  if (type & kBufferSoftware3D) instance->flags |= kInstanceSoftware3D;
  return 1;
}

// Gets the samples into a new buffer in one of three ways: through the user's fill callback, from
// data kept in memory, or from a source opened again for a deferred sound.
int CSoundManager::FillInstance(SoundInstance* instance, SoundData* sound) {
  if (sound->loadFlags & kLoadUserFilled)
    return FillInstanceByUser(instance, sound->fill, sound->desc.dwBufferBytes, sound->data.get(),
                              sound->user);
  const bool deferred = (sound->loadFlags & kLoadDeferred) != 0;
  if (deferred && !LoadSoundData(sound, true)) return 0;
  int ok = WriteInstance(instance, 0, sound->desc.dwBufferBytes, sound->data.get());
  // Deferred data lives just for the copy; the next new buffer reads it again.
  if (deferred) sound->data.reset();
  return ok;
}

// Copies bytes into the buffer at an offset. Used for whole sounds and for the parts of a stream's
// ring.
int CSoundManager::WriteInstance(SoundInstance* instance, uint32_t offset, uint32_t bytes,
                                 const void* data) {
  CHECK_INSTANCE(instance);
  if (!data) return Fail(SM_ERR_ARGUMENT, 4);
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  HRESULT hr = instance->buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
  // DirectSound can take a buffer's memory away. It is restored and the lock tried once more; a
  // second failure is reported as lost.
  if (hr == DSERR_BUFFERLOST) {
    if (instance->buffer->Restore() != DS_OK ||
        instance->buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK)
      return Fail(SM_ERR_LOST, hr);
  } else if (hr != DS_OK) {
    return Fail(SM_ERR_LOCK, hr);
  }
  std::memcpy(part1, data, bytes1);
  // A range that runs over the buffer's end comes back in two pieces: 1000 bytes at offset 3500 in
  // a buffer of 4000 give 500 at the end and 500 at the start.
  if (part2 && bytes2) std::memcpy(part2, static_cast<const uint8_t*>(data) + bytes1, bytes2);
  hr = instance->buffer->Unlock(part1, bytes1, part2, bytes2);
  return hr == DS_OK ? 1 : Fail(SM_ERR_UNLOCK, hr);
}

int CSoundManager::FillInstanceByUser(SoundInstance* instance, SoundFillProc fill, uint32_t bytes,
                                      const void* data, void* user) {
  CHECK_INSTANCE(instance);
  if (!fill) return Fail(SM_ERR_ARGUMENT, 2);
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  HRESULT hr = instance->buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, 0);
  if (hr == DSERR_BUFFERLOST) {
    if (instance->buffer->Restore() != DS_OK ||
        instance->buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK)
      return Fail(SM_ERR_LOST, hr);
  } else if (hr != DS_OK) {
    return Fail(SM_ERR_LOCK, hr);
  }
  fill(part1, data, bytes1, user);
  // A lock from offset 0 within the buffer's length does not wrap, so a second piece is not
  // expected, and the callback is given the first alone.
  if (part2) LogDebug("Problem : should not have two buffers portions");
  hr = instance->buffer->Unlock(part1, bytes1, part2, bytes2);
  return hr == DS_OK ? 1 : Fail(SM_ERR_UNLOCK, hr);
}

#undef CHECK_INSTANCE

// Puts a record in the table, a given one or a new one, and the table then owns it. The first
// empty entry is reused, so other indices do not change; with none the table grows. Pointers to
// records stay valid, as the table holds pointers.
SoundInstance* CSoundManager::AddInstanceSlot(SoundInstance* instance) {
  if (!CheckOpen()) return nullptr;
  std::unique_ptr<SoundInstance> record(instance ? instance : new (std::nothrow) SoundInstance());
  if (!record) {
    Fail(SM_ERR_FATAL, 2);
    return nullptr;
  }
  record->manager = this;
  SoundInstance* result = record.get();
  for (auto& slot : m_instances) {
    if (!slot) {
      slot = std::move(record);
      return result;
    }
  }
  m_instances.push_back(std::move(record));
  return result;
}

// Lists the instance's table index with its sound. The instance must already be in the table:
// otherwise the index would be -1, the mark of a free slot. Freed slots are filled before the list
// grows.
int CSoundManager::AttachInstance(SoundInstance* instance, SoundData* sound) {
  const int index = InstanceIndex(instance);
  auto free = std::find(sound->slots.begin(), sound->slots.end(), -1);
  if (free != sound->slots.end())
    *free = index;
  else
    sound->slots.push_back(index);
  ++sound->slotsInUse;
  LogDebug("Adding buffer %d for sound %s (current=%d,max=%d)", index, sound->name.c_str(),
           sound->slotsInUse, int(sound->slots.size()));
  return 1;
}

int CSoundManager::DetachInstance(SoundInstance* instance, SoundData* sound) {
  const int index = InstanceIndex(instance);
  auto at = std::find(sound->slots.begin(), sound->slots.end(), index);
  // The index is tested because -1 would match a free slot and make the count too low.
  if (index >= 0 && at != sound->slots.end()) {
    *at = -1;
    --sound->slotsInUse;
  }
  LogDebug("Suppressing buffer %d for sound %s (current=%d,max=%d)", index, sound->name.c_str(),
           sound->slotsInUse, int(sound->slots.size()));
  return 1;
}

// Gives up everything the record holds but leaves the record in the table, so GetInstanceForSound
// can fill it anew. Polling ends first, since it uses the buffer released further down.
void CSoundManager::DestroyInstance(SoundInstance* instance) {
  if (!instance) return;
  if (instance->poll) instance->poll->gone = true;  // its polling thread must not come back to it
  if (instance->cueList || instance->poll) RemoveCues(instance);
  // Settles a thread parked by ResetCues: joined from any other thread, detached when its own
  // callback destroys the instance.
  JoinCuePoll(instance->retiredPoll);
  instance->retiredPoll.reset();
  // The smaller value is subtracted so that the unsigned total cannot drop below zero and wrap.
  m_bufferBytes -= std::min(instance->countedBytes, m_bufferBytes);
  instance->countedBytes = 0;
  // The interfaces obtained from the buffer are released before the buffer itself.
  if (instance->propertySet) instance->propertySet->Release();
  instance->propertySet = nullptr;
  if (instance->buffer3D) instance->buffer3D->Release();
  instance->buffer3D = nullptr;
  instance->flags = 0;
  if (instance->buffer) instance->buffer->Release();
  instance->buffer = nullptr;
}

// Destroys the instance and frees its record, so the pointer is invalid afterwards. Detaching
// comes first because it needs the index, which exists only while the record is in the table. The
// entry left empty is reused by AddInstanceSlot.
void CSoundManager::FreeInstanceRecord(SoundInstance* instance) {
  if (instance->sound) DetachInstance(instance, instance->sound);
  DestroyInstance(instance);
  for (auto& slot : m_instances)
    if (slot.get() == instance) slot.reset();
}

// A linear search; -1 means the instance is not in the table.
int CSoundManager::InstanceIndex(const SoundInstance* instance) const {
  for (size_t i = 0; i < m_instances.size(); ++i)
    if (m_instances[i].get() == instance) return int(i);
  return -1;
}

// Gives up the caller's hold on an index. The buffer is neither stopped nor freed; it stays in the
// pool with its samples.
int CSoundManager::ReleaseInstance(int index) {
  SoundInstance* instance = GetInstance(index);
  if (!instance) return Fail(SM_ERR_ARGUMENT, 1);
  instance->flags &= ~kPlayHandle;
  return 1;
}

// For a library opened with kSoundOpenKeepInstances, where finished sounds keep their index:
// releases those that have ended and lists their indices. Paused and playing ones stay held.
// Without that mode it returns 0 and a count of 0.
int CSoundManager::FreeAllInstaces(int* indices, int* count, int capacity) {
  ClearError();
  if (!indices) return Fail(SM_ERR_ARGUMENT, 1);
  if (!count) return Fail(SM_ERR_ARGUMENT, 2);
  *count = 0;
  if (!(m_openFlags & kSoundOpenKeepInstances)) return 0;
  for (int i = 0; i < GetInstanceCount(); ++i) {
    SoundInstance* instance = GetInstance(i);
    if (!instance || !(instance->flags & kInstanceHandle) || (instance->flags & kInstancePaused) ||
        IsPlayingQuiet(instance))
      continue;
    if (*count >= capacity) {
      LogDebug("FreeAllInstaces : No enough memory to store freed instances");
      // With the caller's array full, further ended instances are not released, so a later call
      // can still report them.
      continue;
    }
    ReleaseInstance(i);
    indices[(*count)++] = i;
  }
  return 1;
}

// Takes effect with the next SetVolumeInstance on an instance; buffers already playing are not
// changed here. A value out of range returns 0 without setting an error code.
int CSoundManager::SetMasterVolume(int volume) {
  if (volume < 0 || volume > 100) return 0;
  m_masterVolume = volume;
  return 1;
}
