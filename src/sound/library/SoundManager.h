// The sound library: one manager object over our DirectSound that opens a device, loads sounds
// through reader callbacks, plays them through a pool of buffers ("instances"), runs cues and
// streams, reads WAV files (also from a big-file archive) and places sounds in 3D.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Sync.h"
#include "sound/library/DSound.h"

namespace Vorngen {
class CBigFile;
}  // namespace Vorngen

class CSoundManager;

constexpr int kSoundLibraryVersion = 110008;
// Defined in SoundManager.cpp; GetVersionString returns it even before Initialize has run.
extern const char kSoundLibraryBanner[];  // "Vorn Sound Library Version 1.10.0 (DX8 SDK compiled)"

// Record tags: each record starts with its size as the original lays it out.
constexpr uint32_t kSoundDeviceInfoTag = 24;
// A SoundData does not carry this value when it is constructed, since its tag starts at 0.
constexpr uint32_t kSoundDataTag = 96;
constexpr uint32_t kSoundInstanceTag = 132;
constexpr uint32_t kSoundStreamTag = 84;
constexpr uint32_t kSound3DParamsTag = 68;
constexpr uint32_t kSoundListenerTag = 88;

// Codes go down in steps of ten and are the keys of the text table in SoundManager.cpp. The detail
// stored with a code depends on the failing call: often the HRESULT, for SM_ERR_ARGUMENT a small
// number naming the argument.
enum SoundError {
  SM_ERR_ALREADY_OPEN = -1010,
  // Kept apart from SM_ERR_NOT_OPEN: Close reports this one, while calls that start with CheckOpen
  // report the other.
  SM_ERR_NOT_OPEN_CLOSE = -1020,
  SM_ERR_CREATE_DS = -1030,
  SM_ERR_PRIORITY = -1040,
  SM_ERR_PRIMARY_FORMAT = -1050,
  SM_ERR_NOT_OPEN = -1060,
  SM_ERR_NO_PRIMARY = -1070,
  SM_ERR_ENUMERATE = -1080,
  SM_ERR_CREATE_PRIMARY = -1090,
  SM_ERR_OPEN_FILE = -1100,
  SM_ERR_READ_FILE = -1110,
  SM_ERR_ALLOC = -1120,
  SM_ERR_FATAL = -1130,
  SM_ERR_LOCK = -1140,
  SM_ERR_UNLOCK = -1150,
  SM_ERR_STATUS = -1160,
  SM_ERR_LOST = -1170,
  SM_ERR_BUFFER = -1180,
  SM_ERR_PLAY = -1190,
  SM_ERR_DIALOG = -1200,
  SM_ERR_STOP = -1210,
  SM_ERR_VOLUME = -1220,
  SM_ERR_PAN = -1230,
  SM_ERR_FREQUENCY = -1240,
  SM_ERR_SET_POSITION = -1250,
  SM_ERR_GET_POSITION = -1260,
  SM_ERR_CAPS = -1270,
  SM_ERR_SPEAKERS = -1280,
  SM_ERR_3D_BUFFER = -1290,
  SM_ERR_PROPERTY_SET = -1300,
  SM_ERR_REVERB = -1310,
  SM_ERR_NOT_3D = -1320,
  SM_ERR_NOTIFY = -1330,
  SM_ERR_CUE_EVENTS = -1340,
  SM_ERR_NO_DIRECTSOUND = -1350,
  SM_ERR_ARGUMENT = -1360,
  SM_ERR_USER_INFO = -1370,
  SM_ERR_USER_READ = -1380,
  SM_ERR_NO_LISTENER = -1390,
  SM_ERR_COORDINATES = -1400,
  SM_ERR_DS_VERSION = -1410,
  SM_ERR_VERSION_INFO = -1420,
  SM_ERR_NO_DS_INSTALLED = -1430,
  // The detail is the number of parts found, so "4" alone fails with detail 1.
  SM_ERR_VERSION_DETAIL = -1440,
  SM_ERR_PERCENT_CUE = -1450,
  SM_ERR_CRITICAL_SECTION = -1460,
  SM_ERR_RESUME = -1470,
  SM_ERR_PAUSE = -1480,
  SM_ERR_FORMAT = -1490,
  SM_ERR_BUFFER_CAPS = -1500,
  SM_ERR_UNAVAILABLE = -1510,
  SM_ERR_IO_PROC = -1520,
};

// Open flags (exactly one of 3D and 2D).
constexpr uint32_t kSoundOpen3D = 0x01;
// Also the mode that Reset sets, so a manager that was never opened counts as 2D.
constexpr uint32_t kSoundOpen2D = 0x02;
constexpr uint32_t kSoundOpenKeepInstances = 0x10;
constexpr uint32_t kSoundOpenSoftware3D = 0x20;
constexpr uint32_t kSoundOpenNoCueThreads = 0x40;  // with kSoundOpenCueTimer: a timer each
constexpr uint32_t kSoundOpenCueTimer = 0x80;
// Makes IsSoftwareMixing true whatever the device capabilities say.
constexpr uint32_t kSoundOpenSoftwareMixing = 0x200000;
constexpr uint32_t kSoundOpenNoMuteAtMax = 0x400000;

