// The movie player: opens an HNM movie, reads its frames ahead on a reader thread, decodes each
// frame's picture ("IX", "JP", "XV") and APC sound block, and paces the frames by the sound
// device (each finished waveOut buffer) or, for silent movies, by a multimedia timer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Sync.h"
#include "host/Winmm.h"
#include "image/FrameKernels.h"
#include "sound/Adpcm.h"
#include "video/HnmFile.h"
#include "video/MovieFrameDecoder.h"

class CSoundManager;
struct SoundStream;

namespace host {
class CHostDisplay;
}

namespace Vorngen {

class CBigFile;
class CXvidDecoder;
class DirectDrawManager;
struct CDDSURFACE;

// Result codes of the operations; the last one is kept as the player's error.
enum MoviePlayerResult : int {
  kMovieOk = 0,
  kMovieNoMemory = 1,
  kMovieCannotOpen = 2,    // open while running or open; the source does not open
  kMovieNotRunning = 3,    // not running or no file; a frame that cannot be read
  kMovieNoPicture = 4,     // a frame without "IX", "JP" or "XV"
  kMovieBadVersion = 5,    // Configure with a version other than kMoviePlayerVersion
  kMovieSoundLibrary = 6,  // sound-library device or stream failure
  kMovieDirectDraw = 7,
  kMovieWindow = 8,
  kMovieBadFrame = 9,      // a frame word of size below 4
  kMovieUnsupported = 10,  // output depth, display size, mode or source kind
  kMovieThread = 11,
  kMovieCodec = 12,    // APC header refused, a sound block that fails
  kMovieWaveOut = 13,  // waveOut device or buffer
};

constexpr int kMoviePlayerVersion = 20300;

// Whether DirectX is above level 4 (the DirectX information library's answer).
bool MoviePlayerHasDirectX();

// What the last delivered picture holds: 24-bit rows ("JP") or pixels of the output depth.
enum class MoviePicture : uint8_t { kNone, kRows24, kOutputDepth };

class MoviePlayer {
 public:
  static constexpr int kSoundBuffers = 32;
  enum Source { kSourceFile = 0, kSourceBigFile = 1, kSourceMemory = 2 };
  enum Mode { kModeSurface = 0, kModeWindow = 1, kModeBuffer = 2 };

  // Called after each presented frame with the user value (on the clock thread).
  using FrameCallback = void (*)(void* user);
  // Called for every chunk of a presented frame whose tag is not "IX", "AA" or "BB".
  using ChunkCallback = void (*)(const char tag[2], const uint8_t* payload, size_t length,
                                 void* user);
  // Called for a frame with an "AL" chunk: phase 0 gives the overlay picture to fill (movie size,
  // output depth), which the chunk's runs then draw over the decoded picture; phase 1 comes after
  // the delivery with the target.
  using OverlayCallback = void (*)(int phase, void* picture, int pitchPixels, void* user);
  // Called with each decoded sound block, in play order (on the clock thread).
  using SoundCallback = void (*)(const uint8_t* pcm, size_t bytes, void* user);

  MoviePlayer();
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  enum ConfigureFlags : uint8_t { kOwnSoundManager = 1, kOwnDirectDrawManager = 2 };

  void Reset();
  // Version other than kMoviePlayerVersion: 5, nothing changed; otherwise a Reset. With a sound
  // manager (given, or made with kOwnSoundManager) movie sound goes through one of its streams,
  // whose refills present the frames; otherwise through waveOut.
  // With a DirectDrawManager (given, or made with kOwnDirectDrawManager) OpenAndPlay shows the
  // movie through it (mode 0).
  int Configure(int version, uint8_t flags, CSoundManager* sound = nullptr,
                DirectDrawManager* manager = nullptr);

