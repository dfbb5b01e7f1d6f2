// Our DirectSound: one default device over the host mixer, software buffers with byte cursors,
// two-part locks, volume and pan in hundredths of a decibel, frequency by resampling, duplicates
// sharing memory, 3D buffers and a listener spatialised in software (no Doppler), position
// notifications; property sets (reverb) and capture answer "unsupported".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DDraw.h"
#include "host/Audio.h"
#include "host/Sync.h"
#include "host/Winmm.h"

using host::WAVEFORMATEX;

// Results.
constexpr HRESULT DS_OK = 0;
// The codes have their top bit set and are written as unsigned numbers, hence the casts.
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
// This value and those for out of memory, no aggregation, no interface, generic failure and
// unsupported are the general COM codes; the ones beginning 0x8878 are DirectSound's own.
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
// CreateSoundBuffer refuses this flag, so a buffer's GetCaps reports software placement for
// secondary buffers.
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
// On a primary buffer this brings the listener, on a secondary one the 3D interface. It counts
// only at creation.
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
// The three controls for frequency, pan and volume are fixed at creation. Without its flag both
// the getter and the setter answer DSERR_CONTROLUNAVAIL.
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
// Needed before QueryInterface hands out the notification interface.
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x4000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
// GetStatus does not report this: the memory is ordinary process memory and is not taken away from
// a buffer.
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x10;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
// Overrides the offset as well as the length, even together with DSBLOCK_FROMWRITECURSOR.
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// The order of the levels matters: they are compared by size, both for the valid range and for the
// right to set the primary format.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSSPEAKER_STEREO = 4;

// Hundredths of a decibel, so this is -100 dB, which the gain calculation turns into true silence.
// The maximum is 0: a buffer can be weakened but not amplified.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
// The sign picks the side that stays at full strength; the amount is the attenuation of the other
// side.
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
// Lies outside the range below on purpose, so that it can mean "back to the format's own rate".
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;
// One frame of the largest playable format, 16-bit stereo.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
// Far above DSBSIZE_MAX, so it cannot be mistaken for a byte offset in a buffer.
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

// Device capabilities.
constexpr DWORD DSCAPS_PRIMARYMONO = 0x1;
constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
constexpr DWORD DSCAPS_PRIMARY8BIT = 0x4;
constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;
constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x10;
constexpr DWORD DSCAPS_EMULDRIVER = 0x20;
constexpr DWORD DSCAPS_SECONDARYMONO = 0x100;
constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x200;
constexpr DWORD DSCAPS_SECONDARY8BIT = 0x400;
constexpr DWORD DSCAPS_SECONDARY16BIT = 0x800;

// 3D.
constexpr DWORD DS3D_IMMEDIATE = 0;
// Deferred settings are held back until the listener's CommitDeferredSettings, so that several
// changes can take effect together.
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
// A full circle: with both cone angles at this value no direction lies outside the cone.
constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;

// Property sets.
constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

// Record sizes as the size words carry them.
constexpr DWORD kDSBufferDescSize = 36;
constexpr DWORD kDSBCapsSize = 20;
// The record's 24 words of 4 bytes; a caller's dwSize must match before GetCaps writes anything.
constexpr DWORD kDSCapsSize = 96;
// Four vectors of 12 bytes would be 48; here it is three vectors, 36 bytes, and seven 4-byte
// fields, 28 more.
constexpr DWORD kDS3DBufferSize = 64;
constexpr DWORD kDS3DListenerSize = 64;

struct D3DVECTOR {
  float x = 0;
  float y = 0;
  float z = 0;
};

// The defaults alone do not make a secondary buffer: it also needs a size and a format, while a
// primary buffer needs both left as they are here.
struct DSBUFFERDESC {
  DWORD dwSize = kDSBufferDescSize;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
  // Read only during the creating call, so the caller's record need not outlive it.
  WAVEFORMATEX* lpwfxFormat = nullptr;
  GUID guid3DAlgorithm;
};

struct DSBCAPS {
  DWORD dwSize = kDSBCapsSize;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwUnlockTransferRate = 0;
  DWORD dwPlayCpuOverhead = 0;
};