// Instance flags.
constexpr uint32_t kInstanceLoop = 0x01;
// These bits equal kPlayDefaults and kStreamDefaults, as the loop bits equal each other at 0x01.
// Changing one means checking the other flag groups.
constexpr uint32_t kInstanceDefaults = 0x02;
constexpr uint32_t kInstanceRingLoop = 0x08;
constexpr uint32_t kInstanceRing = 0x10;
constexpr uint32_t kInstancePaused = 0x40;
constexpr uint32_t kInstanceReserved = 0x80;
constexpr uint32_t kInstanceCues = 0x100;
constexpr uint32_t kInstanceHandle = 0x80000;
constexpr uint32_t kInstanceSoftware3D = 0x100000;

// Buffer types (exactly one of 3D and 2D).
constexpr uint32_t kBuffer3D = 0x01;
// The mode bits match those of the open flags, 0x01 for 3D and 0x02 for 2D.
constexpr uint32_t kBuffer2D = 0x02;
// Not the same bit as kInstanceCues, which is 0x100; here 0x08 means cues, while in the instance
// flags 0x08 is kInstanceRingLoop. The two sets must not be mixed.
constexpr uint32_t kBufferCues = 0x08;
// Equal to kSoundOpenSoftware3D but not to kInstanceSoftware3D, so it needs translating when it
// becomes an instance flag.
constexpr uint32_t kBufferSoftware3D = 0x20;

// Play flags; Play2D and Play3D add kPlayHandle.
constexpr uint32_t kPlayLoop = 0x01;
constexpr uint32_t kPlayDefaults = 0x02;
// The union of two instance flags: kInstanceHandle 0x80000 | kInstanceReserved 0x80 = 0x80080.
constexpr uint32_t kPlayHandle = 0x80080;

// Load flags.
constexpr uint32_t kLoadDeferred = 0x200;
// Same bit as kStreamOwnsReader, 0x400.
constexpr uint32_t kLoadOwnsReader = 0x400;
constexpr uint32_t kLoadUserFilled = 0x40000;

// Stream flags.
constexpr uint32_t kStreamLoop = 0x01;
constexpr uint32_t kStreamDefaults = 0x02;
constexpr uint32_t kStreamRingLoop = 0x08;
constexpr uint32_t kStreamManagerLayout = 0x20;
constexpr uint32_t kStreamOwnsReader = 0x400;

// Seek origins of the reader callbacks.
constexpr int kSeekStart = 1;
// The origins are 1, 2 and 4 and not the 0, 1 and 2 usual for fseek, so a seek callback has to map
// them before calling the C library.
constexpr int kSeekCurrent = 2;
constexpr int kSeekEnd = 4;

// Cue kinds.
constexpr uint32_t kCuePercent = 0x01;
constexpr uint32_t kCueBytes = 0x02;

// Coordinate systems.
constexpr int kCoordinatesNone = 1;
constexpr int kCoordinatesFlipY = 2;
constexpr int kCoordinatesUser = 4;

// Reader callbacks; the user word comes last and nonzero means success.
using SoundInfoProc = int (*)(const char* name, uint32_t* dataBytes, uint32_t* samplesPerSec,
                              uint32_t* bitsPerSample, uint32_t* channels, void* user);
using SoundReadProc = int (*)(void* destination, uint32_t bytes, void* user);
using SoundSeekProc = int32_t (*)(int32_t offset, int origin, void* user);  // -1 on failure
using SoundCloseProc = int (*)(void* user);
using SoundUserInfoProc = int (*)(const char* name, uint32_t* bufferBytes, uint32_t* dataBytes,
                                  uint32_t* samplesPerSec, uint32_t* bitsPerSample,
                                  uint32_t* channels, void* user);
using SoundFillProc = int (*)(void* locked, const void* data, uint32_t lockedBytes, void* user);

struct SoundInstance;
struct SoundStream;
using SoundCueProc = void (*)(CSoundManager* manager, SoundInstance* instance, int32_t position);
using StreamNotifyProc = void (*)(CSoundManager* manager, SoundStream* stream, void* user);
using CoordinateConverter = void (*)(float* vector);

// Owned by the manager's device list. A pointer from GetDevice stays good until the next
// EnumerateDevices or Terminate; Open reads the record but does not keep the pointer.
struct SoundDeviceInfo {
  uint32_t tag = kSoundDeviceInfoTag;
  std::unique_ptr<GUID> guid;  // null: the default device
  std::string description;
  std::string driver;
  // Null when the capabilities were not read or the device refused them, so test it before use.
  std::unique_ptr<DSCAPS> caps;
  uint32_t speakers = 0;
};