  // Opens a file (kSourceFile) or size bytes at data (kSourceMemory, SetSource first) and reads
  // the header; depth 15, 16 or 32 sets the output format (0: none, then "IX" cannot play).
  int Open(const char* path, int depth);
  int OpenMemory(const uint8_t* data, size_t size, int depth);
  // Mode kModeBuffer: pictures are copied into target (width x height pixels of the output
  // depth, or 24-bit rows for "JP"). With a spare target (SetSpareTarget) the two buffers are
  // handed over under a lock after each delivery: see LockPicture.
  // Mode kModeSurface: target is a DirectDraw surface (IDirectDrawSurface4), whose format sets
  // the output depth; each picture is copied into it at the blit position.
  // Mode kModeWindow: target and window are the host display; pictures go to the player's own
  // picture of the display size, which the display thread (OpenAndPlay) posts to the display's
  // next pump.
  int Start(void* target, int mode, void* window, int slots);
  // Opens at 16 bits and plays in the host display's window (opened at the display size when it
  // is not open) with a display thread; frameLimit 0 plays every frame.
  int OpenAndPlay(const char* path, host::CHostDisplay* window, int frameLimit);
  void Stop() { Close(); }
  void Close();
  void Pause();
  void Resume();
  bool SetVolume(int volume);
  // False for a rate that is not a positive number.
  bool SetRate(float framesPerSecond);
  host::CEvent* CreateFrameEvent();
  bool IsRunning() const { return m_running.load(); }
  int SetOutputDepth(int depth);
  bool SetDisplaySize(int size);
  bool SetFrameLimit(int frames);
  bool SelectSoundTrack(uint8_t track);
  bool SetUseDirectX(uint8_t flag);
  bool GetSoundFormat(bool& stereo, int& rate) const;
  void SetOverlayCallback(OverlayCallback callback, void* user);
  bool SetFrameCallback(FrameCallback callback, void* user);
  bool SetChunkCallback(ChunkCallback callback, void* user);
  bool SetSoundCallback(SoundCallback callback, void* user);
  bool SetLoop(uint8_t on);
  // kSourceBigFile reads the movie from an entry of the archive (Open's path is its name).
  bool SetSource(int kind, CBigFile* bigFile = nullptr);
  bool SetSpareTarget(void* spare);
  void SetBlitPosition(int x, int y) {
    m_blitX = x;
    m_blitY = y;
  }
  int GetBufferedFrames() const;

  // The picture delivered last and whether it is new since the previous lock; the player does
  // not write it until UnlockPicture. Null before the first delivery.
  void* LockPicture(MoviePicture& kind, bool& fresh, int* frame = nullptr);
  void UnlockPicture();

  int GetWidth() const { return m_header.width; }
  int GetHeight() const { return m_header.height; }
  int GetFrameCount() const { return m_frameCount; }
  float GetRate() const { return m_rate; }
  int GetCurrentFrame() const { return m_currentFrame.load(); }
  int GetLastError() const { return m_error.load(); }
  int GetSampleRate() const { return m_sampleRate; }
  bool IsStereo() const { return m_stereo; }
  bool IsOpen() const { return m_open; }
  bool HasSound() const { return m_soundOn; }
  bool SoundThroughLibrary() const { return m_stream != nullptr; }
  int BytesPerPixel() const { return m_bytesPerPixel; }
  int GreenBits() const { return m_greenBits; }
  // The frame period of a silent movie (ms) and the PCM bytes a frame's block decodes to.
  uint32_t TimerPeriod() const { return m_timerPeriod; }
  size_t BlockBytes() const { return m_blockBytes; }
  int64_t PcmTotal() const { return m_pcmTotal; }

  // Presents the current frame with a sound target of `length` bytes (may be null and 0): the
  // picture decoded and delivered, the sound block decoded. Runs on the clock thread.
  int PresentFrame(uint8_t* sound, size_t length);