// GetCaps resets the whole record to these defaults, so the hardware fields report zero: there is
// no mixing, 3D or memory in hardware.
struct DSCAPS {
  DWORD dwSize = kDSCapsSize;
  DWORD dwFlags = 0;
  DWORD dwMinSecondarySampleRate = 0;
  DWORD dwMaxSecondarySampleRate = 0;
  DWORD dwPrimaryBuffers = 0;
  DWORD dwMaxHwMixingAllBuffers = 0;
  DWORD dwMaxHwMixingStaticBuffers = 0;
  DWORD dwMaxHwMixingStreamingBuffers = 0;
  DWORD dwFreeHwMixingAllBuffers = 0;
  DWORD dwFreeHwMixingStaticBuffers = 0;
  DWORD dwFreeHwMixingStreamingBuffers = 0;
  DWORD dwMaxHw3DAllBuffers = 0;
  DWORD dwMaxHw3DStaticBuffers = 0;
  DWORD dwMaxHw3DStreamingBuffers = 0;
  DWORD dwFreeHw3DAllBuffers = 0;
  DWORD dwFreeHw3DStaticBuffers = 0;
  DWORD dwFreeHw3DStreamingBuffers = 0;
  DWORD dwTotalHwMemBytes = 0;
  DWORD dwFreeHwMemBytes = 0;
  DWORD dwMaxContigFreeHwMemBytes = 0;
  DWORD dwUnlockTransferRateHwBuffers = 0;
  DWORD dwPlayCpuOverheadSwBuffers = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};

// The defaults put a source at the origin, at rest, facing along z, with an all-round cone that
// takes nothing away.
struct DS3DBUFFER {
  DWORD dwSize = kDS3DBufferSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  DWORD dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  DWORD dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  D3DVECTOR vConeOrientation{0, 0, 1};
  LONG lConeOutsideVolume = 0;
  float flMinDistance = DS3D_DEFAULTMINDISTANCE;
  float flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
  DWORD dwMode = DS3DMODE_NORMAL;
};

// By default the listener sits at the origin looking along z with y up. The two orientation
// vectors are at right angles.
struct DS3DLISTENER {
  DWORD dwSize = kDS3DListenerSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront{0, 0, 1};
  D3DVECTOR vOrientTop{0, 1, 0};
  float flDistanceFactor = 1.0f;
  float flRolloffFactor = 1.0f;
  float flDopplerFactor = 1.0f;
};

// The event is a plain pointer that is not deleted here. It is set during mixing or on a stop, so
// it has to stay alive for as long as a buffer lists it.
struct DSBPOSITIONNOTIFY {
  DWORD dwOffset = 0;
  host::CEvent* hEventNotify = nullptr;
};

// Interface identifiers.
extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSound3DBuffer;
extern const GUID IID_IDirectSound3DListener;
extern const GUID IID_IDirectSoundNotify;
extern const GUID IID_IKsPropertySet;
// EAX 1.0 reverb property sets: the listener's (property 0, all of it) and the buffer's
// (property 1, the reverb mix).
extern const GUID DSPROPSETID_EAX_ReverbProperties;
extern const GUID DSPROPSETID_EAXBUFFER_ReverbProperties;

class IDirectSound;
class IDirectSoundBuffer;

// Interfaces of a buffer that live with it: their reference counts are the buffer's.
class CDSBufferPart {
 public:
  DWORD AddRef();
  DWORD Release();

 protected:
  // Built only by the buffer, which owns the part through a unique_ptr.
  explicit CDSBufferPart(IDirectSoundBuffer& buffer) : m_buffer(buffer) {}
  // An uncounted reference: counting it would tie the buffer to itself and it could not end.
  IDirectSoundBuffer& m_buffer;
};

// The place and sound cone of one secondary buffer, reached through QueryInterface. The setters
// take DS3D_IMMEDIATE or DS3D_DEFERRED as apply; the resulting left and right gains are kept in
// the buffer, where Mix multiplies them with volume and pan.
class IDirectSound3DBuffer : public CDSBufferPart {
 public:
  HRESULT GetAllParameters(DS3DBUFFER* params);
  HRESULT GetConeAngles(DWORD* inside, DWORD* outside);
  HRESULT GetConeOrientation(D3DVECTOR* orientation);
  HRESULT GetConeOutsideVolume(LONG* volume);
  HRESULT GetMaxDistance(float* distance);
  HRESULT GetMinDistance(float* distance);
  HRESULT GetMode(DWORD* mode);
  HRESULT GetPosition(D3DVECTOR* position);
  HRESULT GetVelocity(D3DVECTOR* velocity);
  HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply);
  HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply);
  HRESULT SetConeOrientation(float x, float y, float z, DWORD apply);
  HRESULT SetConeOutsideVolume(LONG volume, DWORD apply);
  HRESULT SetMaxDistance(float distance, DWORD apply);
  HRESULT SetMinDistance(float distance, DWORD apply);
  HRESULT SetMode(DWORD mode, DWORD apply);
  HRESULT SetPosition(float x, float y, float z, DWORD apply);
  HRESULT SetVelocity(float x, float y, float z, DWORD apply);

 private:
  friend class IDirectSound;
  friend class IDirectSoundBuffer;
  friend class IDirectSound3DListener;
  explicit IDirectSound3DBuffer(IDirectSoundBuffer& buffer) : CDSBufferPart(buffer) {}
  template <class Change>
  HRESULT Change3D(DWORD apply, Change change);

  // The settings in force. DuplicateSoundBuffer copies these alone, so changes still waiting in
  // m_deferred do not pass to the duplicate.
  DS3DBUFFER m_current;
  DS3DBUFFER m_deferred;
  bool m_hasDeferred = false;
};