// Belongs to whoever loads the sound, except for play-once sounds, which the manager holds itself.
// It ties the wave description and the reader callbacks to the instances that play the sound.
struct SoundData {
  // Starts at 0, unlike the tags of device, listener, instance and stream records, which are right
  // from construction. A fresh record therefore does not pass for a loaded sound by its tag.
  uint32_t tag = 0;
  std::string name;
  std::unique_ptr<uint8_t[]> data;
  DSBUFFERDESC desc;
  // The description holds only a raw pointer to this block, so the two must live and be replaced
  // together.
  std::unique_ptr<WAVEFORMATEX> format;  // desc.lpwfxFormat
  std::vector<int> slots;                // instance-table indices, -1 when empty
  // Kept separately because slots can contain -1 entries, so its size does not tell how many are
  // in use.
  int slotsInUse = 0;
  // Callbacks come in two sets, this one in the form LoadSound takes and the user set with fill in
  // the form LoadSoundUser takes. Both share the single user word below.
  SoundInfoProc info = nullptr;
  SoundReadProc read = nullptr;
  SoundCloseProc close = nullptr;
  SoundUserInfoProc userInfo = nullptr;
  SoundReadProc userRead = nullptr;
  SoundCloseProc userClose = nullptr;
  SoundFillProc fill = nullptr;
  void* user = nullptr;
  uint32_t loadFlags = 0;
};

struct SoundCue {
  uint32_t kind = kCueBytes;
  int32_t position = 0;
  SoundCueProc callback = nullptr;
  void* user = nullptr;
  int32_t callerPosition = 0;  // the value given to SetCues
};

// Like SoundData it starts with tag 0, so a constructed record does not yet carry
// kSound3DParamsTag.
struct Sound3DParams {
  uint32_t tag = 0;
  DS3DBUFFER params;
};

struct SoundReverb {
  uint32_t environment = 2;
  float volume = 0.417f;
  float decayTime = 0.4f;
  float damping = 0.666f;
};

struct SoundListener {
  uint32_t tag = kSoundListenerTag;
  // A counted reference held as a plain pointer. Close releases it; assigning a new SoundListener
  // over this record does not, which is why Reset must not run on an open device.
  IDirectSound3DListener* listener = nullptr;
  DS3DLISTENER params;
  SoundReverb reverb;
};

// What an instance shares with its polling thread, so that the thread never waits on an
// instance that its own callback tore down.
struct SoundCuePoll {
  // User-defined because the record owns a std::thread: destroying one that is still joinable ends
  // the program.
  ~SoundCuePoll();
  host::CEvent stop{false, false};
  host::CEvent exited{false, false};
  std::thread thread;
  // Atomic because one thread sets it while another may be reading it, with no lock between them.
  std::atomic<bool> gone{false};
};

// Waits for the poll's thread to end; from that thread itself (a callback tearing its own
// instance down) marks the instance gone and lets the thread end alone.
void JoinCuePoll(const std::shared_ptr<SoundCuePoll>& poll);

// One playable buffer of the pool together with its cue state. The record is owned by the
// manager's table, and polling threads and cue callbacks refer to it by plain pointer, so its
// address must not change while it lives.
struct SoundInstance {
  uint32_t tag = kSoundInstanceTag;
  IDirectSoundBuffer* buffer = nullptr;
  uint32_t flags = 0;
  SoundData* sound = nullptr;  // null for a stream's ring
  IDirectSound3DBuffer* buffer3D = nullptr;
  IKsPropertySet* propertySet = nullptr;
  bool cueList = false;
  int nextCue = 0;
  std::vector<SoundCue> cues;
  // Shared with the polling thread, which holds its own reference, so the events and the flag stay
  // valid for that thread even after the instance has let go of them.
  std::shared_ptr<SoundCuePoll> poll;
  Sound3DParams params3D;
  uint32_t startTime = 0;
  CSoundManager* manager = nullptr;
  uint32_t timerId = 0;
  // Remembered per instance so that the amount taken off the total later is the amount that was
  // added.
  uint32_t countedBytes = 0;  // what its buffer added to the manager's buffer bytes
  // A polling thread that its own callback stopped, still finishing that poll: the instance
  // outlives it (destruction and the next polling thread wait for it).
  std::shared_ptr<SoundCuePoll> retiredPoll;
  // retiredPoll is null unless a callback stopped its own polling, so JoinCuePoll has to accept a
  // null pointer.
  ~SoundInstance() { JoinCuePoll(retiredPoll); }
};

// The three hooks start out null and are independent of each other, so a caller may set just the
// ones it wants.
struct SoundStreamNotify {
  StreamNotifyProc end = nullptr;
  StreamNotifyProc loop = nullptr;
  StreamNotifyProc refill = nullptr;
};