  // Without threads or a clock (tools, fuzzers, benchmarks): StartInline reads the first frame
  // and the sound header; each PresentInline reads what the current frame needs and presents it
  // (frame 0 wants the 32 lead blocks: 32 x BlockBytes). kMovieNotRunning past the last frame.
  int StartInline(void* target, int slots);
  int PresentInline(uint8_t* sound, size_t length);

 private:
  struct FrameRecord {
    std::vector<uint8_t> bytes;  // the chunk area
    int index = 0;
  };
  struct WaveBuffer {
    host::WAVEHDR header;
    std::vector<uint8_t> data;
  };

  int OpenSource(const char* path, const uint8_t* data, size_t size, int depth);
  int ReadHeader(int depth);
  bool SourceRead(void* buffer, size_t n);
  bool SourceSeek(uint64_t position);
  void SourceClose();
  int Fail(int code);  // keeps the code and stops the player, waking every waiter
  void WakeAll();

  // Threads and clocks.
  void ReaderThread();
  int ReadNextFrame();
  void AudioThread();
  void DisplayThread();
  void PresentManagerSurface();
  void DeliverToSurface();
  static void WaveOutDone(host::HWAVEOUT device, uint32_t message, void* instance,
                          host::WAVEHDR* header);
  static void TimerTick(uint32_t id, void* user);
  int OpenLibraryStream();
  static int StreamInfo(const char* name, uint32_t* dataBytes, uint32_t* samplesPerSec,
                        uint32_t* bitsPerSample, uint32_t* channels, void* user);
  static int StreamRead(void* destination, uint32_t bytes, void* user);
  static int32_t StreamSeek(int32_t offset, int origin, void* user);
  static int StreamClose(void* user);
  bool StartTimer(uint32_t periodMs);
  void StopTimer();
  int StartSound();
  int ReadSoundHeader();
  void FrameDone();
  bool OnOwnThread() const;

  // Presentation parts.
  const FrameRecord* WaitForFrame(int index);
  int DecodePicture(const FrameRecord& frame, MoviePicture& kind);
  void Deliver(MoviePicture kind, const HnmChunk* overlay);
  // With two targets handed over in turn, pictures of the output depth are decoded straight
  // into the target, the "IX" reference being the picture delivered last: no copy.
  // An overlay is drawn on the target only: the reference stays the decoded picture.
  bool DecodesIntoTarget() const { return m_spare && !m_displaySize && !m_overlayCallback; }
  int DecodeSound(const FrameRecord& frame, int n, uint8_t* sound, size_t length);
  void DrawOverlay(const HnmChunk& runs, void* picture, int pitchPixels);
  void BuildOverlayTables();
  void ReleaseFrame(int index);

  // Header and output format.
  HnmHeader m_header;
  int m_frameCount = 0;
  float m_rate = kHnmDefaultFrameRate;
  uint8_t m_selectedInstance = 0;
  int m_bytesPerPixel = 2;
  int m_greenBits = 5;
  int m_depth = 0;

  // Picture buffers: A and B of the "IX" decoder, the fixed-size buffer, the targets.
  std::vector<uint8_t> m_bufferA, m_bufferB, m_fixed;
  std::vector<uint8_t>* m_current = &m_bufferB;
  int m_displaySize = 0;
  int m_displayWidth = 0, m_displayHeight = 0;
  int m_mode = kModeBuffer;
  void* m_target = nullptr;
  void* m_spare = nullptr;
  std::mutex m_pictureLock;  // guards the target/spare exchange
  void* m_delivered = nullptr;
  MoviePicture m_deliveredKind = MoviePicture::kNone;
  int m_deliveredFrame = -1;
  bool m_fresh = false;
  uint8_t m_useDirectX = 255;

  // Decoders, one set per player.
  MovieFrameDecoder m_ix;
  std::unique_ptr<CXvidDecoder> m_xvid;
  std::unique_ptr<OverlayTables> m_overlayTables;  // this player's, for 15 and 16 bits
  std::vector<uint8_t> m_overlay;                  // the overlay picture the callback fills