// The listener of the primary buffer; settings made deferred wait for CommitDeferredSettings,
// which also commits the deferred settings of every 3D buffer of the device.
class IDirectSound3DListener : public CDSBufferPart {
 public:
  HRESULT CommitDeferredSettings();
  HRESULT GetAllParameters(DS3DLISTENER* params);
  HRESULT GetDistanceFactor(float* factor);
  HRESULT GetDopplerFactor(float* factor);
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top);
  HRESULT GetPosition(D3DVECTOR* position);
  HRESULT GetRolloffFactor(float* factor);
  HRESULT GetVelocity(D3DVECTOR* velocity);
  HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply);
  HRESULT SetDistanceFactor(float factor, DWORD apply);
  HRESULT SetDopplerFactor(float factor, DWORD apply);
  HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply);
  HRESULT SetPosition(float x, float y, float z, DWORD apply);
  HRESULT SetRolloffFactor(float factor, DWORD apply);
  HRESULT SetVelocity(float x, float y, float z, DWORD apply);

 private:
  friend class IDirectSoundBuffer;
  explicit IDirectSound3DListener(IDirectSoundBuffer& primary) : CDSBufferPart(primary) {}
  template <class Change>
  HRESULT ChangeListener(DWORD apply, Change change);

  // Kept apart from the deferred set for the same reason as in a 3D buffer: waiting changes must
  // not be heard early.
  DS3DLISTENER m_current;
  DS3DLISTENER m_deferred;
  bool m_hasDeferred = false;
};

// Handed out only for secondary buffers created with DSBCAPS_CTRLPOSITIONNOTIFY. The events are
// set from within the mix as the offsets are passed, so they come once per mixed chunk and not at
// the exact moment a byte is heard.
class IDirectSoundNotify : public CDSBufferPart {
 public:
  // Only while the buffer is stopped; an offset is a byte of the buffer or DSBPN_OFFSETSTOP.
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions);

 private:
  friend class IDirectSoundBuffer;
  explicit IDirectSoundNotify(IDirectSoundBuffer& buffer) : CDSBufferPart(buffer) {}
};

// Property sets: no driver extension exists here, so nothing is supported.
class IKsPropertySet : public CDSBufferPart {
 public:
  HRESULT Get(const GUID& set, DWORD id, void* instance, DWORD instanceBytes, void* data,
              DWORD dataBytes, DWORD* returned);
  HRESULT QuerySupport(const GUID& set, DWORD id, DWORD* support);
  HRESULT Set(const GUID& set, DWORD id, void* instance, DWORD instanceBytes, void* data,
              DWORD dataBytes);

 private:
  friend class IDirectSoundBuffer;
  explicit IKsPropertySet(IDirectSoundBuffer& buffer) : CDSBufferPart(buffer) {}
};

// Both an object counted for the game and a voice called by the mixer. The game's calls and Mix
// meet in the fields below the mixer lock mark: the setters change them under that lock, and Mix
// reads them and moves the position. A primary buffer shares the class but has no memory, so it
// refuses locks and cursors and is skipped in the mix.
class IDirectSoundBuffer : public CDDObject, public host::CAudioVoice {
 public:
  ~IDirectSoundBuffer() override;

