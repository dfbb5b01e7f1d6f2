// Sound library manager: life cycle, devices, opening and closing the device, errors (kept per
// thread), versions and the debug log.
#include "sound/library/SoundManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/DebugOutput.h"
#include "host/MessageBox.h"
#include "sound/library/SoundInternal.h"

const char kSoundLibraryBanner[] = "Vorn Sound Library Version 1.10.0 (DX8 SDK compiled)";

namespace {

// Shared by the managers of the whole process and incremented before use, so the first manager
// gets 1. It is atomic because managers may be constructed on different threads, and two with one
// serial would share their error records.
std::atomic<uint64_t> g_serial{0};

struct ErrorRecord {
  uint64_t serial;
  int code;
  int detail;
};
// A fixed table with no destructor: a manager that is a static object still records its errors
// when it terminates at program exit, after the thread's thread_local objects are gone. The
// oldest manager's record gives way when a thread has used more managers than there are slots.
constexpr size_t kErrorSlots = 32;
// Plain data that starts zeroed on each thread, so it needs no setup. used grows to kErrorSlots
// and then stays there; from then on next counts the replacements.
struct ErrorTable {
  ErrorRecord records[kErrorSlots];
  size_t used;
  size_t next;
};
thread_local ErrorTable t_errors;

// Finds this thread's record for a manager, or claims a cleared one. Even a read can claim a slot,
// so a thread that has not used the manager sees code 0. Keep the reference only briefly: a later
// call for another manager may hand the same slot over.
ErrorRecord& ErrorFor(uint64_t serial) {
  for (size_t i = 0; i < t_errors.used; ++i)
    if (t_errors.records[i].serial == serial) return t_errors.records[i];
  // The 33rd manager on a thread finds used at 32 and takes slot 0 % 32 = 0, the 34th takes slot
  // 1, and so on round the table. A manager that lost its slot gets a new record with code 0 at
  // its next call.
  const size_t slot = t_errors.used < kErrorSlots ? t_errors.used++ : t_errors.next++ % kErrorSlots;
  t_errors.records[slot] = {serial, 0, 0};
  return t_errors.records[slot];
}

struct ErrorText {
  int code;
  const char* text;
};

// Texts looked up by code. The %x is not used as a printf format; GetErrorCodeText replaces it
// with the detail, so no other conversion would be expanded here.
const ErrorText kErrorTexts[] = {
    {-1010, "Sound Manager already Opened. Can't open twice."},
    {-1020, "Sound Manager is not Opened. Can't close."},
    {-1030, "cannot create direct sound object (%x)."},
    {-1040, "cannot set priority level for application and device (%x)."},
    {-1050, "cannot set format for primary buffer (%x)."},
    {-1060, "Sound manager not opened"},
    {-1070, "Primary buffer not allocated"},
    {-1080, "Enumarate device failed (%x)."},
    {-1100, "cant open given sound file."},
    {-1110, "error while reading sound file (%x)."},
    {-1120, "cannot allocate memory for sound (%x)."},
    {-1130, "Really fatal error (%x)."},
    {-1140, "error locking secondary buffer (%x)."},
    {-1150, "error unlocking secondary buffer (%x)."},
    {-1160, "get status failed (%x)."},
    {-1170, "buffer lost (%x)."},
    {-1180, "can't allocate buffer (%x)."},
    {-1190, "can't play sound (%x)."},
    {-1200, "Dialog box failed"},
    {-1210, "stop sound failed (%x)."},
    {-1220, "set volume failed (%x)."},
    {-1230, "set pan failed (%x)."},
    {-1240, "set frequency failed (%x)."},
    {-1250, "set position failed (%x)."},
    {-1260, "set position failed (%x)."},
    {-1270, "directsound object getcaps failed (%x)."},
    {-1280, "getspeaker config failed (%x)."},
    {-1290, "get 3d buffer interface failed (%x)."},
    {-1300, "get property set interface failed (%x)."},
    {-1310, "get property set interface failed (%x)."},
    {-1320, "Sound manager was not opened in 3D mode"},
    {-1330, "get sound notify interface failed (%x)."},
    {-1340, "set notify positions failed (%x)."},
    {-1350, "DirectSound Not initialized."},
    {-1370, "LoadSoundUser user info failed."},
    {-1380, "LoadSoundUser user read failed."},
    {-1390, "No listener exist."},
    {-1400, "Bad system coordinates (%x)."},
    {-1410, "Unsupported DirectSound Version (%x)."},
    {-1420, "Window error (%x)."},
    {-1430, "No DirectSound Installed (%x)."},
    {-1440, "Bad DirectSoundVersion detail (%x)."},
    {-1450, "cannot use percent notification (%x)."},
    {-1460, "cannot create critical section object (%x)."},
    {-1470, "cannot continue the sound (%x)."},
    {-1480, "cannot pause the sound (%x)."},
    {-1490, "cannot get sound buffer format (%x)."},
    {-1500, "cannot get sound buffer caps (%x)."},
    {-1510, "Given instance is now unavailable (%x)."},
};

struct EnumContext {
  CSoundManager* manager;
  std::vector<std::unique_ptr<SoundDeviceInfo>>* devices;
};

// DirectSoundEnumerate calls this for each driver it finds. The strings and the GUID are copied
// into the new record, which therefore does not depend on the callback's arguments once it
// returns. A null guid stays null and later makes DirectSoundCreate pick the default device.
int AddDevice(GUID* guid, const char* description, const char* module, void* context) {
  auto* c = static_cast<EnumContext*>(context);
  auto device = std::make_unique<SoundDeviceInfo>();
  if (guid) device->guid = std::make_unique<GUID>(*guid);
  device->description = description ? description : "";
  device->driver = module ? module : "";
  c->manager->LogDebug("Found device %s, driver %s, lpguid %p", device->description.c_str(),
                       device->driver.c_str(), static_cast<void*>(device->guid.get()));
  c->devices->push_back(std::move(device));
  // A nonzero result asks DirectSound to go on enumerating; 0 would end the list at this device.
  return 1;
}

}  // namespace

