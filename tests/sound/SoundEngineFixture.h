// Sound engine tests: the test core (its file manager serves loose game files, its script
// manager runs a recording SoundNotify handler), the sound system opened on the stepped device
// under the fake clock, and sound files built by the authoring writers.
#pragma once

#include <gtest/gtest.h>
#include <lua.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/LooseGameFiles.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "core/CoreFakes.h"
#include "host/MemoryDisplay.h"
#include "host/Winmm.h"
#include "sound/Sound.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundSystem.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/SteppedAudio.h"

namespace soundtest {

using namespace Vorngen;

// A mono 16-bit WAV of `frames` frames of a loud tone.
inline std::string ToneWav(uint32_t frames, uint32_t rate = 22050, uint16_t channels = 1) {
  authoring::WavFixture wav;
  wav.samplesPerSec = rate;
  wav.channels = channels;
  wav.pcm = authoring::SineS16(rate, channels, frames, 440, 0.5);
  return authoring::BuildWav(wav);
}

class SoundEngineTest : public coretest::CoreTest {
 protected:
  SoundEngineTest() : files(core->GetFileManager(), (dir.Path() / "root").string()) {}

  void SetUp() override {
    testsupport::LogCapture log;
    ASSERT_TRUE(OpenSoundSystem(&window)) << log.Text();
    for (uint32_t c = 0; c < kSoundCategoryCount; ++c) SetCategoryVolume(c, 1.0f);
    sounds = std::make_unique<CSoundManagerEx>();
  }
  void TearDown() override {
    sounds.reset();
    if (SoundLibrary().IsOpen()) SoundLibrary().Close();
  }

  // Mixes ms of sound, moving the clock and running the cue timers due.
  void Mix(int ms) {
    audio.Step(ms * host::CHostAudio::kDefaultRate / 1000);
    clock.Advance(static_cast<uint32_t>(ms));
    host::SyncTimers();
  }
  // Mixes ms and updates the manager at the engine time that follows.
  void MixAndUpdate(int ms) {
    Mix(ms);
    now += ms;
    sounds->Update(now);
  }

  // A script "SND" whose SoundNotify records "name looped ended category" into `notes`; its
  // handle becomes the manager's.
  int RecordNotifications(const std::string& extra = "") {
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &Record, 1);
    lua_setglobal(L, "RECORD");
    core->scriptFiles.files["Scp\\SND.scp"] =
        "SND = {}\n"
        "function SND.SoundNotify(name, looped, ended, category)\n"
        "  RECORD(name .. ' ' .. looped .. ' ' .. ended .. ' ' .. category)\n" +
        extra + "end\n";
    const int handle = CScriptManager::NewScriptHandle();
    EXPECT_TRUE(core->GetScriptManager().CreateScript(nullptr, handle, "Scp\\SND.scp"));
    sounds->SetScriptHandle(handle);
    return handle;
  }
  // A global script function that runs `call` with its first argument.
  void RegisterCall(const char* name, std::function<void(const char*)> call) {
    calls.push_back(std::move(call));
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushlightuserdata(L, &calls.back());
    lua_pushcclosure(L, &Call, 1);
    lua_setglobal(L, name);
  }

  // The volume the library's buffer of a playing sample holds, in DirectSound units.
  long BufferVolume(const char* name) {
    CSound* sound = sounds->GetNameSnd(name);
    SoundInstance* instance =
        sound ? SoundLibrary().GetInstance(sound->GetInstanceIndex()) : nullptr;
    LONG volume = 1;
    if (instance && instance->buffer) instance->buffer->GetVolume(&volume);
    return volume;
  }

  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio;
  host::CMemoryDisplay window;
  authoring::CLooseGameFiles files;
  std::unique_ptr<CSoundManagerEx> sounds;
  std::vector<std::string> notes;
  std::deque<std::function<void(const char*)>> calls;
  int now = 1000;

 private:
  static int Record(lua_State* L) {
    auto* self = static_cast<SoundEngineTest*>(lua_touserdata(L, lua_upvalueindex(1)));
    self->notes.push_back(lua_tostring(L, 1));
    return 0;
  }
  static int Call(lua_State* L) {
    auto* call =
        static_cast<std::function<void(const char*)>*>(lua_touserdata(L, lua_upvalueindex(1)));
    (*call)(lua_tostring(L, 1));
    return 0;
  }
};

}  // namespace soundtest