  // Adds a reference on success. Which parts can be had depends on the creation flags and on
  // whether the buffer is primary.
  HRESULT QueryInterface(const GUID& iid, void** object);
  HRESULT GetCaps(DSBCAPS* caps);
  // Play cursor (interpolated between mixes) and write cursor (the end of what was mixed).
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
  // Copies the format into bytes of caller memory; written tells the size.
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytes, DWORD* written);
  HRESULT GetFrequency(DWORD* frequency);
  HRESULT GetPan(LONG* pan);
  HRESULT GetStatus(DWORD* status);
  HRESULT GetVolume(LONG* volume);
  HRESULT Initialize(IDirectSound* device, const DSBUFFERDESC* desc);
  // Gives direct pointers into the sample memory; a range that passes the end comes back as two
  // parts. The mixer is not held off between Lock and Unlock, so a streaming caller should write
  // away from the stretch between the play and write cursors.
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags);
  // The first two arguments are ignored. Playing goes on from the current position, not from the
  // start.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  // Nothing to do, since the memory cannot be lost.
  HRESULT Restore() { return DS_OK; }
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT SetFormat(const WAVEFORMATEX* format);  // primary buffer only
  HRESULT SetFrequency(DWORD frequency);
  HRESULT SetPan(LONG pan);
  HRESULT SetVolume(LONG volume);
  // Leaves the position where the sound was heard to stop, so Play resumes there. Stop events are
  // set only if the buffer was playing.
  HRESULT Stop();
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);

  bool IsPrimary() const { return m_primary; }
  bool Is3D() const { return m_3d != nullptr; }

  // Mixer side.
  void Mix(float* accumulator, int frames, int rate) override;

 private:
  friend class IDirectSound;
  friend class CDSBufferPart;
  friend class IDirectSound3DBuffer;
  friend class IDirectSound3DListener;
  friend class IDirectSoundNotify;
  // Private because the device checks the description first. A given memory is shared, otherwise
  // new silent memory is allocated.
  IDirectSoundBuffer(IDirectSound& device, const DSBUFFERDESC& desc, bool primary,
                     std::shared_ptr<std::vector<uint8_t>> memory = nullptr);
  // Takes the buffer out of the mixer and the device's list before deleting it; a plain delete
  // would leave pointers behind in both.
  void LastReleased() override;
  void UpdateGains();  // under the mixer lock
  void Update3D();     // under the mixer lock: the 3D gains from the buffer and the listener
  // Whole frames only, and 0 for a primary buffer, so callers that divide by it have to rule that
  // case out.
  uint64_t FrameCount() const;
  uint64_t PlayPosition() const;  // interpolated, 32.32 frames, under the mixer lock
  void ResetChunk();
  void Signal(uint64_t from, uint64_t to);  // notifications passed between two positions
  void SignalStop();
  // The mixer's own mutex, one for all buffers of the device. It is not recursive, so a method
  // holding it must not call another that takes it, such as GetCurrentPosition.
  std::mutex& MixLock();

  // Counted by hand: the constructor adds a reference and LastReleased gives it back.
  IDirectSound& m_device;
  bool m_primary;
  DWORD m_flags;
  // Fixed for a secondary buffer once it is created, so byte and frame positions can be converted
  // without the lock. Only a primary buffer's format can be changed.
  WAVEFORMATEX m_format;
  // Null for a primary buffer. Duplicates hold the same vector, and it goes with the last of them.
  std::shared_ptr<std::vector<uint8_t>> m_memory;
  // Equals the size of the memory, for duplicates too; 0 for a primary buffer.
  DWORD m_bytes = 0;
  // Under the mixer lock.
  bool m_playing = false;
  bool m_looping = false;
  // The upper 32 bits are the frame and the lower 32 the fraction: frame 3 and a half is 3 * 2^32
  // + 2^31. It marks where the next mix begins, which is ahead of what is being heard.
  uint64_t m_position = 0;  // frames, 32.32
  uint64_t m_chunkFrom = 0;
  // May exceed the buffer's length when looping. A chunk from frame 900 that runs 200 frames
  // through a 1000-frame loop ends at 1100, which keeps it above m_chunkFrom.
  uint64_t m_chunkTo = 0;  // unwrapped
  DWORD m_frequency = 0;   // 0: the format's rate
  LONG m_volume = 0;
  LONG m_pan = 0;
  // From volume and pan; the 3D gains are separate so that either pair can change without
  // recomputing the other. Mix uses the product of the two.
  float m_gainLeft = 1.0f;
  float m_gainRight = 1.0f;
  float m_3dLeft = 1.0f;
  float m_3dRight = 1.0f;
  std::vector<DSBPOSITIONNOTIFY> m_notify;
  std::unique_ptr<IDirectSound3DBuffer> m_3d;
  std::unique_ptr<IDirectSound3DListener> m_listener;  // the primary buffer with 3D control
  // This and the property set are null until QueryInterface is first asked for them.
  std::unique_ptr<IDirectSoundNotify> m_notifyPart;
  std::unique_ptr<IKsPropertySet> m_propertySet;
};