// A caller's description of a stream source (SetStreamSource).
struct SoundStreamSource {
  int32_t dataStart = 0;
  uint32_t dataBytes = 0;
  uint32_t bytesRead = 0;
  SoundInfoProc info = nullptr;
  SoundReadProc read = nullptr;
  SoundSeekProc seek = nullptr;
  SoundCloseProc close = nullptr;
  // Travels with the source, so switching to a new source can bring new hooks along with the new
  // callbacks.
  SoundStreamNotify notify;
  void* user = nullptr;
};

// Comes in two forms: a short stream holds its whole sound in shortSound, a long one plays through
// a ring instance that it refers to but does not own.
struct SoundStream {
  uint32_t tag = kSoundStreamTag;
  // Null has two meanings: a short stream, or a long one whose ring was destroyed when the manager
  // closed. Check ringGone to tell them apart.
  SoundInstance* ring = nullptr;  // null for a short stream
  int32_t dataStart = 0;
  uint32_t dataBytes = 0;
  uint32_t bytesRead = 0;
  int32_t passesLeft = 0;
  uint32_t partCount = 0;
  uint32_t partBytes = 0;
  std::unique_ptr<uint8_t[]> part;
  uint32_t flags = 0;
  // Owned by the stream and freed with it, unlike the ring, which belongs to the manager's
  // instance table.
  std::unique_ptr<SoundData> shortSound;
  SoundInfoProc info = nullptr;
  SoundReadProc read = nullptr;
  SoundSeekProc seek = nullptr;
  SoundCloseProc close = nullptr;
  void* user = nullptr;
  SoundStreamNotify notify;
  uint32_t ringDuration = 0;  // ms
  uint32_t lastRefill = 0;
  // Close sets this while nulling ring, before it destroys the instances. The stream record itself
  // stays with its holder and still has to be disposed of.
  bool ringGone = false;  // the manager closed and destroyed the ring
};

// GetInstanceFormat's destination: the wave format, then the buffer capabilities at offset 20.
struct SoundInstanceFormat {
  WAVEFORMATEX format;
  uint16_t pad = 0;
  DSBCAPS caps;
};
// A WAVEFORMATEX takes 18 bytes and pad adds 2, so caps starts at 20. The check stops the build if
// a packing change moves it, since callers read the capabilities at that offset.
static_assert(offsetof(SoundInstanceFormat, caps) == 20);

// Up to four dotted parts, most significant first: "4.08" leaves {4, 8, 0, 0}.
struct DirectSoundVersion {
  int32_t number[4] = {0, 0, 0, 0};
};

// Typical use is Initialize, a device from GetDevice, Open, then sounds and streams, and at the
// end Close or Terminate. The device and opening calls share one pattern: clear the thread's
// error, check, act, then return 1, or 0 with the code and detail stored.
class CSoundManager {
 public:
  CSoundManager();
  ~CSoundManager();
  // A copy would release the same DirectSound objects a second time, and callbacks hold the
  // address of the one manager.
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Life cycle.
  int Initialize(int version, bool checkDirectSound);
  // Closes an open device by itself, so no separate Close is needed before it. The destructor
  // calls it too.
  void Terminate();
  // Part of construction and of each Open. It only forgets the device and the instances, without
  // releasing them.
  void Reset();

  // Devices.
  int EnumerateDevices();
  // Signed on purpose, so that GetDevice can compare it with a negative index.
  int GetDeviceCount() const { return int(m_devices.size()); }
  // Returns null for an index out of range, without setting an error. The manager keeps ownership.
  SoundDeviceInfo* GetDevice(int index);
  int GetDeviceCaps(SoundDeviceInfo* device);
  int GetSpeakerConfig(uint32_t* config);
  int SetSpeakerConfig(uint32_t config);

  // Opening and closing.
  int Open(HWND window, SoundDeviceInfo* device, uint32_t flags);
  // Destroys every instance, so instance pointers and table indices are invalid afterwards.
  // Calling it on a closed manager fails with -1020.
  int Close();
  int SetPriorityLevel(HWND window, int level);
  // Safe to repeat while open, since it creates a buffer only when there is none.
  int CreatePrimaryBuffer(uint32_t flags);
  int SetPrimaryFormat(int samplesPerSec, int bits, int channels);

