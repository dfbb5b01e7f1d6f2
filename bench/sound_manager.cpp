// Sound manager: one per-frame Update of a manager holding 100 playing sounds, beside the bare
// library queries it makes (whether each sound's instance still plays).
// bench-libs: sound engine authoring
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "authoring/LooseGameFiles.h"
#include "authoring/WavWriter.h"
#include "engine/Core.h"
#include "host/Audio.h"
#include "host/MemoryDisplay.h"
#include "sound/Sound.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundSystem.h"

using namespace Vorngen;

namespace {

// Both benchmarks work on one scene that the first call to Shared builds and later calls reuse, so
// its set-up stays outside the timed loops. One benchmark drives the manager with an advancing
// clock. The other takes each sound's instance index from that manager by name, then asks the
// library about those indices directly.
constexpr int kSounds = 100;

// Members are destroyed in reverse order, so the manager goes before the window and the folder.
struct Scene {
  soundtest::TempFolder folder;
  host::CMemoryDisplay window;
  std::unique_ptr<CSoundManagerEx> sounds;
  std::string names[kSounds];
};

Scene& Shared() {
  static std::unique_ptr<Scene> scene = [] {
    auto s = std::make_unique<Scene>();
    host::SetAudio(std::make_unique<host::CSteppedAudio>());
    // The core has to be installed before the next statement, which takes the file manager from
    // it.
    CCore::SetInstance(new CCore(s->folder.Path().string()));
    authoring::CLooseGameFiles files(CCore::GetInstance()->GetFileManager(),
                                     (s->folder.Path() / "root").string());
    authoring::WavFixture wav;
    wav.pcm = authoring::SineS16(22050, 1, 2205, 440, 0.5);
    files.Add("snd\\loop.wav", authoring::BuildWav(wav));
    if (!OpenSoundSystem(&s->window)) std::abort();
    s->sounds = std::make_unique<CSoundManagerEx>();
    for (int i = 0; i < kSounds; ++i) {
      s->names[i] = "loop" + std::to_string(i);
      s->sounds->CreateSound(s->names[i].c_str(), "snd\\loop.wav", kSoundSfx, false, true);
      // A sound that fails to start aborts the run, since both benchmarks count on all 100 having
      // been started.
      if (!s->sounds->PlaySound(s->names[i].c_str(), -1, 1)) std::abort();
    }
    return s;
  }();
  return *scene;
}

void BM_ManagerUpdate100Sounds(benchmark::State& state) {
  Scene& scene = Shared();
  int now = 0;
  // The first Update receives 16, the second 32, and so on.
  for (auto _ : state) scene.sounds->Update(now += 16);
  state.SetItemsProcessed(state.iterations() * kSounds);
}

void BM_BareIsIndexPlaying100(benchmark::State& state) {
  Scene& scene = Shared();
  CSoundManager& library = SoundLibrary();
  int indices[kSounds];
  // Indices are looked up before timing, which keeps the name searches out of the measured loop.
  for (int i = 0; i < kSounds; ++i)
    indices[i] = scene.sounds->GetNameSnd(scene.names[i].c_str())->GetInstanceIndex();
  for (auto _ : state)
    for (int index : indices) benchmark::DoNotOptimize(library.IsIndexPlaying(index));
  // One iteration counts as 100 items, so the rate is per sound and compares directly with the
  // manager's.
  state.SetItemsProcessed(state.iterations() * kSounds);
}

}  // namespace

BENCHMARK(BM_ManagerUpdate100Sounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIsIndexPlaying100)->Unit(benchmark::kMicrosecond);