// The budget, the master volume and the debug switch are set here and not in Reset, because Open
// calls Reset too and these three must survive it.
CSoundManager::CSoundManager() : m_serial(++g_serial) {
  Reset();
  m_bufferBudget = 0x200000;
  m_masterVolume = 100;
  m_debug = 0;
  SetBigFile(nullptr);
  InstallBigFileIOProc();
}

CSoundManager::~CSoundManager() { Terminate(); }

// Can be const because the record lives in the thread's table and not in the manager. The result
// is the callers' own failure value, so they can write return Fail(...).
int CSoundManager::Fail(int code, int detail) const {
  ErrorRecord& r = ErrorFor(m_serial);
  r.code = code;
  r.detail = detail;
  return 0;
}

void CSoundManager::ClearError() const {
  ErrorRecord& r = ErrorFor(m_serial);
  r.code = 0;
  r.detail = 0;
}

bool CSoundManager::CheckOpen() const {
  ClearError();
  if (m_open) return true;
  Fail(SM_ERR_NOT_OPEN, 0);
  return false;
}

// Unlike CheckOpen it does not clear the error first, so it belongs after a check that does. Reset
// leaves the flags at 2D, which makes this fail until a 3D open.
bool CSoundManager::Check3D() const {
  if (m_openFlags & kSoundOpen3D) return true;
  Fail(SM_ERR_NOT_3D, 0);
  return false;
}

int CSoundManager::GetLastErrorCode() const { return ErrorFor(m_serial).code; }
int CSoundManager::GetLastErrorDetail() const { return ErrorFor(m_serial).detail; }

std::string CSoundManager::GetErrorText() const {
  const ErrorRecord& r = ErrorFor(m_serial);
  return GetErrorCodeText(r.code, r.detail);
}