  // Errors, versions, debug output. The code and detail are kept per thread; the texts are
  // returned by value.
  int GetLastErrorCode() const;
  // Another thread's failure is not visible here, so ask on the thread that made the failing call
  // and before its next call, which usually clears the record.
  int GetLastErrorDetail() const;
  std::string GetErrorText() const;
  static std::string GetErrorCodeText(int code, int detail);
  const char* GetVersionString();
  int GetDirectSoundVersion(std::string* text, DirectSoundVersion* version);
  // Fails with -1440 when fewer than two parts are found, and still fills in whatever was read.
  int ParseVersion(const char* text, DirectSoundVersion* version);
  // Below 4.05 fails with -1410 (detail 0, or the second number when the first is 4).
  int CheckDirectSoundVersion(const DirectSoundVersion& version);
  // Off after construction, and unaffected by opening or closing the device.
  void SetDebugOutput(int on) { m_debug = on; }
  // The attribute lets the compiler check the arguments against the format. The positions are 2
  // and 3 because the hidden this pointer counts as the first argument.
  void LogDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Accessors.
  HWND GetWindow() const { return m_window; }
  // Returned without adding a reference, so the caller must not release it or use it after Close.
  // It is null while no device is open.
  IDirectSound* GetDirectSound() const { return m_directSound; }
  IDirectSound3DListener* GetListenerInterface() const { return m_listener.listener; }
  uint32_t GetBufferBytes() const { return m_bufferBytes; }
  // Gives write access: a caller changes the budget through this pointer. The value outlasts Open
  // and Close, but the pointer is good only as long as the manager.
  uint32_t* GetBufferBudget() { return &m_bufferBudget; }
  int GetInstanceCount() const { return int(m_instances.size()); }
  SoundInstance* GetInstance(int index) const;
  const std::string& GetVersionText() const { return m_versionText; }
  const DirectSoundVersion* GetVersionRecord() const { return m_version.get(); }
  bool IsOpen() const { return m_open; }
  uint32_t GetOpenFlags() const { return m_openFlags; }
  int GetMasterVolume() const { return m_masterVolume; }
  int GetCuePollPeriod() const { return m_cuePollPeriod; }
  // Either pointer may be null. After Open the answer is 32 parts of 8192 bytes, 262144 in all,
  // until it is changed.
  void GetStreamBufferSize(int* parts, int* bytes) const;
  void GetPlayParams(int* pan, int* volume, int* frequency, int* position) const;
  bool IsSoftwareMixing() const { return m_softwareMixing; }
  // A reference to the live record, so its contents follow later listener changes; copy it if a
  // snapshot is needed.
  const SoundListener& GetListener() const { return m_listener; }

  // Sounds.
  int LoadSound(const char* name, SoundData* sound, SoundInfoProc info, SoundReadProc read,
                SoundCloseProc close, void* user, uint32_t loadFlags);
  int LoadSoundUser(const char* name, SoundData* sound, SoundUserInfoProc info, SoundReadProc read,
                    SoundCloseProc close, SoundFillProc fill, void* user, uint32_t loadFlags);
  int LoadSoundData(SoundData* sound, bool reopen);
  int FreeSoundData(SoundData* sound);
  // Close calls this for each sound while walking m_playingOnce, so it must not add to or remove
  // from that list.
  int UnloadSound(SoundData* sound);
  // The format comes back as a separate owner because the description has only a raw pointer to
  // it; keep both for as long as the description is used.
  int MakeBufferDesc(DSBUFFERDESC* desc, std::unique_ptr<WAVEFORMATEX>* format,
                     uint32_t bufferBytes, uint32_t samplesPerSec, uint32_t bits,
                     uint32_t channels);

  // Playing.
  int PlaySound2D(SoundData* sound, uint32_t playFlags);
  int PlaySound3D(SoundData* sound, Sound3DParams* params, uint32_t playFlags);
  int Play2D(SoundData* sound, uint32_t playFlags, int* index);
  int Play3D(SoundData* sound, Sound3DParams* params, uint32_t playFlags, int* index);
  int StartInstance(SoundInstance* instance, uint32_t playFlags, uint32_t keep);
  // Stores the values for later plays. Reset replaces them, so set them after Open.
  void SetPlayParams(int pan, int volume, int frequency, int position);
  // Pan 0, full volume, frequency 0 and position 0, the same values the members start with.
  void SetDefaultPlayParams() { SetPlayParams(0, 100, 0, 0); }
  // Gives -1 after construction and after each successful Open, until a play has recorded an
  // index.
  int GetLastInstance() const { return m_lastInstance; }

  // Instance operations, in four forms: an instance, every instance of a sound, an index into
  // the instance table and a stream.
  int StopInstance(SoundInstance* instance);
  int StopSound(SoundData* sound);
  int StopIndex(int index);
  int StopStream(SoundStream* stream);
  int PauseInstance(SoundInstance* instance);
  int PauseSound(SoundData* sound);
  int PauseIndex(int index);
  int PauseStream(SoundStream* stream);
  int ResumeInstance(SoundInstance* instance);
  int ResumeSound(SoundData* sound);
  int ResumeIndex(int index);
  int ResumeStream(SoundStream* stream);
  int SetVolumeInstance(SoundInstance* instance, int volume);
  int SetVolumeSound(SoundData* sound, int volume);
  int SetVolumeIndex(int index, int volume);
  int SetStreamVolume(SoundStream* stream, int volume);
  int SetPanInstance(SoundInstance* instance, int pan);
  int SetPanSound(SoundData* sound, int pan);
  int SetPanIndex(int index, int pan);
  int SetPanStream(SoundStream* stream, int pan);
  int SetFrequencyInstance(SoundInstance* instance, int frequency);
  int SetFrequencySound(SoundData* sound, int frequency);
  int SetFrequencyIndex(int index, int frequency);
  int SetStreamFrequency(SoundStream* stream, int frequency);
  int SetPositionInstance(SoundInstance* instance, uint32_t position);
  int SetPositionSound(SoundData* sound, uint32_t position);
  int SetPositionIndex(int index, uint32_t position);
  int GetPositionInstance(SoundInstance* instance, uint32_t* position);
  int GetPositionIndex(int index, uint32_t* position);
  int IsInstancePlaying(SoundInstance* instance);
  int IsInstanceStopped(SoundInstance* instance);
  int IsSoundPlaying(SoundData* sound);
  int IsIndexPlaying(int index);
  int IsStreamPlaying(SoundStream* stream);
  int GetInstanceFormat(SoundInstance* instance, SoundInstanceFormat* format);
  int GetInstanceFormatIndex(int index, SoundInstanceFormat* format);
  int GetInstanceFormatStream(SoundStream* stream, SoundInstanceFormat* format);

