// Sound system start-up: the library object, its opening for the engine, the mixer volumes, and
// the link the core opens it through.
#include "sound/SoundSystem.h"

#include <cmath>
#include <new>
#include <string>

#include "core/Engine.h"
#include "core/SoundLink.h"
#include "host/Audio.h"
#include "host/Clock.h"
#include "host/Winmm.h"
#include "platform/DebugLog.h"
#include "sound/Adpcm.h"
#include "sound/SoundManagerEx.h"
#include "sound/library/SoundManager.h"

namespace Vorngen {

namespace {

constexpr uint32_t kOpenFlags = 0x4000C1;          // 3D, timer cues, no muting at the maximum
constexpr uint32_t kSoftwareOpenFlags = 0x6000C1;  // and software mixing
constexpr uint32_t kOpenSettleMs = 50;

MixerVolumes g_mixerVolumes;

uint32_t OpenFlags() {
  std::string mixing;
  IEngine* core = PeekEngine();
  if (core && core->GetOption("Mixing", mixing) && (mixing == "s" || mixing == "S"))
    return kSoftwareOpenFlags;
  return kOpenFlags;
}

bool Fail(const char* format) {
  LogMessage(format, SoundLibrary().GetErrorText().c_str());
  return false;
}

bool OpenLibrary(HWND window) {
  const int code = AdpcmInit(kAdpcmLibraryVersion);
  if (code != 0) {
    std::string text;
    AdpcmGetErrorText(code, &text);
    LogMessage("Erreur donné par AdpcmInit : %s\n", text.c_str());
    return false;
  }
  // Initialize probes each device with a DirectSound object of its own, released at once: held
  // from here, the host device stays open from that probe to the open instead of twice.
  struct DeviceHold {
    host::CHostAudio* device = host::AcquireAudio();
    ~DeviceHold() { device->Release(); }
  } hold;
  CSoundManager& library = SoundLibrary();
  if (!library.Initialize(kSoundLibraryVersion, false))
    return Fail("Erreur donné par CSoundManager::Initialize : %s\n");
  SoundDeviceInfo* device = library.GetDevice(0);
  if (!device) return Fail("Erreur donné par CSoundManager::GetDevice(0) : %s\n");
  if (!library.Open(window, device, OpenFlags()))
    return Fail("Erreur donné par CSoundManager::Open :%s\n");
  library.InitListener();
  library.SetListenerOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  library.SetListenerPosition(0.0f, 0.0f, 0.0f);
  host::Sleep(kOpenSettleMs);
  return true;
}

class CSoundLink : public ISoundLink {
 public:
  bool OpenSoundSystem(HWND window) override { return Vorngen::OpenSoundSystem(window); }
  CSoundManagerEx* NewSoundManager() override { return new (std::nothrow) CSoundManagerEx(); }
};

}  // namespace

CSoundManager& SoundLibrary() {
  // The timer thread is made first so that it outlives the library, which still closes on it
  // when a program ends with the device open.
  static CSoundManager& library = []() -> CSoundManager& {
    host::SyncTimers();
    static CSoundManager object;
    return object;
  }();
  return library;
}

bool OpenSoundSystem(HWND window) {
  SaveMixerVolumes(g_mixerVolumes);
  SetWaveOutVolume(0.0f);
  const bool opened = OpenLibrary(window);
  RestoreMixerVolumes(g_mixerVolumes);
  return opened;
}

void CloseSoundSystem() {
  if (!SoundLibrary().Close())
    LogMessage("Erreur donné par CSoundManager::Close() : %s\n",
               SoundLibrary().GetErrorText().c_str());
}

void TerminateSoundSystem() {
  RestoreMixerVolumes(g_mixerVolumes);
  SoundLibrary().Terminate();
}

bool SetMixerLineVolume(MixerLine line, float volume) {
  if (line != MixerLine::WaveOut) return false;
  const float level = volume >= 0.0f ? std::fmin(volume, 1.0f) : 0.0f;  // not a number: 0
  const uint32_t value = static_cast<uint32_t>(level * 255.0f);
  const uint32_t channel = value | value << 8;
  return host::waveOutSetVolume(nullptr, channel | channel << 16) == host::MMSYSERR_NOERROR;
}

bool GetMixerLineVolume(MixerLine line, float& volume) {
  uint32_t word = 0;
  if (line != MixerLine::WaveOut ||
      host::waveOutGetVolume(nullptr, &word) != host::MMSYSERR_NOERROR)
    return false;
  volume = static_cast<float>((word & 0xFFFF) >> 8) * (1.0f / 255.0f);
  return true;
}

bool SaveMixerVolumes(MixerVolumes& volumes) {
  return GetWaveOutVolume(volumes.waveOut) && GetCdVolume(volumes.cdAudio) &&
         GetLineVolume(volumes.lineIn);
}

bool RestoreMixerVolumes(const MixerVolumes& volumes) {
  return SetWaveOutVolume(volumes.waveOut) && SetCdVolume(volumes.cdAudio) &&
         SetLineVolume(volumes.lineIn);
}

void InstallSoundLink() {
  static CSoundLink link;
  SetSoundLink(&link);
}

}  // namespace Vorngen