// Needs no manager, so it can also describe a code saved earlier. A code without a table entry
// gives "Undefined error." For example, -1080 with detail 0x80004005 ends in "Enumarate device
// failed (80004005)."
std::string CSoundManager::GetErrorCodeText(int code, int detail) {
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "SoundManager Error %4d\t", code);
  const char* text = "Undefined error.";
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) text = e.text;
  std::string out = prefix;
  for (const char* p = text; *p; ++p) {
    // Looking at p[1] is within bounds even when a text ends in a percent sign, since p[1] is then
    // the terminator.
    if (p[0] == '%' && p[1] == 'x') {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", unsigned(detail));
      out += hex;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// With the switch off it returns before any formatting, so calls cost little. Text beyond 4095
// characters is cut, and the newline goes out separately so that a cut line still ends.
void CSoundManager::LogDebug(const char* format, ...) {
  if (!m_debug) return;
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  host::OutputDebugText(text);
  host::OutputDebugText("\n");
}

const char* CSoundManager::GetVersionString() {
  LogDebug("%s", m_banner ? m_banner : kSoundLibraryBanner);
  return m_banner ? m_banner : kSoundLibraryBanner;
}

// Life cycle.

int CSoundManager::Initialize(int version, bool checkDirectSound) {
  ClearError();
  // A mismatch only warns; initialization goes on after the box.
  if (version != kSoundLibraryVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "VORNSND.H reports to be at version %d\nand LIBRARY indicates version "
                  "%d.\nCheck out for updated library\nat technical direction offices.",
                  kSoundLibraryVersion, version);
    host::ShowMessageBox("WARNING...", text, host::MB_OK, host::IDOK);
  }
  m_banner = kSoundLibraryBanner;
  if (checkDirectSound) {
    auto record = std::make_unique<DirectSoundVersion>();
    if (!GetDirectSoundVersion(&m_versionText, record.get())) return 0;
    // Stored before the minimum is tested, so GetVersionRecord still tells which version was found
    // when the check below fails. When reading or parsing fails, the earlier record stays.
    m_version = std::move(record);
    if (!CheckDirectSoundVersion(*m_version)) return 0;
  }
  if (!EnumerateDevices()) return 0;
  // Created only when absent: a second Initialize keeps the locks, whose pointers IoLock may
  // already have handed out.
  if (!m_ioLock) m_ioLock = std::make_unique<host::CCriticalSection>();
  if (!m_cueLock) m_cueLock = std::make_unique<host::CCriticalSection>();
  return 1;
}

// The parts are compared as numbers: 4.04 fails with detail 4, 4.05 passes, 3.9 fails with detail
// 0 and 5.0 passes without a look at its second part.
int CSoundManager::CheckDirectSoundVersion(const DirectSoundVersion& version) {
  if (version.number[0] < 4) return Fail(SM_ERR_DS_VERSION, 0);
  if (version.number[0] == 4 && version.number[1] < 5)
    return Fail(SM_ERR_DS_VERSION, version.number[1]);
  return 1;
}

// Runs from the destructor as well, so it may come after an explicit call; the flags guard the
// first and third steps and the other members may already be empty. Closing comes first, so that
// the instances are torn down while both locks still exist.
void CSoundManager::Terminate() {
  if (m_open) Close();
  CollectPlayedOnce();
  if (m_ioProcInstalled) RemoveBigFileIOProc();
  m_versionText.clear();
  m_version.reset();
  m_devices.clear();
  m_ioLock.reset();
  m_cueLock.reset();
}

// Call it only while the device is closed. It nulls the interface pointers without releasing them
// and clears the instance table without DestroyInstance, so on an open manager those references
// would be lost.
void CSoundManager::Reset() {
  m_open = false;
  m_cuePollPeriod = 5;
  m_window = nullptr;
  m_bufferBytes = 0;
  m_directSound = nullptr;
  m_primary = nullptr;
  m_listener = SoundListener();
  m_instances.clear();
  InitListener();
  m_listenerChanged = false;
  m_reverbChanged = false;
  m_reverbSupport = 7;
  m_openFlags = kSoundOpen2D;
  m_coordinateSystem = kCoordinatesNone;
  m_converter = nullptr;
  SetDefaultPlayParams();
  m_streamPartBytes = 8192;
  m_streamPartCount = 32;
  m_reverseStereo = 0;
  m_softwareMixing = false;
  m_lastInstance = -1;
}

// Devices.

int CSoundManager::EnumerateDevices() {
  ClearError();
  // Frees the old records, so pointers obtained from GetDevice earlier are no longer valid.
  m_devices.clear();
  EnumContext context{this, &m_devices};
  IDirectSound* const open = m_directSound;  // the open device's object, if any, stays
  HRESULT hr = DirectSoundEnumerate(&AddDevice, &context);
  if (hr != DS_OK) return Fail(SM_ERR_ENUMERATE, hr);
  // The index moves on only past a device that is kept, because erase shifts the next one into the
  // current place.
  for (size_t i = 0; i < m_devices.size();) {
    SoundDeviceInfo& device = *m_devices[i];
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(device.guid.get(), &ds, nullptr) != DS_OK) {
      LogDebug("Skipping device %d : %s. Can't initializing it...", int(i),
               device.description.c_str());
      m_devices.erase(m_devices.begin() + long(i));
      continue;
    }
    // GetDeviceCaps and GetSpeakerConfig query m_directSound, so the trial object stands in for it
    // during these two calls. The previous pointer must be back before the trial object is
    // released.
    m_directSound = ds;
    GetDeviceCaps(&device);
    GetSpeakerConfig(&device.speakers);
    m_directSound = open;
    ds->Release();
    ++i;
  }
  // A device that refuses its capabilities or speaker setup stays in the list, and the error it
  // left must not show after a successful enumeration.
  ClearError();
  return 1;
}