  // Conversions to DirectSound units.
  static int PercentToAttenuation(int value, int low, int high);
  int VolumeToDirectSound(int volume) const;
  int PanToDirectSound(int pan) const;

  // Pool.
  SoundInstance* GetInstanceForSound(SoundData* sound, uint32_t type);
  SoundInstance* FindReadyInstance(SoundData* sound, uint32_t type);
  SoundInstance* FindDuplicableInstance(SoundData* sound, uint32_t type);
  SoundInstance* FindOldestStoppedInstance();
  SoundInstance* FindFirstInstance(uint32_t type);
  bool IsUsableForType(const SoundInstance* instance, uint32_t type) const;
  int CreateInstanceBuffer(const DSBUFFERDESC* desc, SoundInstance* instance, uint32_t type);
  int CreateBufferForSound(SoundData* sound, SoundInstance* instance, uint32_t type);
  int DuplicateInstance(SoundInstance* instance, SoundInstance* source, uint32_t type);
  int FillInstance(SoundInstance* instance, SoundData* sound);
  int WriteInstance(SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* data);
  int FillInstanceByUser(SoundInstance* instance, SoundFillProc fill, uint32_t bytes,
                         const void* data, void* user);
  SoundInstance* AddInstanceSlot(SoundInstance* instance);
  int AttachInstance(SoundInstance* instance, SoundData* sound);
  int DetachInstance(SoundInstance* instance, SoundData* sound);
  // Close calls this for each table entry while walking the table and clears the table afterwards,
  // so it must leave the slots themselves in place. FreeInstanceRecord also empties the slot.
  void DestroyInstance(SoundInstance* instance);
  int InstanceIndex(const SoundInstance* instance) const;
  int ReleaseInstance(int index);
  int FreeAllInstaces(int* indices, int* count, int capacity);
  // The volume survives closing and reopening, because Reset does not touch it.
  int SetMasterVolume(int volume);
  // Set it after opening: Open turns it off through Reset.
  void SetReverseStereo(int on) { m_reverseStereo = on; }
  int IsInstance3D(const SoundInstance* instance) const;

  // Cues.
  int SetCues(SoundInstance* instance, int count, SoundCue* cues);
  int PollCues(SoundInstance* instance);
  int PollAllCues();
  // In milliseconds. Open puts it back to 5, so a different period has to be set afterwards.
  void SetCuePollPeriod(int ms) { m_cuePollPeriod = ms; }
  int RemoveCues(SoundInstance* instance);
  int ResetCues(SoundInstance* instance);

  // Streams.
  int SetStreamBufferSize(int parts, int partBytes);
  // Separate from the sizes of streams already open, which keep their own part count and part size
  // in their records.
  void SetDefaultStreamBufferSize();
  int OpenStream(const char* name, uint32_t flags, SoundStream** stream, SoundInfoProc info,
                 SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user);
  int OpenStream3D(const char* name, Sound3DParams* params, uint32_t flags, SoundStream** stream,
                   SoundInfoProc info, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,
                   void* user);
  int OpenStreamNotify(const SoundStreamNotify* notify, const char* name, uint32_t flags,
                       SoundStream** stream, SoundInfoProc info, SoundReadProc read,
                       SoundSeekProc seek, SoundCloseProc close, void* user);
  int OpenStream3DNotify(const SoundStreamNotify* notify, const char* name, Sound3DParams* params,
                         uint32_t flags, SoundStream** stream, SoundInfoProc info,
                         SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user);
  SoundInstance* CreateStreamInstance(uint32_t bytes, uint32_t samplesPerSec, uint32_t bits,
                                      uint32_t channels, uint32_t type);
  // Still the caller's duty after the manager has closed, because Close destroys the rings but not
  // the stream records.
  int CloseStream(SoundStream* stream);
  int GetStreamDataSize(SoundStream* stream, uint32_t* bytes);
  int GetStreamReadBytes(SoundStream* stream, uint32_t* bytes);
  int SetStreamSource(SoundStream* stream, const SoundStreamSource* source);