  // Sound.
  bool m_soundOn = false;
  AdpcmDecoderState m_adpcm;
  std::vector<uint8_t> m_firstSoundChunk;  // the first frame's chunk: the decoder reads it
  size_t m_apcBlock = 0;                   // APC bytes a frame's block holds
  size_t m_blockBytes = 0;                 // PCM bytes it decodes to
  int64_t m_pcmTotal = 0;
  int m_sampleRate = 0;
  bool m_stereo = false;
  int m_volume = 100;
  host::HWAVEOUT m_waveOut = nullptr;
  CSoundManager* m_soundManager = nullptr;
  std::unique_ptr<CSoundManager> m_ownSoundManager;
  SoundStream* m_stream = nullptr;
  void* m_window = nullptr;
  std::vector<WaveBuffer> m_waveBuffers;
  int m_bufferIndex = 0;
  host::CSemaphore m_audioSemaphore{0, kSoundBuffers};

  // Frames.
  mutable std::mutex m_lock;  // slots, frames read
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<FrameRecord>> m_slots;
  std::vector<std::unique_ptr<FrameRecord>> m_pool;  // records freed by the presentation
  int m_framesRead = 0;
  std::atomic<int> m_currentFrame{0};
  int m_loopsDone = 0;
  std::atomic<int> m_loopMode{0};

  // Threads, events and flags.
  std::atomic<bool> m_running{false};  // "hRun"
  std::atomic<bool> m_closing{false};  // "hclose"
  std::atomic<bool> m_busy{false};     // a presentation in progress
  // The reader's end and its error, which stops the player when the presentation reaches the
  // frame it could not read.
  std::atomic<bool> m_readerDone{false};
  std::atomic<int> m_readerError{kMovieOk};
  // One event for the player's life, so no thread ever sees it replaced; signalled only after
  // CreateFrameEvent.
  host::CEvent m_frameEvent{false, false};
  std::atomic<bool> m_useFrameEvent{false};
  std::thread m_reader, m_audio, m_display;
  host::CHostDisplay* m_host = nullptr;  // modes 0 and 1
  DirectDrawManager* m_ddManager = nullptr;
  std::unique_ptr<DirectDrawManager> m_ownDdManager;
  CDDSURFACE* m_managerSurface = nullptr;  // mode 0 without a fixed display size
  void* m_surface = nullptr;               // mode 0: the IDirectDrawSurface4
  int m_blitX = 0, m_blitY = 0;
  std::vector<uint8_t> m_picture;  // mode 1: the picture the display thread shows
  std::vector<uint8_t> m_rows24;   // mode 1: a "JP" picture before its conversion
  std::atomic<bool> m_timerActive{false};
  std::atomic<bool> m_firstTick{false};
  std::atomic<bool> m_timerBusy{false};
  std::atomic<uint32_t> m_timerId{0};
  // Threads still running, a thread that closed the player from a callback included: the
  // destructor waits for them.
  std::atomic<int> m_liveThreads{0};
  uint32_t m_timerPeriod = 0;

  // Callbacks.
  FrameCallback m_frameCallback = nullptr;
  void* m_frameUser = nullptr;
  ChunkCallback m_chunkCallback = nullptr;
  void* m_chunkUser = nullptr;
  OverlayCallback m_overlayCallback = nullptr;
  void* m_overlayUser = nullptr;
  SoundCallback m_soundCallback = nullptr;
  void* m_soundUser = nullptr;

  // Source.
  int m_sourceKind = kSourceFile;
  FILE* m_file = nullptr;
  CBigFile* m_bigFile = nullptr;
  int m_bigHandle = -1;
  const uint8_t* m_memory = nullptr;
  uint64_t m_sourceSize = 0;
  uint64_t m_position = 0;

  std::atomic<int> m_error{kMovieOk};
  bool m_open = false;
};

}  // namespace Vorngen