SoundDeviceInfo* CSoundManager::GetDevice(int index) {
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return m_devices[size_t(index)].get();
}

int CSoundManager::GetDeviceCaps(SoundDeviceInfo* device) {
  ClearError();
  if (!device || device->tag != kSoundDeviceInfoTag) return Fail(SM_ERR_ARGUMENT, 0);
  if (!m_directSound) return Fail(SM_ERR_NO_DIRECTSOUND, 0);
  if (!device->caps) device->caps = std::make_unique<DSCAPS>();
  // DirectSound requires the size to be filled in before GetCaps and rejects a structure without
  // it.
  device->caps->dwSize = kDSCapsSize;
  HRESULT hr = m_directSound->GetCaps(device->caps.get());
  if (hr != DS_OK) {
    // Dropping the block makes null mean that the capabilities are unknown; Open tests for that.
    device->caps.reset();
    return Fail(SM_ERR_CAPS, hr);
  }
  return 1;
}

int CSoundManager::GetSpeakerConfig(uint32_t* config) {
  ClearError();
  if (!m_directSound) return Fail(SM_ERR_NO_DIRECTSOUND, 0);
  if (!config) return Fail(SM_ERR_ARGUMENT, 1);
  HRESULT hr = m_directSound->GetSpeakerConfig(config);
  return hr == DS_OK ? 1 : Fail(SM_ERR_SPEAKERS, hr);
}

int CSoundManager::SetSpeakerConfig(uint32_t config) {
  ClearError();
  if (!m_directSound) return Fail(SM_ERR_NO_DIRECTSOUND, 0);
  HRESULT hr = m_directSound->SetSpeakerConfig(config);
  return hr == DS_OK ? 1 : Fail(SM_ERR_SPEAKERS, hr);
}

// Opening and closing.