  // Play once: the sound unloads itself when it has played (after the poll that noticed).
  int PlayOnce(const char* name, SoundInfoProc info, SoundReadProc read, SoundCloseProc close,
               void* user);
  int PlayFileOnce(const char* name);
  // Unloads the play-once sounds that have ended; every pool call does it first.
  void CollectPlayedOnce();

  // WAV files, from plain files or the current big-file archive.
  int LoadSoundFile(const char* name, SoundData* sound, uint32_t loadFlags);
  int OpenStreamFile(const char* name, uint32_t flags, SoundStream** stream);
  int OpenStream3DFile(const char* name, Sound3DParams* params, uint32_t flags,
                       SoundStream** stream);
  int OpenStreamFileNotify(const SoundStreamNotify* notify, const char* name, uint32_t flags,
                           SoundStream** stream);
  int OpenStream3DFileNotify(const SoundStreamNotify* notify, const char* name,
                             Sound3DParams* params, uint32_t flags, SoundStream** stream);
  // The constructor calls this with null, so a new manager starts without an archive.
  int SetBigFile(Vorngen::CBigFile* archive);
  std::string MakeBigFileName(const char* name);
  int InstallBigFileIOProc();
  int RemoveBigFileIOProc();
  Vorngen::CBigFile* CurrentBigFile();
  // Null before Initialize and after Terminate, so test it when it may be called that early or
  // late.
  host::CCriticalSection* IoLock() { return m_ioLock.get(); }

