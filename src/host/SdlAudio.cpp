// SDL2 audio backend: a device at its own rate whose callback pulls mixed frames.
#include <SDL.h>

#include <string>

#include "host/Audio.h"
#include "host/DebugOutput.h"

namespace host {
namespace {

class CSdlAudio : public CHostAudio {
 public:
  ~CSdlAudio() override { Stop(); }
  const char* Name() const override { return "sdl"; }

 protected:
  bool Start() override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Report("SDL audio", SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = kDefaultRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &CSdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
      Report("SDL_OpenAudioDevice", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    m_mixer.SetRate(have.freq);
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  void Stop() override {
    if (m_device == 0) return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void Callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<CSdlAudio*>(user);
    self->m_mixer.Render(reinterpret_cast<int16_t*>(stream), bytes / 4, true);
  }

  static void Report(const char* what, const char* error) {
    std::string text = std::string("Audio: ") + what + " failed: " + (error ? error : "") + "\n";
    OutputDebugText(text.c_str());
  }

  SDL_AudioDeviceID m_device = 0;
};

}  // namespace

std::unique_ptr<CHostAudio> CreateSdlAudio() { return std::make_unique<CSdlAudio>(); }

}  // namespace host