int CSoundManager::Open(HWND window, SoundDeviceInfo* device, uint32_t flags) {
  ClearError();
  if (m_open) return Fail(SM_ERR_ALREADY_OPEN, 0);
  if (!device || device->tag != kSoundDeviceInfoTag || !soundlib::OneMode(flags))
    return Fail(SM_ERR_ARGUMENT, 0);
  // Puts settings such as the poll period, stream part sizes, default play parameters and
  // coordinate system back to their defaults, so callers must set them after opening. It comes
  // after the checks, so a refused call changes nothing.
  Reset();
  LogDebug("Selected device = %s", device->description.c_str());
  HRESULT hr = DirectSoundCreate(device->guid.get(), &m_directSound, nullptr);
  if (hr != DS_OK) {
    m_directSound = nullptr;
    return Fail(SM_ERR_CREATE_DS, hr);
  }
  m_window = window;
  // Set before the device is fully ready, because the setup methods called below start with
  // CheckOpen and would otherwise refuse to run.
  m_open = true;
  m_openFlags = flags;
  // Undoes a partial open in reverse order of creation. It leaves the error record alone, so the
  // code stored by the step that failed reaches the caller.
  auto fail = [&]() {
    if (m_listener.listener) m_listener.listener->Release();
    m_listener.listener = nullptr;
    if (m_primary) m_primary->Release();
    m_primary = nullptr;
    m_directSound->Release();
    m_directSound = nullptr;
    m_open = false;
    m_window = nullptr;
    return 0;
  };
  // The cooperative level has to come before SetPrimaryFormat, since DirectSound does not let an
  // application at the normal level change the primary format.
  if (!SetPriorityLevel(window, DSSCL_EXCLUSIVE) || !CreatePrimaryBuffer(flags)) return fail();
  if (flags & kSoundOpen3D) {
    if (!m_listener.listener) {
      void* listener = nullptr;
      if (m_primary->QueryInterface(IID_IDirectSound3DListener, &listener) != DS_OK) return fail();
      m_listener.listener = static_cast<IDirectSound3DListener*>(listener);
    }
    CommitListener();
  } else {
    m_listener.listener = nullptr;
  }
  if (!SetPrimaryFormat(22050, 16, 2)) return fail();
  const DSCAPS* caps = device->caps.get();
  // A device with 16 hardware mixing buffers in all but none for streaming counts as software
  // mixing. One with none at all, or with unknown capabilities, does so only when the caller
  // passes the flag.
  m_softwareMixing =
      (caps && caps->dwMaxHwMixingAllBuffers > 0 && caps->dwMaxHwMixingStreamingBuffers == 0) ||
      (flags & kSoundOpenSoftwareMixing) != 0;
  ClearError();
  return 1;
}

// With SM_ERR_ARGUMENT the detail tells which argument was refused: 1 for the window, 2 for the
// level.
int CSoundManager::SetPriorityLevel(HWND window, int level) {
  if (!CheckOpen()) return 0;
  if (!window) return Fail(SM_ERR_ARGUMENT, 1);
  if (level < 1 || level > 4) return Fail(SM_ERR_ARGUMENT, 2);
  if (!m_directSound) return Fail(SM_ERR_NO_DIRECTSOUND, 0);
  HRESULT hr = m_directSound->SetCooperativeLevel(window, DWORD(level));
  return hr == DS_OK ? 1 : Fail(SM_ERR_PRIORITY, hr);
}

// An existing primary buffer is kept and only started again, so a second call with other flags
// does not change its 3D capability.
int CSoundManager::CreatePrimaryBuffer(uint32_t flags) {
  if (!CheckOpen()) return 0;
  if (!soundlib::OneMode(flags)) return Fail(SM_ERR_ARGUMENT, 1);
  if (!m_directSound) return Fail(SM_ERR_NO_DIRECTSOUND, 0);
  if (!m_primary) {
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | ((flags & kSoundOpen3D) ? DSBCAPS_CTRL3D : 0);
    HRESULT hr = m_directSound->CreateSoundBuffer(&desc, &m_primary, nullptr);
    if (hr != DS_OK) {
      m_primary = nullptr;
      return Fail(SM_ERR_CREATE_PRIMARY, hr);
    }
  }
  // A primary buffer that plays continuously keeps the mixer running between sounds, which avoids
  // restarting it for each one.
  m_primary->Play(0, 0, DSBPLAY_LOOPING);
  return 1;
}

int CSoundManager::SetPrimaryFormat(int samplesPerSec, int bits, int channels) {
  if (!CheckOpen()) return 0;
  if (!m_primary) return Fail(SM_ERR_NO_PRIMARY, 0);
  WAVEFORMATEX format;
  format.wFormatTag = host::WAVE_FORMAT_PCM;
  format.nChannels = uint16_t(channels);
  format.nSamplesPerSec = uint32_t(samplesPerSec);
  format.wBitsPerSample = uint16_t(bits);
  // The two derived fields must agree with the others. For the 22050, 16, 2 that Open passes, a
  // frame is 2 * (16 / 8) = 4 bytes and a second 22050 * 4 = 88200 bytes.
  format.nBlockAlign = uint16_t(channels * (bits / 8));
  format.nAvgBytesPerSec = uint32_t(samplesPerSec) * format.nBlockAlign;
  HRESULT hr = m_primary->SetFormat(&format);
  return hr == DS_OK ? 1 : Fail(SM_ERR_PRIMARY_FORMAT, hr);
}

