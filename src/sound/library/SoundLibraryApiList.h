// The flat interface as lists: each entry names the function (after its "Vsm" prefix), the
// operation it calls, its parameters after the object and the arguments it passes on. The
// header, the definitions and the tests all expand these lists.
#pragma once

// Manager operations: X(result, name, operation, (parameters), (arguments)).
#define VSM_MANAGER_FUNCTIONS(X)                                                                   \
  X(int, Open, Open, (HWND window, SoundDeviceInfo * device, uint32_t flags),                      \
    (window, device, flags))                                                                       \
  X(int, Close, Close, (), ())                                                                     \
  X(int, Initialize, Initialize, (int version), (version, false))                                  \
  X(int, InitializeCheck, Initialize, (int version, bool check), (version, check))                 \
  X(int, GetLastErrorCode, GetLastErrorCode, (), ())                                               \
  X(std::string, GetErrorCodeText, GetErrorCodeText, (int code, int detail), (code, detail))       \
  X(std::string, GetErrorText, GetErrorText, (), ())                                               \
  X(const char*, GetVersionString, GetVersionString, (), ())                                       \
  X(void, SetDebugOutput, SetDebugOutput, (int on), (on))                                          \
  X(int, GetDeviceCount, GetDeviceCount, (), ())                                                   \
  X(SoundDeviceInfo*, GetDevice, GetDevice, (int index), (index))                                  \
  X(int, GetDeviceCaps, GetDeviceCaps, (SoundDeviceInfo * device), (device))                       \
  X(int, GetSpeakerConfig, GetSpeakerConfig, (uint32_t * config), (config))                        \
  X(int, SetPriorityLevel, SetPriorityLevel, (HWND window, int level), (window, level))            \
  X(int, SetPrimaryFormat, SetPrimaryFormat, (int rate, int bits, int channels),                   \
    (rate, bits, channels))                                                                        \
  X(int, SetCoordinateSystem, SetCoordinateSystem, (int kind, CoordinateConverter converter),      \
    (kind, converter))                                                                             \
  X(void, SetReverseStereo, SetReverseStereo, (int on), (on))                                      \
  X(int, GetReverbSupport, GetReverbSupport, (), ())                                               \
  X(int, SetBigFile, SetBigFile, (Vorngen::CBigFile * archive), (archive))                         \
  X(void, SetDefaultPlayParams, SetDefaultPlayParams, (), ())                                      \
  X(void, SetPlayParams, SetPlayParams, (int pan, int volume, int frequency, int position),        \
    (pan, volume, frequency, position))                                                            \
  X(void, SetCuePollPeriod, SetCuePollPeriod, (int ms), (ms))                                      \
  X(void, SetDefaultStreamBufferSize, SetDefaultStreamBufferSize, (), ())                          \
  X(int, SetStreamBufferSize, SetStreamBufferSize, (int parts, int bytes), (parts, bytes))         \
  X(int, GetLastInstance, GetLastInstance, (), ())                                                 \
  X(HWND, GetWindow, GetWindow, (), ())                                                            \
  /* instance records */                                                                           \
  X(int, StartInstance, StartInstance, (SoundInstance * i, uint32_t flags, uint32_t keep),         \
    (i, flags, keep))                                                                              \
  X(int, IsInstancePlaying, IsInstancePlaying, (SoundInstance * i), (i))                           \
  X(int, IsInstanceStopped, IsInstanceStopped, (SoundInstance * i), (i))                           \
  X(int, IsInstance3D, IsInstance3D, (SoundInstance * i), (i))                                     \
  X(int, StopInstance, StopInstance, (SoundInstance * i), (i))                                     \
  X(int, PauseInstance, PauseInstance, (SoundInstance * i), (i))                                   \
  X(int, ResumeInstance, ResumeInstance, (SoundInstance * i), (i))                                 \
  X(int, SetVolumeInstance, SetVolumeInstance, (SoundInstance * i, int volume), (i, volume))       \
  X(int, SetPanInstance, SetPanInstance, (SoundInstance * i, int pan), (i, pan))                   \
  X(int, SetFrequencyInstance, SetFrequencyInstance, (SoundInstance * i, int frequency),           \
    (i, frequency))                                                                                \
  X(int, SetPositionInstance, SetPositionInstance, (SoundInstance * i, uint32_t position),         \
    (i, position))                                                                                 \
  X(int, GetPositionInstance, GetPositionInstance, (SoundInstance * i, uint32_t * position),       \
    (i, position))                                                                                 \
  X(int, Apply3DInstance, Apply3DInstance, (SoundInstance * i, Sound3DParams * params),            \
    (i, params))                                                                                   \
  X(int, SetReverbMixInstance, SetReverbMixInstance, (SoundInstance * i, uint32_t mix), (i, mix))  \
  X(int, SetCues, SetCues, (SoundInstance * i, int count, SoundCue* cues), (i, count, cues))       \
  X(int, RemoveCues, RemoveCues, (SoundInstance * i), (i))                                         \
  X(SoundInstance*, CreateStreamInstance, CreateStreamInstance,                                    \
    (uint32_t bytes, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t type),              \
    (bytes, rate, bits, channels, type))                                                           \
  X(int, WriteInstance, WriteInstance,                                                             \
    (SoundInstance * i, uint32_t offset, uint32_t bytes, const void* data),                        \
    (i, offset, bytes, data))                                                                      \
  X(int, CreateInstanceBuffer, CreateInstanceBuffer,                                               \
    (const DSBUFFERDESC* desc, SoundInstance* i, uint32_t type), (desc, i, type))                  \
  X(int, GetInstanceFormat, GetInstanceFormat, (SoundInstance * i, SoundInstanceFormat * format),  \
    (i, format))                                                                                   \
  /* instance indices */                                                                           \
  X(int, Play2D, Play2D, (SoundData * sound, uint32_t flags, int* index), (sound, flags, index))   \
  X(int, Play3D, Play3D, (SoundData * sound, Sound3DParams * params, uint32_t flags, int* index),  \
    (sound, params, flags, index))                                                                 \
  X(int, StopIndex, StopIndex, (int index), (index))                                               \
  X(int, PauseIndex, PauseIndex, (int index), (index))                                             \
  X(int, ResumeIndex, ResumeIndex, (int index), (index))                                           \
  X(int, IsIndexPlaying, IsIndexPlaying, (int index), (index))                                     \
  X(int, SetVolumeIndex, SetVolumeIndex, (int index, int volume), (index, volume))                 \
  X(int, SetPanIndex, SetPanIndex, (int index, int pan), (index, pan))                             \
  X(int, SetFrequencyIndex, SetFrequencyIndex, (int index, int frequency), (index, frequency))     \
  X(int, SetPositionIndex, SetPositionIndex, (int index, uint32_t position), (index, position))    \
  X(int, GetPositionIndex, GetPositionIndex, (int index, uint32_t* position), (index, position))   \
  X(int, Apply3DIndex, Apply3DIndex, (int index, Sound3DParams* params), (index, params))          \
  X(int, GetInstanceFormatIndex, GetInstanceFormatIndex, (int index, SoundInstanceFormat* format), \
    (index, format))                                                                               \
  X(int, SetReverbMixIndex, SetReverbMixIndex, (int index, uint32_t mix), (index, mix))            \
  X(int, ReleaseInstance, ReleaseInstance, (int index), (index))                                   \
  X(int, FreeAllInstaces, FreeAllInstaces, (int* indices, int* count, int capacity),               \
    (indices, count, capacity))                                                                    \
  /* sounds */                                                                                     \
  X(int, LoadSound, LoadSound,                                                                     \
    (const char* name, SoundData* sound, SoundInfoProc info, SoundReadProc read,                   \
     SoundCloseProc close, void* user, uint32_t flags),                                            \
    (name, sound, info, read, close, user, flags))                                                 \
  X(int, LoadSoundUser, LoadSoundUser,                                                             \
    (const char* name, SoundData* sound, SoundUserInfoProc info, SoundReadProc read,               \
     SoundCloseProc close, SoundFillProc fill, void* user, uint32_t flags),                        \
    (name, sound, info, read, close, fill, user, flags))                                           \
  X(int, LoadSoundFile, LoadSoundFile, (const char* name, SoundData* sound, uint32_t flags),       \
    (name, sound, flags))                                                                          \
  X(int, UnloadSound, UnloadSound, (SoundData * sound), (sound))                                   \
  X(int, PlaySound2D, PlaySound2D, (SoundData * sound, uint32_t flags), (sound, flags))            \
  X(int, PlaySound3D, PlaySound3D, (SoundData * sound, Sound3DParams * params, uint32_t flags),    \
    (sound, params, flags))                                                                        \
  X(SoundInstance*, GetInstanceForSound, GetInstanceForSound, (SoundData * sound, uint32_t type),  \
    (sound, type))                                                                                 \
  X(int, StopSound, StopSound, (SoundData * sound), (sound))                                       \
  X(int, PauseSound, PauseSound, (SoundData * sound), (sound))                                     \
  X(int, ResumeSound, ResumeSound, (SoundData * sound), (sound))                                   \
  X(int, IsSoundPlaying, IsSoundPlaying, (SoundData * sound), (sound))                             \
  X(int, SetVolumeSound, SetVolumeSound, (SoundData * sound, int volume), (sound, volume))         \
  X(int, SetPanSound, SetPanSound, (SoundData * sound, int pan), (sound, pan))                     \
  X(int, SetFrequencySound, SetFrequencySound, (SoundData * sound, int frequency),                 \
    (sound, frequency))                                                                            \
  X(int, SetPositionSound, SetPositionSound, (SoundData * sound, uint32_t position),               \
    (sound, position))                                                                             \
  X(int, Apply3DSound, Apply3DSound, (SoundData * sound, Sound3DParams * params), (sound, params)) \
  X(int, SetReverbMixSound, SetReverbMixSound, (SoundData * sound, uint32_t mix), (sound, mix))    \
  X(int, PlayOnce, PlayOnce,                                                                       \
    (const char* name, SoundInfoProc info, SoundReadProc read, SoundCloseProc close, void* user),  \
    (name, info, read, close, user))                                                               \
  X(int, PlayFileOnce, PlayFileOnce, (const char* name), (name))                                   \
  /* streams */                                                                                    \
  X(int, OpenStream, OpenStream,                                                                   \
    (const char* name, uint32_t flags, SoundStream** stream, SoundInfoProc info,                   \
     SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user),                    \
    (name, flags, stream, info, read, seek, close, user))                                          \
  X(int, OpenStream3D, OpenStream3D,                                                               \
    (const char* name, Sound3DParams* params, uint32_t flags, SoundStream** stream,                \
     SoundInfoProc info, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,             \
     void* user),                                                                                  \
    (name, params, flags, stream, info, read, seek, close, user))                                  \
  X(int, OpenStreamFile, OpenStreamFile, (const char* name, uint32_t flags, SoundStream** stream), \
    (name, flags, stream))                                                                         \
  X(int, OpenStream3DFile, OpenStream3DFile,                                                       \
    (const char* name, Sound3DParams* params, uint32_t flags, SoundStream** stream),               \
    (name, params, flags, stream))                                                                 \
  X(int, OpenStreamNotify, OpenStreamNotify,                                                       \
    (const SoundStreamNotify* notify, const char* name, uint32_t flags, SoundStream** stream,      \
     SoundInfoProc info, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,             \
     void* user),                                                                                  \
    (notify, name, flags, stream, info, read, seek, close, user))                                  \
  X(int, OpenStream3DNotify, OpenStream3DNotify,                                                   \
    (const SoundStreamNotify* notify, const char* name, Sound3DParams* params, uint32_t flags,     \
     SoundStream** stream, SoundInfoProc info, SoundReadProc read, SoundSeekProc seek,             \
     SoundCloseProc close, void* user),                                                            \
    (notify, name, params, flags, stream, info, read, seek, close, user))                          \
  X(int, OpenStreamFileNotify, OpenStreamFileNotify,                                               \
    (const SoundStreamNotify* notify, const char* name, uint32_t flags, SoundStream** stream),     \
    (notify, name, flags, stream))                                                                 \
  X(int, OpenStream3DFileNotify, OpenStream3DFileNotify,                                           \
    (const SoundStreamNotify* notify, const char* name, Sound3DParams* params, uint32_t flags,     \
     SoundStream** stream),                                                                        \
    (notify, name, params, flags, stream))                                                         \
  X(int, CloseStream, CloseStream, (SoundStream * stream), (stream))                               \
  X(int, StopStream, StopStream, (SoundStream * stream), (stream))                                 \
  X(int, PauseStream, PauseStream, (SoundStream * stream), (stream))                               \
  X(int, ResumeStream, ResumeStream, (SoundStream * stream), (stream))                             \
  X(int, IsStreamPlaying, IsStreamPlaying, (SoundStream * stream), (stream))                       \
  X(int, SetStreamFrequency, SetStreamFrequency, (SoundStream * stream, int frequency),            \
    (stream, frequency))                                                                           \
  X(int, SetStreamVolume, SetStreamVolume, (SoundStream * stream, int volume), (stream, volume))   \
  X(int, SetPanStream, SetPanStream, (SoundStream * stream, int pan), (stream, pan))               \
  X(int, GetInstanceFormatStream, GetInstanceFormatStream,                                         \
    (SoundStream * stream, SoundInstanceFormat * format), (stream, format))                        \
  X(int, Apply3DStream, Apply3DStream, (SoundStream * stream, Sound3DParams * params),             \
    (stream, params))                                                                              \
  X(int, GetStreamDataSize, GetStreamDataSize, (SoundStream * stream, uint32_t * bytes),           \
    (stream, bytes))                                                                               \
  X(int, GetStreamReadBytes, GetStreamReadBytes, (SoundStream * stream, uint32_t * bytes),         \
    (stream, bytes))                                                                               \
  X(int, SetStreamSource, SetStreamSource,                                                         \
    (SoundStream * stream, const SoundStreamSource* source), (stream, source))                     \
  /* listener and reverb */                                                                        \
  X(int, InitListener, InitListener, (), ())                                                       \
  X(int, SetDistanceFactor, SetDistanceFactor, (float factor), (factor))                           \
  X(int, SetDopplerFactor, SetDopplerFactor, (float factor), (factor))                             \
  X(int, SetRolloffFactor, SetRolloffFactor, (float factor), (factor))                             \
  X(int, SetListenerOrientation, SetListenerOrientation, (const float* front, const float* top),   \
    (front, top))                                                                                  \
  X(int, SetListenerPosition, SetListenerPosition, (const float* v), (v))                          \
  X(int, SetListenerVelocity, SetListenerVelocity, (const float* v), (v))                          \
  X(int, CommitListener, CommitListener, (), ())                                                   \
  X(int, SetReverb, SetReverb, (const SoundReverb* reverb), (reverb))                              \
  X(int, SetReverbEnvironment, SetReverbEnvironment, (uint32_t environment), (environment))        \
  X(int, SetReverbVolume, SetReverbVolume, (float volume), (volume))                               \
  X(int, SetReverbDecayTime, SetReverbDecayTime, (float seconds), (seconds))                       \
  X(int, SetReverbDamping, SetReverbDamping, (float damping), (damping))                           \
  /* 3D parameters */                                                                              \
  X(int, Init3DParams, Init3DParams, (Sound3DParams * params), (params))                           \
  X(int, Init3DParamsOriented, Init3DParamsOriented, (Sound3DParams * params), (params))           \
  X(int, Set3DConeAngles, Set3DConeAngles,                                                         \
    (Sound3DParams * params, uint32_t inside, uint32_t outside), (params, inside, outside))        \
  X(int, Set3DConeOrientation, Set3DConeOrientation, (Sound3DParams * params, const float* v),     \
    (params, v))                                                                                   \
  X(int, Set3DPosition, Set3DPosition, (Sound3DParams * params, const float* v), (params, v))      \
  X(int, Set3DVelocity, Set3DVelocity, (Sound3DParams * params, const float* v), (params, v))      \
  X(int, Set3DConeOutsideAttenuation, Set3DConeOutsideAttenuation,                                 \
    (Sound3DParams * params, int hundredths), (params, hundredths))                                \
  X(int, Set3DConeOutsideVolume, Set3DConeOutsideVolume, (Sound3DParams * params, int volume),     \
    (params, volume))                                                                              \
  X(int, Set3DMinDistance, Set3DMinDistance, (Sound3DParams * params, float distance),             \
    (params, distance))                                                                            \
  X(int, Set3DMaxDistance, Set3DMaxDistance, (Sound3DParams * params, float distance),             \
    (params, distance))                                                                            \
  X(int, Set3DMode, Set3DMode, (Sound3DParams * params, uint32_t mode), (params, mode))            \
  /* the manager's interfaces */                                                                   \
  X(IDirectSound*, GetDirectSound, GetDirectSound, (), ())                                         \
  X(IDirectSound3DListener*, GetListenerInterface, GetListenerInterface, (), ())

