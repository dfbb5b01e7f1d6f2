// SDL2 audio backend: a device at its own rate whose callback pulls mixed frames.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/Audio.h"
#include "host/DebugOutput.h"

namespace host {
namespace {

// ALSA prints its own errors on stderr (a machine without a sound card gives a dozen lines
// before SDL moves on); they go to the debugger channel instead.
void OnAlsaError(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const std::string message = std::string("ALSA: ") + (file ? file : "") + ":" +
                              std::to_string(line) + ":(" + (function ? function : "") + ") " +
                              text + (error ? std::string(": ") + std::strerror(-error) : "") +
                              "\n";
  OutputDebugText(message.c_str());
}

// SDL opens the same library when it tries ALSA, so the handler set here is the one its calls
// meet; the library stays loaded for it.
void QuietAlsa() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&OnAlsaError);
}

class CSdlAudio : public CHostAudio {
 public:
  ~CSdlAudio() override { Stop(); }
  const char* Name() const override { return "sdl"; }

 protected:
  bool Start() override {
    QuietAlsa();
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