int CSoundManager::Close() {
  ClearError();
  if (!m_open) return Fail(SM_ERR_NOT_OPEN_CLOSE, 0);
  CollectPlayedOnce();
  for (auto& sound : m_playingOnce) UnloadSound(sound.get());
  m_playingOnce.clear();
  {
    std::lock_guard<std::mutex> lock(m_playedOnceLock);
    // The queue holds raw pointers and owns nothing. It is emptied with the owning list, so a
    // later CollectPlayedOnce cannot meet a sound that is gone.
    m_playedOnce.clear();
  }
  // The stream records outlive this call, so each is cut off from its ring before the loop below
  // destroys the ring; otherwise a later stream call would follow a dangling pointer.
  for (SoundStream* stream : m_streams) {
    stream->ring = nullptr;
    stream->ringGone = true;
  }
  m_streams.clear();
  for (auto& instance : m_instances)
    if (instance) DestroyInstance(instance.get());
  m_instances.clear();
  if (m_listener.listener) m_listener.listener->Release();
  m_listener.listener = nullptr;
  if (m_primary) m_primary->Release();
  m_primary = nullptr;
  if (m_directSound) m_directSound->Release();
  m_directSound = nullptr;
  m_open = false;
  m_window = nullptr;
  return 1;
}

// Versions.

int CSoundManager::GetDirectSoundVersion(std::string* text, DirectSoundVersion* version) {
  ClearError();
  std::string found = DirectSoundFileVersion();
  if (found.empty()) return Fail(SM_ERR_NO_DS_INSTALLED, 0);
  // Assigned before parsing, so the caller gets the raw text even when ParseVersion then fails.
  if (text) *text = found;
  return ParseVersion(found.c_str(), version);
}

// Null arguments are reported as SM_ERR_ALLOC. Otherwise the result is zeroed first, so parts
// absent from the text read as 0.
int CSoundManager::ParseVersion(const char* text, DirectSoundVersion* version) {
  ClearError();
  if (!text || !version) return Fail(SM_ERR_ALLOC, 0);
  *version = DirectSoundVersion();
  // strtok_r writes terminators into the string it splits, so it works on a copy.
  std::string copy(text);
  int pieces = 0;
  char* save = nullptr;
  for (char* piece = strtok_r(copy.data(), ".", &save); piece;
       piece = strtok_r(nullptr, ".", &save)) {
    // Base 10 matters for leading zeros: "4.08.01.0810" gives 4, 8, 1 and 810, while automatic
    // base detection would take 08 as octal and yield 0. Parts after the fourth are counted but
    // not stored.
    if (pieces < 4) version->number[pieces] = int32_t(std::strtol(piece, nullptr, 10));
    ++pieces;
  }
  if (pieces < 2) return Fail(SM_ERR_VERSION_DETAIL, pieces);
  return 1;
}

// Accessors.

SoundInstance* CSoundManager::GetInstance(int index) const {
  // Null can mean an index out of range or a slot that is empty at present; neither sets an error.
  if (index < 0 || index >= GetInstanceCount()) return nullptr;
  return m_instances[size_t(index)].get();
}

void CSoundManager::GetStreamBufferSize(int* parts, int* bytes) const {
  if (parts) *parts = m_streamPartCount;
  if (bytes) *bytes = m_streamPartBytes;
}

void CSoundManager::GetPlayParams(int* pan, int* volume, int* frequency, int* position) const {
  if (pan) *pan = m_defaultPan;
  if (volume) *volume = m_defaultVolume;
  if (frequency) *frequency = m_defaultFrequency;
  if (position) *position = m_defaultPosition;
}