// An instance's interfaces: X(result, name, member).
#define VSM_INSTANCE_FUNCTIONS(X)                         \
  X(IDirectSoundBuffer*, GetInstanceBuffer, buffer)       \
  X(IDirectSound3DBuffer*, GetInstance3DBuffer, buffer3D) \
  X(IKsPropertySet*, GetInstancePropertySet, propertySet)

// DirectSound methods: X(prefix, interface, method, (parameters), (arguments)); each function
// is Vsm<prefix>_<method> and takes the interface first.
#define VSM_DIRECTSOUND_FUNCTIONS(X)                                                               \
  X(DS, IDirectSound, Compact, (), ())                                                             \
  X(DS, IDirectSound, CreateSoundBuffer,                                                           \
    (const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer), (desc, buffer, outer))   \
  X(DS, IDirectSound, DuplicateSoundBuffer,                                                        \
    (IDirectSoundBuffer * original, IDirectSoundBuffer * *copy), (original, copy))                 \
  X(DS, IDirectSound, GetCaps, (DSCAPS * caps), (caps))                                            \
  X(DS, IDirectSound, GetSpeakerConfig, (DWORD * config), (config))                                \
  X(DS, IDirectSound, Initialize, (const GUID* device), (device))                                  \
  X(DS, IDirectSound, SetCooperativeLevel, (HWND window, DWORD level), (window, level))            \
  X(DS, IDirectSound, SetSpeakerConfig, (DWORD config), (config))                                  \
  X(DS3DB, IDirectSound3DBuffer, GetAllParameters, (DS3DBUFFER * p), (p))                          \
  X(DS3DB, IDirectSound3DBuffer, GetConeAngles, (DWORD * inside, DWORD * outside),                 \
    (inside, outside))                                                                             \
  X(DS3DB, IDirectSound3DBuffer, GetConeOrientation, (D3DVECTOR * v), (v))                         \
  X(DS3DB, IDirectSound3DBuffer, GetConeOutsideVolume, (LONG * volume), (volume))                  \
  X(DS3DB, IDirectSound3DBuffer, GetMaxDistance, (float* distance), (distance))                    \
  X(DS3DB, IDirectSound3DBuffer, GetMinDistance, (float* distance), (distance))                    \
  X(DS3DB, IDirectSound3DBuffer, GetMode, (DWORD * mode), (mode))                                  \
  X(DS3DB, IDirectSound3DBuffer, GetPosition, (D3DVECTOR * v), (v))                                \
  X(DS3DB, IDirectSound3DBuffer, GetVelocity, (D3DVECTOR * v), (v))                                \
  X(DS3DB, IDirectSound3DBuffer, SetAllParameters, (const DS3DBUFFER* p, DWORD apply), (p, apply)) \
  X(DS3DB, IDirectSound3DBuffer, SetConeAngles, (DWORD inside, DWORD outside, DWORD apply),        \
    (inside, outside, apply))                                                                      \
  X(DS3DB, IDirectSound3DBuffer, SetConeOrientation, (float x, float y, float z, DWORD apply),     \
    (x, y, z, apply))                                                                              \
  X(DS3DB, IDirectSound3DBuffer, SetConeOutsideVolume, (LONG volume, DWORD apply),                 \
    (volume, apply))                                                                               \
  X(DS3DB, IDirectSound3DBuffer, SetMaxDistance, (float distance, DWORD apply), (distance, apply)) \
  X(DS3DB, IDirectSound3DBuffer, SetMinDistance, (float distance, DWORD apply), (distance, apply)) \
  X(DS3DB, IDirectSound3DBuffer, SetMode, (DWORD mode, DWORD apply), (mode, apply))                \
  X(DS3DB, IDirectSound3DBuffer, SetPosition, (float x, float y, float z, DWORD apply),            \
    (x, y, z, apply))                                                                              \
  X(DS3DB, IDirectSound3DBuffer, SetVelocity, (float x, float y, float z, DWORD apply),            \
    (x, y, z, apply))                                                                              \
  X(DS3DL, IDirectSound3DListener, CommitDeferredSettings, (), ())                                 \
  X(DS3DL, IDirectSound3DListener, GetAllParameters, (DS3DLISTENER * p), (p))                      \
  X(DS3DL, IDirectSound3DListener, GetDistanceFactor, (float* factor), (factor))                   \
  X(DS3DL, IDirectSound3DListener, GetDopplerFactor, (float* factor), (factor))                    \
  X(DS3DL, IDirectSound3DListener, GetOrientation, (D3DVECTOR * front, D3DVECTOR * top),           \
    (front, top))                                                                                  \
  X(DS3DL, IDirectSound3DListener, GetPosition, (D3DVECTOR * v), (v))                              \
  X(DS3DL, IDirectSound3DListener, GetRolloffFactor, (float* factor), (factor))                    \
  X(DS3DL, IDirectSound3DListener, GetVelocity, (D3DVECTOR * v), (v))                              \
  X(DS3DL, IDirectSound3DListener, SetAllParameters, (const DS3DLISTENER* p, DWORD apply),         \
    (p, apply))                                                                                    \
  X(DS3DL, IDirectSound3DListener, SetDistanceFactor, (float factor, DWORD apply),                 \
    (factor, apply))                                                                               \
  X(DS3DL, IDirectSound3DListener, SetDopplerFactor, (float factor, DWORD apply), (factor, apply)) \
  X(DS3DL, IDirectSound3DListener, SetOrientation,                                                 \
    (float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply),                     \
    (fx, fy, fz, tx, ty, tz, apply))                                                               \
  X(DS3DL, IDirectSound3DListener, SetPosition, (float x, float y, float z, DWORD apply),          \
    (x, y, z, apply))                                                                              \
  X(DS3DL, IDirectSound3DListener, SetRolloffFactor, (float factor, DWORD apply), (factor, apply)) \
  X(DS3DL, IDirectSound3DListener, SetVelocity, (float x, float y, float z, DWORD apply),          \
    (x, y, z, apply))                                                                              \
  X(DSB, IDirectSoundBuffer, GetCaps, (DSBCAPS * caps), (caps))                                    \
  X(DSB, IDirectSoundBuffer, GetCurrentPosition, (DWORD * play, DWORD * write), (play, write))     \
  X(DSB, IDirectSoundBuffer, GetFormat, (WAVEFORMATEX * format, DWORD bytes, DWORD * written),     \
    (format, bytes, written))                                                                      \
  X(DSB, IDirectSoundBuffer, GetFrequency, (DWORD * frequency), (frequency))                       \
  X(DSB, IDirectSoundBuffer, GetPan, (LONG * pan), (pan))                                          \
  X(DSB, IDirectSoundBuffer, GetStatus, (DWORD * status), (status))                                \
  X(DSB, IDirectSoundBuffer, GetVolume, (LONG * volume), (volume))                                 \
  X(DSB, IDirectSoundBuffer, Initialize, (IDirectSound * device, const DSBUFFERDESC* desc),        \
    (device, desc))                                                                                \
  X(DSB, IDirectSoundBuffer, Lock,                                                                 \
    (DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,          \
     DWORD flags),                                                                                 \
    (offset, bytes, part1, bytes1, part2, bytes2, flags))                                          \
  X(DSB, IDirectSoundBuffer, Play, (DWORD reserved, DWORD priority, DWORD flags),                  \
    (reserved, priority, flags))                                                                   \
  X(DSB, IDirectSoundBuffer, Restore, (), ())                                                      \
  X(DSB, IDirectSoundBuffer, SetCurrentPosition, (DWORD position), (position))                     \
  X(DSB, IDirectSoundBuffer, SetFormat, (const WAVEFORMATEX* format), (format))                    \
  X(DSB, IDirectSoundBuffer, SetFrequency, (DWORD frequency), (frequency))                         \
  X(DSB, IDirectSoundBuffer, SetPan, (LONG pan), (pan))                                            \
  X(DSB, IDirectSoundBuffer, SetVolume, (LONG volume), (volume))                                   \
  X(DSB, IDirectSoundBuffer, Stop, (), ())                                                         \
  X(DSB, IDirectSoundBuffer, Unlock, (void* part1, DWORD bytes1, void* part2, DWORD bytes2),       \
    (part1, bytes1, part2, bytes2))                                                                \
  X(DSC, IDirectSoundCapture, CreateCaptureBuffer,                                                 \
    (const DSCBUFFERDESC* desc, IDirectSoundCaptureBuffer** buffer, void* outer),                  \
    (desc, buffer, outer))                                                                         \
  X(DSC, IDirectSoundCapture, GetCaps, (DSCCAPS * caps), (caps))                                   \
  X(DSC, IDirectSoundCapture, Initialize, (const GUID* device), (device))                          \
  X(DSCB, IDirectSoundCaptureBuffer, GetCaps, (DSCBCAPS * caps), (caps))                           \
  X(DSCB, IDirectSoundCaptureBuffer, GetCurrentPosition, (DWORD * capture, DWORD * read),          \
    (capture, read))                                                                               \
  X(DSCB, IDirectSoundCaptureBuffer, GetFormat,                                                    \
    (WAVEFORMATEX * format, DWORD bytes, DWORD * written), (format, bytes, written))               \
  X(DSCB, IDirectSoundCaptureBuffer, GetStatus, (DWORD * status), (status))                        \
  X(DSCB, IDirectSoundCaptureBuffer, Initialize, (void* capture, const DSCBUFFERDESC* desc),       \
    (capture, desc))                                                                               \
  X(DSCB, IDirectSoundCaptureBuffer, Lock,                                                         \
    (DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,          \
     DWORD flags),                                                                                 \
    (offset, bytes, part1, bytes1, part2, bytes2, flags))                                          \
  X(DSCB, IDirectSoundCaptureBuffer, Start, (DWORD flags), (flags))                                \
  X(DSCB, IDirectSoundCaptureBuffer, Stop, (), ())                                                 \
  X(DSCB, IDirectSoundCaptureBuffer, Unlock,                                                       \
    (void* part1, DWORD bytes1, void* part2, DWORD bytes2), (part1, bytes1, part2, bytes2))        \
  X(DSN, IDirectSoundNotify, SetNotificationPositions,                                             \
    (DWORD count, const DSBPOSITIONNOTIFY* positions), (count, positions))                         \
  X(KPS, IKsPropertySet, Get,                                                                      \
    (const GUID& set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,  \
     DWORD* returned),                                                                             \
    (set, id, instance, instanceBytes, data, dataBytes, returned))                                 \
  X(KPS, IKsPropertySet, QuerySupport, (const GUID& set, DWORD id, DWORD* support),                \
    (set, id, support))                                                                            \
  X(KPS, IKsPropertySet, Set,                                                                      \
    (const GUID& set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes), \
    (set, id, instance, instanceBytes, data, dataBytes))

// A parenthesised parameter list after a first parameter: (a, b) gives ", a, b", () nothing.
#define VSM_MORE_PARAMETERS(...) __VA_OPT__(, ) __VA_ARGS__