// Makes the buffers and lists them so that a change of the listener can reach each 3D buffer.
// Every buffer holds a reference on the device, so releasing the device early does not pull the
// mixer away from buffers still in use.
class IDirectSound : public CDDObject {
 public:
  ~IDirectSound() override;

  // Nothing to gather: there is no sound memory on a card.
  HRESULT Compact() { return DS_OK; }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate);
  HRESULT GetCaps(DSCAPS* caps);
  HRESULT GetSpeakerConfig(DWORD* config);
  HRESULT Initialize(const GUID* device);
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT SetSpeakerConfig(DWORD config);

  host::CHostAudio& Audio() { return *m_audio; }
  DWORD CooperativeLevel() const { return m_level; }

 private:
  friend HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer);
  friend class IDirectSoundBuffer;
  friend class IDirectSound3DListener;
  // Takes over the caller's audio reference, which the destructor releases.
  explicit IDirectSound(host::CHostAudio* audio) : m_audio(audio) {}
  void Recompute3D();  // under the mixer lock: every 3D buffer after a listener change

  host::CHostAudio* m_audio;
  // 0 until SetCooperativeLevel; that is below every valid level.
  DWORD m_level = 0;
  DWORD m_speakers = DSSPEAKER_STEREO;
  // A counted pointer would form a circle, since the buffer holds the device. The buffer clears it
  // in LastReleased.
  IDirectSoundBuffer* m_primary = nullptr;     // not referenced
  // Plain pointers: each buffer adds itself in its constructor and removes itself in LastReleased.
  std::vector<IDirectSoundBuffer*> m_buffers;  // every buffer, under the mixer lock
};

// The default device (a null identifier) is the only one; creating its object opens the host
// audio device.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer);
using LPDSENUMCALLBACK = int (*)(GUID* guid, const char* description, const char* module,
                                 void* context);
// Lists the one device: a null identifier, "Primary Sound Driver", no module name.
HRESULT DirectSoundEnumerate(LPDSENUMCALLBACK callback, void* context);

// The version a "dsound.dll" would carry: a fixed answer.
std::string DirectSoundFileVersion();

// Capture: there is no capture device; the objects answer "unsupported" to everything.
struct DSCBUFFERDESC {
  // Four words and a 4-byte pointer, so here too the number differs from sizeof where pointers
  // take 8 bytes.
  DWORD dwSize = 20;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
  WAVEFORMATEX* lpwfxFormat = nullptr;
};
struct DSCCAPS {
  DWORD dwSize = 16;
  DWORD dwFlags = 0;
  DWORD dwFormats = 0;
  DWORD dwChannels = 0;
};
struct DSCBCAPS {
  DWORD dwSize = 16;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
};

// Completes the interface for callers that name it; CreateCaptureBuffer does not hand one out.
class IDirectSoundCaptureBuffer : public CDDObject {
 public:
  HRESULT GetCaps(DSCBCAPS*) { return DSERR_UNSUPPORTED; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) { return DSERR_UNSUPPORTED; }
  HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) { return DSERR_UNSUPPORTED; }
  HRESULT GetStatus(DWORD*) { return DSERR_UNSUPPORTED; }
  HRESULT Initialize(void*, const DSCBUFFERDESC*) { return DSERR_UNSUPPORTED; }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) { return DSERR_UNSUPPORTED; }
  HRESULT Start(DWORD) { return DSERR_UNSUPPORTED; }
  HRESULT Stop() { return DSERR_UNSUPPORTED; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) { return DSERR_UNSUPPORTED; }
};

class IDirectSoundCapture : public CDDObject {
 public:
  HRESULT CreateCaptureBuffer(const DSCBUFFERDESC*, IDirectSoundCaptureBuffer** buffer, void*) {
    // Cleared so that a caller who overlooks the result does not use a stale pointer.
    if (buffer) *buffer = nullptr;
    return DSERR_UNSUPPORTED;
  }
  HRESULT GetCaps(DSCCAPS*) { return DSERR_UNSUPPORTED; }
  HRESULT Initialize(const GUID*) { return DSERR_NODRIVER; }
};

// Nulls the result, if a place for it is given, and answers DSERR_NODRIVER whichever device is
// asked for.
HRESULT DirectSoundCaptureCreate(const GUID* device, IDirectSoundCapture** capture, void* outer);