  // Listener (3D mode).
  int InitListener();
  int SetListenerPosition(float x, float y, float z);
  // Reads x, y and z from three consecutive floats, as do the other pointer forms in this group.
  int SetListenerPosition(const float* v);
  int SetListenerVelocity(float x, float y, float z);
  int SetListenerVelocity(const float* v);
  int SetListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz);
  int SetListenerOrientation(const float* front, const float* top);
  int SetDistanceFactor(float factor);
  int SetRolloffFactor(float factor);
  int SetDopplerFactor(float factor);
  // Open calls this as soon as it has the listener interface, so the values set up by InitListener
  // can reach the device.
  int CommitListener();
  // Open goes back to kCoordinatesNone and drops the converter, so choose the system after
  // opening.
  int SetCoordinateSystem(int kind, CoordinateConverter converter);

  // Reverb.
  int SetReverb(const SoundReverb* reverb);
  int SetReverbEnvironment(uint32_t environment);
  int SetReverbVolume(float volume);
  int SetReverbDecayTime(float seconds);
  int SetReverbDamping(float damping);
  int CheckReverbSupport(SoundInstance* instance);
  int GetReverbSupport() const;
  int SetReverbMixInstance(SoundInstance* instance, uint32_t mix);
  int SetReverbMixSound(SoundData* sound, uint32_t mix);
  int SetReverbMixIndex(int index, uint32_t mix);

  // 3D parameters.
  int Init3DParams(Sound3DParams* params);
  int Init3DParamsOriented(Sound3DParams* params);
  int Set3DPosition(Sound3DParams* params, float x, float y, float z);
  int Set3DPosition(Sound3DParams* params, const float* v);
  int Set3DVelocity(Sound3DParams* params, float x, float y, float z);
  int Set3DVelocity(Sound3DParams* params, const float* v);
  int Set3DConeOrientation(Sound3DParams* params, float x, float y, float z);
  int Set3DConeOrientation(Sound3DParams* params, const float* v);
  int Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside);
  int Set3DConeOutsideAttenuation(Sound3DParams* params, int hundredths);
  int Set3DConeOutsideVolume(Sound3DParams* params, int volume);
  int Set3DMinDistance(Sound3DParams* params, float distance);
  int Set3DMaxDistance(Sound3DParams* params, float distance);
  int Set3DMode(Sound3DParams* params, uint32_t mode);
  int Apply3DInstance(SoundInstance* instance, Sound3DParams* params);
  int Apply3DSound(SoundData* sound, Sound3DParams* params);
  int Apply3DIndex(int index, Sound3DParams* params);
  int Apply3DStream(SoundStream* stream, Sound3DParams* params);
  int Compute3DSoftware(SoundInstance* instance);
  int Update3DSoftware();

 private:
  friend struct CSoundLibraryAccess;
  // Const along with ClearError, so that const checks and getters can report errors too.
  int Fail(int code, int detail) const;  // stores the error, returns 0
  void ClearError() const;
  bool CheckOpen() const;  // clears the error; -1060 when closed
  bool Check3D() const;    // -1320 outside 3D mode
  // Null under the same conditions as IoLock, since both locks are made in Initialize and dropped
  // in Terminate.
  host::CCriticalSection* CueLock() { return m_cueLock.get(); }
  // The index forms' rule: 1 and the instance to act on, 0 with the error set (or none for an
  // empty slot), after releasing an instance that has ended.
  SoundInstance* IndexTarget(int index);
  template <class Action>
  int ForEachInstance(SoundData* sound, Action action);
  bool IsPlayingQuiet(SoundInstance* instance);  // a status that cannot be read counts as playing
  uint32_t BufferBytesOf(SoundInstance* instance);
  void FreeInstanceRecord(SoundInstance* instance);  // destroys it and empties its slot
  int DescribeSound(SoundData* sound, uint32_t bufferBytes, uint32_t rate, uint32_t bits,
                    uint32_t channels, SoundCloseProc close, void* user);
  int OpenStreamCommon(const char* name, Sound3DParams* params, uint32_t flags,
                       SoundStream** stream, SoundInfoProc info, SoundReadProc read,
                       SoundSeekProc seek, SoundCloseProc close, void* user);
  // Taking the unique_ptr by value makes ownership clear: the sound no longer belongs to the
  // caller, even if playing it fails.
  int PlayOnceLoaded(std::unique_ptr<SoundData> sound);
  int OpenStreamFileCommon(const char* name, Sound3DParams* params, uint32_t flags,
                           SoundStream** stream);
  void StartCuePolling(SoundInstance* instance);
  void StopCuePolling(SoundInstance* instance);
  // Static because a timer takes a plain function; whatever the poll needs must come in through
  // context.
  static void CueTimer(uint32_t id, void* context);
  // Takes the shared poll by value, so the thread's reference lasts until it returns, whatever
  // happens to the instance meanwhile.
  static void CueThread(CSoundManager* manager, SoundInstance* instance,
                        std::shared_ptr<SoundCuePoll> poll);
  // This and the next two have the signature of SoundCueProc, so the manager can hang them on its
  // own cues; the manager comes in as an argument because they are static.
  static void StreamRefill(CSoundManager* manager, SoundInstance* instance, int32_t position);
  static void StreamEnd(CSoundManager* manager, SoundInstance* instance, int32_t position);
  static void PlayedOnce(CSoundManager* manager, SoundInstance* instance, int32_t position);
  void StopRing(SoundStream* stream);  // silences and stops a ring whose source failed
  void Convert(float* v) const;

  // A number and not the manager's address, because a new manager can be built where an old one
  // stood and would then inherit its errors. It also stays the same through Reset and Terminate.
  const uint64_t m_serial;  // tells managers apart in the per-thread error records
  // Null until Initialize; GetVersionString then falls back on the constant.
  const char* m_banner = nullptr;
  std::string m_versionText;
  std::unique_ptr<DirectSoundVersion> m_version;
  std::unique_ptr<host::CCriticalSection> m_ioLock;
  std::unique_ptr<host::CCriticalSection> m_cueLock;
  HWND m_window = nullptr;
  bool m_open = false;
  int m_debug = 0;
  uint32_t m_bufferBytes = 0;
  int m_coordinateSystem = kCoordinatesNone;
  CoordinateConverter m_converter = nullptr;
  int m_reverbSupport = 7;
  uint32_t m_openFlags = kSoundOpen2D;
  bool m_reverbChanged = false;
  bool m_listenerChanged = false;
  int m_reverseStereo = 0;
  int m_masterVolume = 100;
  int m_cuePollPeriod = 5;
  // Not null while open. EnumerateDevices replaces it for a moment with the device under test, so
  // other threads must not use the manager during an enumeration.
  IDirectSound* m_directSound = nullptr;
  IDirectSoundBuffer* m_primary = nullptr;
  std::vector<std::unique_ptr<SoundDeviceInfo>> m_devices;
  // Slots can be null, and a released instance leaves its slot empty, because sounds and callers
  // hold indices into this table. Separate allocation keeps each instance at its address when the
  // vector grows.
  std::vector<std::unique_ptr<SoundInstance>> m_instances;
  int m_lastInstance = -1;
  int m_defaultPan = 0;
  int m_defaultVolume = 100;
  int m_defaultFrequency = 0;
  int m_defaultPosition = 0;
  int m_streamPartBytes = 8192;
  int m_streamPartCount = 32;
  // Equals 2097152 bytes, or 2 MiB.
  uint32_t m_bufferBudget = 0x200000;
  bool m_softwareMixing = false;
  SoundListener m_listener;
  uint32_t m_pollAllTime = 0;
  bool m_pollAllStarted = false;
  bool m_ioProcInstalled = false;
  // Guards only m_playedOnce, which end callbacks can reach from a polling thread. It is a plain
  // member, so unlike the two locks above it exists before Initialize.
  std::mutex m_playedOnceLock;
  std::vector<SoundData*> m_playedOnce;  // ended play-once sounds waiting to be unloaded
  // Owns the play-once sounds, whereas m_playedOnce only points at sounds. Close unloads each one
  // before clearing the list, so that its instances are gone before the memory is.
  std::vector<std::unique_ptr<SoundData>> m_playingOnce;
  // Borrowed pointers: a stream must be taken off this list before its record is freed, or Close
  // would write to freed memory.
  std::vector<SoundStream*> m_streams;  // open ring streams, whose rings Close destroys
};
