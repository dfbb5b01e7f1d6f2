// The movie player's object: set-up, opening and its header, the output format, starting with
// the sound device or the timer, the controls and the order in which Close takes it all down.
#include "video/player/MoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

#include "core/files/BigFile.h"
#include "ddmgr/DirectDrawManager.h"
#include "display/DXInfo.h"
#include "platform/DebugLog.h"
#include "sound/library/SoundManager.h"
#include "video/HnmSound.h"
#include "video/player/XvidDecoder.h"

namespace Vorngen {

// Plays a movie from a file, a memory block or a big file: opening reads the header, a reader
// thread fills m_slots with frames, and a clock presents them. That clock is a sound library
// stream, a waveOut device or, when neither carries the sound, a timer. StartInline and
// PresentInline do the reading and presenting on the caller's thread instead. Configure comes
// before the options, because it resets them; many setters then refuse while m_running is set.
// Failures are kept in m_error, and Close returns the object to a state from which it can be
// opened again.
bool MoviePlayerHasDirectX() {
  DXInfo info;
  if (!info.Init(kDXInfoBanner)) return false;
  const int level = info.GetDXVersion();
  info.Close();
  return level > 4;
}

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() {
  // Close detaches instead of joining when it runs on one of the player's own threads, so after it
  // a thread may still be using this object. The wait on m_liveThreads and m_timerBusy keeps the
  // members alive until such a thread and any timer call are through.
  Close();
  while (m_liveThreads > 0 || m_timerBusy) std::this_thread::yield();
}

void MoviePlayer::Reset() {
  Close();
  m_header = {};
  m_frameCount = 0;
  m_rate = kHnmDefaultFrameRate;
  m_bytesPerPixel = 2;
  m_greenBits = 5;
  m_depth = 0;
  m_displaySize = 0;
  m_mode = kModeBuffer;
  // 255 stands for "not chosen": OpenAndPlay turns it into 1 or 0 by whether there is a DirectDraw
  // manager, while StartSound treats any value but 0 as on.
  m_useDirectX = 255;
  m_volume = 100;
  m_loopMode = 0;
  m_frameCallback = nullptr;
  m_chunkCallback = nullptr;
  m_overlayCallback = nullptr;
  m_overlayTables.reset();
  m_useFrameEvent = false;
  m_sourceKind = kSourceFile;
  m_spare = nullptr;
  m_error = kMovieOk;
}

// A wrong version returns before anything but m_error changes. A manager passed in is borrowed;
// one is made here only when none is passed and the matching flag asks for it.
int MoviePlayer::Configure(int version, uint8_t flags, CSoundManager* sound,
                           DirectDrawManager* manager) {
  if (version != kMoviePlayerVersion) return m_error = kMovieBadVersion;
  // Has to come before the managers are replaced: the Close inside it gives the stream and the
  // surface back to the managers that made them.
  Reset();
  m_ownDdManager.reset();
  m_ddManager = manager;
  if (!manager && (flags & kOwnDirectDrawManager)) {
    m_ownDdManager = std::make_unique<DirectDrawManager>();
    m_ownDdManager->Init(kDDManagerVersion, false);
    m_ddManager = m_ownDdManager.get();
  }
  m_ownSoundManager.reset();
  m_soundManager = sound;
  if (!sound && (flags & kOwnSoundManager)) {
    m_ownSoundManager = std::make_unique<CSoundManager>();
    m_ownSoundManager->Initialize(kSoundLibraryVersion, false);
    m_soundManager = m_ownSoundManager.get();
  }
  return kMovieOk;
}

// Opens the device only for a manager the player made itself; a borrowed one is used as its owner
// set it up. On failure m_stream ends null, so Close does not try to close a stream.
int MoviePlayer::OpenLibraryStream() {
  CSoundManager& sound = *m_soundManager;
  if (m_ownSoundManager && !sound.IsOpen() &&
      !sound.Open(static_cast<HWND>(m_window), sound.GetDevice(0), 194)) {
    LogMessage("%s\n", sound.GetErrorText().c_str());
    return kMovieSoundLibrary;
  }
  sound.SetPlayParams(0, m_volume, 0, 0);
  // One stream part is m_blockBytes, the PCM of one movie frame, so each refill of a part asks for
  // one frame and the sound sets the pace of the picture.
  if (!sound.SetStreamBufferSize(kSoundBuffers, static_cast<int>(m_blockBytes)) ||
      !sound.OpenStream("", 42, &m_stream, &StreamInfo, &StreamRead, &StreamSeek, &StreamClose,
                        this)) {
    LogMessage("%s\n", sound.GetErrorText().c_str());
    m_stream = nullptr;
    return kMovieSoundLibrary;
  }
  return kMovieOk;
}

int MoviePlayer::StreamInfo(const char*, uint32_t* dataBytes, uint32_t* samplesPerSec,
                            uint32_t* bitsPerSample, uint32_t* channels, void* user) {
  // The total is 64-bit but the stream takes 32 bits, so it is capped at 0x7FFFFFFF. Samples are
  // reported as 16-bit, as in the waveOut format.
  auto* player = static_cast<MoviePlayer*>(user);
  *dataBytes = static_cast<uint32_t>(std::min<int64_t>(player->m_pcmTotal, 0x7FFFFFFF));
  *samplesPerSec = static_cast<uint32_t>(player->m_sampleRate);
  *bitsPerSample = 16;
  *channels = player->m_stereo ? 2 : 1;
  return 1;
}

// A refill of one stream part presents the next frame with the part as its sound target (the
// first read, the whole ring, gets frame 0 and its 32 lead blocks).
int MoviePlayer::StreamRead(void* destination, uint32_t bytes, void* user) {
  auto* player = static_cast<MoviePlayer*>(user);
  // Zero is silence in 16-bit PCM, so whatever part of the block PresentFrame leaves unfilled is
  // not heard as old data.
  std::memset(destination, 0, bytes);
  const int before = player->m_currentFrame;
  player->PresentFrame(static_cast<uint8_t*>(destination), bytes);
  // PresentFrame can return without moving on; comparing the counter keeps FrameDone from
  // announcing a frame that was not presented.
  if (player->m_currentFrame != before) player->FrameDone();
  return player->m_error == kMovieOk ? 1 : 0;
}

// Seeks report success but move nothing: the sound is produced by presenting frames, not by
// reading at a position.
int32_t MoviePlayer::StreamSeek(int32_t, int, void*) { return 1; }
int MoviePlayer::StreamClose(void*) { return 1; }

// The first error wins: the exchange stores code only while m_error is still kMovieOk, so a later
// failure caused by the first does not hide it. The return value is the code passed in, which can
// differ from the stored one. The movie stops but stays open until Close.
int MoviePlayer::Fail(int code) {
  if (code == kMovieOk) return code;
  int expected = kMovieOk;
  m_error.compare_exchange_strong(expected, code);
  m_running = false;
  WakeAll();
  return code;
}

// m_running is changed without m_lock. Taking and dropping the lock before the notify closes the
// gap in which a waiter has tested its condition but is not yet asleep, and would miss the
// wake-up. The event and the semaphore reach waiters that do not use m_changed.
void MoviePlayer::WakeAll() {
  { std::lock_guard<std::mutex> lock(m_lock); }
  m_changed.notify_all();
  if (m_useFrameEvent) m_frameEvent.Set();
  m_audioSemaphore.Release();
}

// ---- source ----

bool MoviePlayer::SourceRead(void* buffer, size_t n) {
  if (n == 0) return true;
  // The position is clamped so that the unsigned subtraction cannot wrap. With a size of 100 and a
  // position of 90, 10 bytes are left and a read of 20 fails; a position past the end leaves 0.
  if (n > m_sourceSize - std::min(m_position, m_sourceSize)) return false;
  if (m_sourceKind == kSourceMemory) {
    std::memcpy(buffer, m_memory + m_position, n);
  } else if (m_sourceKind == kSourceBigFile) {
    int got = 0;
    // The big file takes its length and returns its count in 32 bits, hence the limit; a short
    // read counts as a failure, as it does for a plain file.
    if (n > 0x7FFFFFFF || !m_bigFile->Read(m_bigHandle, buffer, uint32_t(n), &got) ||
        size_t(got) != n)
      return false;
  } else if (!m_file || std::fread(buffer, 1, n, m_file) != n) {
    return false;
  }
  // Moves on only after a complete read, whichever source it came from.
  m_position += n;
  return true;
}

// A position equal to the size is allowed; a read of one byte or more there then fails. A memory
// source needs nothing but the new m_position.
bool MoviePlayer::SourceSeek(uint64_t position) {
  if (position > m_sourceSize) return false;
  if (m_sourceKind == kSourceBigFile) {
    if (!m_bigFile->Seek(m_bigHandle, static_cast<int>(position), SEEK_SET)) return false;
  } else if (m_sourceKind != kSourceMemory &&
             (!m_file || std::fseek(m_file, static_cast<long>(position), SEEK_SET) != 0))
    return false;
  m_position = position;
  return true;
}

// Can be called repeatedly, since each handle is put back to its "none" value. The memory block is
// only forgotten, not freed: it belongs to the caller.
void MoviePlayer::SourceClose() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (m_bigHandle >= 0) m_bigFile->Close(m_bigHandle);
  m_bigHandle = -1;
  m_memory = nullptr;
  m_sourceSize = m_position = 0;
}

// ---- opening ----

int MoviePlayer::Open(const char* path, int depth) {
  // The source kind chosen with SetSource decides which of the two open calls is valid; the other
  // one fails without touching the source.
  if (m_sourceKind == kSourceMemory) return m_error = kMovieCannotOpen;
  return OpenSource(path, nullptr, 0, depth);
}

int MoviePlayer::OpenMemory(const uint8_t* data, size_t size, int depth) {
  if (m_sourceKind != kSourceMemory) return m_error = kMovieCannotOpen;
  return OpenSource(nullptr, data, size, depth);
}

int MoviePlayer::OpenSource(const char* path, const uint8_t* data, size_t size, int depth) {
  // An open movie is not replaced silently: the caller has to Close it first, even after an error
  // has stopped it.
  if (m_running || m_open || m_closing) return m_error = kMovieCannotOpen;
  Close();
  m_error = kMovieOk;
  if (m_sourceKind == kSourceMemory) {
    if (!data) return m_error = kMovieCannotOpen;
    // The data is not copied here, so the caller must keep it valid until the player is closed.
    m_memory = data;
    m_sourceSize = size;
  } else if (m_sourceKind == kSourceBigFile) {
    int handle = -1;
    if (!path || !m_bigFile->Open(path, &handle, kBigFileBinary) || handle < 0)
      return m_error = kMovieCannotOpen;
    m_bigHandle = handle;
    const int bytes = m_bigFile->GetSize(handle);
    if (bytes < 0) {
      SourceClose();
      return m_error = kMovieCannotOpen;
    }
    m_sourceSize = static_cast<uint64_t>(bytes);
  } else {
    m_file = path ? std::fopen(path, "rb") : nullptr;
    if (!m_file) return m_error = kMovieCannotOpen;
    // The size is found by seeking to the end; end stays -1 if that fails, and ftell also gives -1
    // on error, so one test covers both. The file is then rewound for the header.
    long end = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0) end = std::ftell(m_file);
    if (end < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
      SourceClose();
      return m_error = kMovieCannotOpen;
    }
    m_sourceSize = static_cast<uint64_t>(end);
  }
  m_position = 0;
  // Set before the header is read because SetOutputDepth, called from ReadHeader, refuses a player
  // that is not open. If the header fails, Close clears it again.
  m_open = true;
  const int result = ReadHeader(depth);
  if (result != kMovieOk) {
    Close();
    return m_error = result;
  }
  return kMovieOk;
}

int MoviePlayer::ReadHeader(int depth) {
  uint8_t bytes[kHnmHeaderSize];
  if (!SourceRead(bytes, sizeof bytes) || !ParseHnmHeader(bytes, sizeof bytes, m_header))
    return kMovieNotRunning;
  // Checks the frame count against the size of the source before m_slots and the sound length are
  // derived from it.
  if (CheckHnmFrameCount(m_header, m_sourceSize) != kHnmOk) return kMovieNotRunning;
  m_frameCount = m_header.frameCount;
  m_soundOn = false;
  if (m_header.hasSound && AdpcmInit(kAdpcmLibraryVersion) != kAdpcmOk) return kMovieCodec;
  // Track 0 by default: SelectSoundTrack counts the instances backwards, so of three tracks, track
  // 0 is instance 2. Each opening makes this choice anew.
  m_selectedInstance = static_cast<uint8_t>(m_header.TrackCount() - 1);
  m_rate = m_header.FramesPerSecond();
  // With depth 0 the output buffers wait for a later SetOutputDepth, which Start makes itself for
  // a surface.
  if (depth != 0) return SetOutputDepth(depth);
  return kMovieOk;
}

// Can run more than once for one movie: the buffers are assigned anew and the overlay tables
// rebuilt for the new pixel format. For 15, 16 and 32 bits a pixel takes 2, 2 and 4 bytes, with 5,
// 6 and 8 green bits.
int MoviePlayer::SetOutputDepth(int depth) {
  if (!m_open) return m_error = kMovieCannotOpen;
  if (depth != 15 && depth != 16 && depth != 32) return m_error = kMovieUnsupported;
  m_depth = depth;
  m_bytesPerPixel = depth == 32 ? 4 : 2;
  m_greenBits = depth == 15 ? 5 : depth == 16 ? 6 : 8;
  BuildOverlayTables();
  const int w = m_header.width, h = m_header.height;
  // A size the "IX" decoder refuses fails its frames, not the set-up: other codecs may play.
  if (depth == 15)
    m_ix.IxInit15(h, w);
  else if (depth == 16)
    m_ix.IxInit16(h, w);
  else
    m_ix.IxInit32(h, w);
  const size_t bytes = size_t(w) * size_t(h) * size_t(m_bytesPerPixel);
  try {
    // With a fixed display size the frame goes into m_fixed, still at the movie's size, and the
    // display keeps the 800x600 or 1024x768 set earlier. Otherwise the display takes the movie's
    // size and m_bufferB becomes the current picture. SetDisplaySize therefore has to come before
    // this call.
    if (m_displaySize != 0) {
      m_fixed.assign(bytes, 0);
    } else {
      m_displayWidth = w;
      m_displayHeight = h;
      m_bufferB.assign(bytes, 0);
      m_current = &m_bufferB;
    }
    m_bufferA.assign(bytes, 0);
    if (m_overlayCallback) m_overlay.assign(size_t(w) * size_t(h) * size_t(m_bytesPerPixel), 0);
  } catch (const std::bad_alloc&) {
    m_bufferB.clear();
    m_fixed.clear();
    return m_error = kMovieNoMemory;
  }
  return kMovieOk;
}

// ---- starting ----

int MoviePlayer::Start(void* target, int mode, void* window, int slots) {
  m_error = kMovieOk;
  // Needs an open, stopped player. Most failures past this test call Close, after which the movie
  // has to be opened again before another start.
  if (m_running || !m_open || m_closing) return m_error = kMovieNotRunning;
  if (mode == kModeWindow) {
    // Our window is the host display; its picture is a memory image of the display size.
    m_host = static_cast<host::CHostDisplay*>(window ? window : target);
    try {
      m_picture.assign(size_t(m_displayWidth) * size_t(m_displayHeight) * size_t(m_bytesPerPixel),
                       0);
      m_rows24.assign(size_t(m_header.width) * m_header.height * 3, 0);
    } catch (const std::bad_alloc&) {
      Close();
      return m_error = kMovieNoMemory;
    }
    if (!m_host || m_picture.empty()) {
      Close();
      return m_error = kMovieWindow;
    }
    // In window mode the frames are drawn into m_picture, whatever target was passed.
    target = m_picture.data();
    m_spare = nullptr;
  } else if (mode == kModeSurface) {
    auto* surface = static_cast<IDirectDrawSurface4*>(target);
    DDSURFACEDESC2 desc;
    int depth = 0;
    if (surface && surface->GetSurfaceDesc(&desc) == DD_OK) {
      const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
      // A 32-bit surface gives 32. A 16-bit one is told apart by its green mask: 0x3E0 is five
      // bits, so 15; other masks give 16. Other pixel sizes give 0 and are refused below.
      depth = f.dwRGBBitCount == 32   ? 32
              : f.dwRGBBitCount != 16 ? 0
              : f.dwGBitMask == 0x3E0 ? 15
                                      : 16;
    }
    // The surface's format overrides the depth given to Open, because the pixels are written in
    // the surface's own layout.
    const int result = depth ? SetOutputDepth(depth) : kMovieUnsupported;
    if (result != kMovieOk) {
      Close();
      return m_error = result;
    }
    try {
      m_rows24.assign(size_t(m_header.width) * m_header.height * 3, 0);
    } catch (const std::bad_alloc&) {
      Close();
      return m_error = kMovieNoMemory;
    }
    m_surface = surface;
    m_host = static_cast<host::CHostDisplay*>(window);
    m_spare = nullptr;
  } else if (mode != kModeBuffer || !target) {
    Close();
    return m_error = kMovieUnsupported;
  }
  // At least one slot and no more than there are frames: 16 slots for a 10-frame movie become 10,
  // and 0 becomes 1.
  const int count = std::max(1, std::min(slots, m_frameCount));
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Cleared before the resize, which alone would keep records from an earlier start.
    m_slots.clear();
    m_slots.resize(static_cast<size_t>(count));
    m_framesRead = 0;
  }
  m_mode = mode;
  m_target = target;
  {
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_delivered = nullptr;
    m_deliveredKind = MoviePicture::kNone;
    m_fresh = false;
  }
  m_currentFrame = 0;
  m_loopsDone = 0;
  m_busy = false;
  m_readerDone = false;
  m_readerError = kMovieOk;
  // Must be true before the wait below, whose condition ends at once on a stopped player and would
  // make the start fail.
  m_running = true;
  try {
    // Counted before the thread exists, so the destructor cannot miss it; taken back if the thread
    // cannot be made.
    ++m_liveThreads;
    m_reader = std::thread(&MoviePlayer::ReaderThread, this);
  } catch (const std::system_error& e) {
    --m_liveThreads;
    LogMessage("Erreur Thread no %d,%d,%d\n", e.code().value(), 0, 0);
    m_running = false;
    Close();
    return m_error = kMovieThread;
  }
  // Frame 0 is read before the clock starts.
  bool haveFirst;
  {
    std::unique_lock<std::mutex> lock(m_lock);
    // Also ends when the reader finishes or the player is stopped, so a movie whose first frame
    // cannot be read does not hang the start.
    m_changed.wait(lock, [this] { return !m_running || m_slots[0] || m_readerDone; });
    haveFirst = m_slots[0] != nullptr;
  }
  if (!m_running || !haveFirst) {
    // The reader's error is preferred as the closest to the cause, then m_error; kMovieNotRunning
    // is left for a stop with no error recorded.
    const int error = m_readerError != kMovieOk ? m_readerError.load()
                      : m_error != kMovieOk     ? m_error.load()
                                                : kMovieNotRunning;
    Close();
    return m_error = error;
  }
  m_window = window;
  if (m_header.hasSound) {
    const int result = StartSound();
    // With a stream the library is the clock and nothing is left to do. Neither m_stream nor
    // m_waveOut set means no sound chunk or no device, and the timer below takes over.
    if (result != kMovieOk || m_stream) return result;
    if (m_waveOut) {
      // Frame 0, presented in the pre-roll, is told like every later frame: a consumer that
      // waits for the frame event would not see it otherwise.
      FrameDone();
      return m_error;
    }
  }
  // The period is in whole milliseconds, rounded down: 15 frames per second give 66.
  if (!StartTimer(static_cast<uint32_t>(1000.0f / m_rate))) {
    Close();
    return m_error = kMovieThread;
  }
  // Can be kMovieWaveOut although the movie is running, silent and on the timer; a caller must not
  // take that code for a failed start.
  return m_error;
}

// Needs frame 0 in slot 0, because the sound format stands at the head of its sound chunk.
int MoviePlayer::ReadSoundHeader() {
  const FrameRecord* first;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    first = m_slots[0].get();
  }
  HnmChunk chunk;
  if (!first ||
      !FindHnmSoundChunk(first->bytes.data(), first->bytes.size(), m_selectedInstance, chunk))
    return kMovieOk;  // no sound chunk: a silent movie
  try {
    // Copied, because the payload points into the slot's record and the copy outlives it.
    m_firstSoundChunk.assign(chunk.payload, chunk.payload + chunk.length);
  } catch (const std::bad_alloc&) {
    return kMovieNoMemory;
  }
  HnmSoundFormat format;
  if (ReadHnmSoundFormat(m_firstSoundChunk.data(), m_firstSoundChunk.size(), format) != kHnmOk ||
      AdpcmInitDecoder(m_firstSoundChunk.data(), m_firstSoundChunk.size(), &m_adpcm) != kAdpcmOk)
    return kMovieCodec;
  m_sampleRate = format.rate;
  m_stereo = format.stereo;
  m_apcBlock = format.blockSize;
  m_blockBytes = 4 * m_apcBlock;
  // Each ADPCM block grows to four times its size, and 32 lead blocks come before the frames' own.
  // With 100 frames and a block of 1000 bytes that is 132 * 4000 = 528000. The 64-bit product
  // keeps long movies from overflowing.
  m_pcmTotal = int64_t{m_frameCount + 32} * 4 * int64_t(m_apcBlock);
  m_soundOn = true;
  return kMovieOk;
}

// Ends in one of three ways with kMovieOk: m_stream set, m_waveOut set, or neither, which leaves
// the clock to Start.
int MoviePlayer::StartSound() {
  const int header = ReadSoundHeader();
  if (header != kMovieOk) {
    Close();
    return m_error = header;
  }
  if (!m_soundOn) return kMovieOk;
  if (m_soundManager && m_useDirectX != 0) {
    const int result = OpenLibraryStream();
    if (result != kMovieOk) {
      Close();
      return m_error = result;
    }
    return kMovieOk;
  }
  const int rate = m_sampleRate;

  host::WAVEFORMATEX format;
  format.wFormatTag = host::WAVE_FORMAT_PCM;
  format.nChannels = m_stereo ? 2 : 1;
  format.nSamplesPerSec = static_cast<uint32_t>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<uint16_t>(format.nChannels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  if (host::waveOutOpen(&m_waveOut, host::WAVE_MAPPER, &format, &WaveOutDone, this,
                        host::CALLBACK_FUNCTION) != host::MMSYSERR_NOERROR) {
    m_waveOut = nullptr;
    m_soundOn = false;
    m_error = kMovieWaveOut;
    return kMovieOk;  // silent, on the timer
  }
  // With the device open and m_running set, SetVolume now reaches the device instead of only
  // storing the value. At 100 the device's own level is left alone.
  if (m_volume < 100) SetVolume(m_volume);
  // Empties the counts left by earlier releases, such as those of WakeAll, so the audio thread
  // does not take them for finished buffers.
  while (m_audioSemaphore.Wait(0)) {
  }
  m_bufferIndex = 0;
  try {
    ++m_liveThreads;
    m_audio = std::thread(&MoviePlayer::AudioThread, this);
  } catch (const std::system_error&) {
    --m_liveThreads;
    Close();
    return m_error = kMovieThread;
  }
  std::vector<uint8_t> preroll;
  try {
    // Sized once, before any header is written: the device keeps pointers to the headers and their
    // data, so the vector must not move while buffers are queued.
    m_waveBuffers.resize(kSoundBuffers);
    for (WaveBuffer& b : m_waveBuffers) b.data.assign(m_blockBytes, 0);
    preroll.assign(m_blockBytes * kSoundBuffers, 0);
  } catch (const std::bad_alloc&) {
    Close();
    return m_error = kMovieNoMemory;
  }
  // Frame 0 is presented here on the calling thread, with the whole ring as its sound target; the
  // loop below cuts the result into the device's buffers in order.
  const int result = PresentFrame(preroll.data(), preroll.size());
  if (result != kMovieOk) {
    Close();
    return m_error = result;
  }
  for (int i = 0; i < kSoundBuffers; ++i) {
    WaveBuffer& b = m_waveBuffers[static_cast<size_t>(i)];
    std::memcpy(b.data.data(), preroll.data() + size_t(i) * m_blockBytes, m_blockBytes);
    b.header = {};
    b.header.lpData = reinterpret_cast<char*>(b.data.data());
    b.header.dwBufferLength = static_cast<uint32_t>(m_blockBytes);
    host::waveOutPrepareHeader(m_waveOut, &b.header, sizeof b.header);
    if (host::waveOutWrite(m_waveOut, &b.header, sizeof b.header) != host::MMSYSERR_NOERROR) {
      m_error = kMovieWaveOut;
      break;
    }
  }
  return m_error;
}

// Starts no thread and no clock: the pace is that of the caller's PresentInline calls. Failures go
// through Fail, so unlike Start the movie stays open.
int MoviePlayer::StartInline(void* target, int slots) {
  m_error = kMovieOk;
  if (m_running || !m_open || m_closing) return m_error = kMovieNotRunning;
  if (!target) return m_error = kMovieUnsupported;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_slots.clear();
    m_slots.resize(static_cast<size_t>(std::max(1, std::min(slots, m_frameCount))));
    m_framesRead = 0;
  }
  m_target = target;
  m_currentFrame = 0;
  m_loopsDone = 0;
  m_readerDone = false;
  m_readerError = kMovieOk;
  m_running = true;
  // Has to come before ReadSoundHeader, which looks for the sound format in slot 0.
  const int first = ReadNextFrame();
  if (first != kMovieOk) return Fail(first);
  if (m_header.hasSound) {
    const int sound = ReadSoundHeader();
    if (sound != kMovieOk) return Fail(sound);
  }
  return kMovieOk;
}

// Reads ahead until the current frame is in a slot, then presents it with the caller's sound
// buffer as the target.
int MoviePlayer::PresentInline(uint8_t* sound, size_t length) {
  if (!m_running || m_currentFrame >= m_frameCount) return m_error = kMovieNotRunning;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (std::any_of(m_slots.begin(), m_slots.end(),
                      [this](auto& s) { return s && s->index == m_currentFrame; }))
        break;
    }
    int before;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      before = m_framesRead;
    }
    const int read = ReadNextFrame();
    if (read != kMovieOk) return Fail(read);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_framesRead == before) return Fail(kMovieNotRunning);  // no slot for the frame
  }
  const int result = PresentFrame(sound, length);
  if (result == kMovieOk && m_useFrameEvent) m_frameEvent.Set();
  // Without looping the last frame ends the run, and the next call returns kMovieNotRunning.
  if (m_currentFrame >= m_frameCount && m_loopMode == 0) m_running = false;
  return result;
}

int MoviePlayer::OpenAndPlay(const char* path, host::CHostDisplay* window, int frameLimit) {
  if (!window) return m_error = kMovieWindow;
  if (Open(path, 16) != kMovieOk) return m_error = kMovieCannotOpen;
  // Must come before Start, as the event cannot be created while the movie runs.
  CreateFrameEvent();
  if (m_useDirectX == 255) m_useDirectX = m_ddManager ? 1 : 0;
  // A limit out of range is ignored and the movie plays to its full length.
  if (frameLimit != 0) SetFrameLimit(frameLimit);
  if (!window->IsOpen() &&
      !window->Open("Vorn Movie Player", m_displayWidth, m_displayHeight, false)) {
    Close();
    return m_error = kMovieWindow;
  }
  int result;
  if (m_useDirectX && m_ddManager) {
    DirectDrawManager& manager = *m_ddManager;
    // Only the player's own manager is opened and given a display mode; a borrowed one is expected
    // to be set up already.
    if (m_ownDdManager && (!manager.Open(window, manager.GetDevice(0), kDDWindowed, 0) ||
                           !manager.SetDisplayMode(m_displayWidth, m_displayHeight, 16, 0))) {
      Close();
      return m_error = kMovieDirectDraw;
    }
    void* surface = manager.GetPrimary();
    // Without a fixed display size the frames go to a system memory surface of the movie's size,
    // which Close destroys; with one, they go straight to the primary surface.
    if (!m_displaySize) {
      m_managerSurface =
          manager.CreateSurface(m_displayWidth, m_displayHeight, DDSCAPS_SYSTEMMEMORY);
      if (!m_managerSurface) {
        Close();
        return m_error = kMovieDirectDraw;
      }
      surface = m_managerSurface->surface;
    }
    result = Start(surface, kModeSurface, window, 16);
  } else {
    result = Start(window, kModeWindow, window, 16);
  }
  // kMovieWaveOut passes as started, since the movie still runs, and is returned at the end.
  if (result != kMovieOk && result != kMovieWaveOut) return result;
  try {
    ++m_liveThreads;
    m_display = std::thread(&MoviePlayer::DisplayThread, this);
  } catch (const std::system_error&) {
    --m_liveThreads;
    Close();
    return m_error = kMovieThread;
  }
  return m_error;
}

// ---- controls ----

void MoviePlayer::Pause() {
  // Whatever drives the frames is what gets paused: stream, device or timer. Holding the clock
  // holds the picture as well.
  if (!m_running) return;
  if (m_stream)
    m_soundManager->PauseStream(m_stream);
  else if (m_waveOut)
    host::waveOutPause(m_waveOut);
  else
    StopTimer();
}

void MoviePlayer::Resume() {
  if (!m_running) return;
  if (m_stream)
    m_soundManager->ResumeStream(m_stream);
  else if (m_waveOut)
    host::waveOutRestart(m_waveOut);
  else if (!m_timerActive)
    StartTimer(m_timerPeriod);
}

// Accepts 0 to 99; full volume is what Reset sets. During playback with sound the value goes to
// the device or stream and is not stored, otherwise it is kept for the next start.
bool MoviePlayer::SetVolume(int volume) {
  if (volume < 0 || volume >= 100) return false;
  if (m_running && m_stream) {
    m_soundManager->SetStreamVolume(m_stream, volume);
  } else if (m_running && m_waveOut) {
    // Scales to 16 bits per channel, left in the low word and right in the high one: 50 gives
    // 32750, or 0x7FEE7FEE for both.
    const uint32_t v = static_cast<uint32_t>(volume) * 655u;
    host::waveOutSetVolume(m_waveOut, v | v << 16);
  } else {
    m_volume = volume;
  }
  return true;
}

bool MoviePlayer::SetRate(float framesPerSecond) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(framesPerSecond > 0.0f) || !std::isfinite(framesPerSecond)) return false;
  if (m_soundOn && m_waveOut && m_sampleRate > 0) {
    const double rate =
        m_rate > 0.0f ? double(m_sampleRate) * (framesPerSecond / m_rate) : double(framesPerSecond);
    // The playback rate is 16.16 fixed point, 65536 being normal speed. Going from 15 to 30 frames
    // per second gives 131072. m_rate is left as it was, so each call is relative to the movie's
    // own rate.
    const double ratio = std::min(rate / m_sampleRate * 65536.0, double(0xFFFFFFFFu));
    host::waveOutSetPlaybackRate(m_waveOut, static_cast<uint32_t>(ratio));
  } else if (m_running) {
    // The period is held between 1 ms and one minute: 25 frames per second give 40 ms, and 2000
    // give 1 rather than 0.
    StartTimer(static_cast<uint32_t>(std::max(1.0f, std::min(1000.0f / framesPerSecond, 6e4f))));
  }
  return true;
}

// The event and the frame callback exclude each other: this drops the callback, and
// SetFrameCallback turns the event off. The event stays a member of the player, so the caller must
// not delete it.
host::CEvent* MoviePlayer::CreateFrameEvent() {
  if (m_running) return nullptr;
  m_frameEvent.Reset();
  m_useFrameEvent = true;
  m_frameCallback = nullptr;
  return &m_frameEvent;
}

bool MoviePlayer::SetDisplaySize(int size) {
  if (m_running) return false;
  if (size != 0 && size != 800 && size != 1024) {
    m_error = kMovieUnsupported;
    return false;
  }
  m_displaySize = size;
  if (size == 800) {
    m_displayWidth = 800;
    m_displayHeight = 600;
  } else if (size == 1024) {
    m_displayWidth = 1024;
    m_displayHeight = 768;
  }
  return true;
}

bool MoviePlayer::SetFrameLimit(int frames) {
  // A limit can only shorten: a 100-frame movie takes 1 to 99, and a later call must go lower
  // still. Opening a movie restores the full count, so the limit is set after it.
  if (m_running || frames < 1 || frames >= m_frameCount) return false;
  m_frameCount = frames;
  return true;
}

// Tracks are numbered opposite to the instances in the file: of three, track 0 is instance 2 and
// track 2 is instance 0. Call it between opening and starting, as opening resets the choice and
// the sound header is read at the start.
bool MoviePlayer::SelectSoundTrack(uint8_t track) {
  const int count = m_header.TrackCount();
  if (track >= count) return false;
  m_selectedInstance = static_cast<uint8_t>(count - track - 1);
  return true;
}

bool MoviePlayer::SetUseDirectX(uint8_t flag) {
  if (m_running) return false;
  m_useDirectX = flag;
  return true;
}

// The format is known only once a start has read the sound header; on false the outputs are left
// untouched.
bool MoviePlayer::GetSoundFormat(bool& stereo, int& rate) const {
  if (!m_soundOn || !m_running) return false;
  stereo = m_stereo;
  rate = m_sampleRate;
  return true;
}

void MoviePlayer::SetOverlayCallback(OverlayCallback callback, void* user) {
  m_overlayCallback = callback;
  m_overlayUser = user;
  BuildOverlayTables();
}

// Level a scales a pixel by (31 - a) / 32: red and blue and the low green bits truncated, the
// green bits of the high byte rounded half up and capped.
void MoviePlayer::BuildOverlayTables() {
  // The tables are for two-byte pixels only. Both SetOverlayCallback and SetOutputDepth call this,
  // so the order in which they come does not matter.
  if (!m_overlayCallback || m_bytesPerPixel != 2) return;
  if (!m_overlayTables) m_overlayTables = std::make_unique<OverlayTables>();
  const bool is565 = m_greenBits == 6;
  const uint32_t greenCap = is565 ? 63 : 31;
  for (uint32_t a = 0; a < 32; ++a) {
    const uint32_t w = 31 - a;
    for (uint32_t b = 0; b < 256; ++b) {
      // The high byte holds red and the upper green bits: five and three in 565, five and two
      // below an unused bit in 555.
      const uint32_t red = is565 ? b >> 3 : (b >> 2) & 31;
      const uint32_t greenHigh = is565 ? (b & 7) << 3 : (b & 3) << 3;
      // Shifting by 4 rather than 5 keeps one extra bit, which the next line uses for rounding. In
      // 565 with a = 16 and b = 255: 56 * 15 >> 4 = 52, then 26; red is 31 * 15 >> 5 = 14, so the
      // entry is 14 << 11 | 26 << 5 = 29504.
      uint32_t green = (greenHigh * w) >> 4;
      green = std::min((green >> 1) + (green & 1), greenCap);
      m_overlayTables->high[a][b] = ((red * w) >> 5) << (is565 ? 11 : 10) | green << 5;
      m_overlayTables->low[a][b] = (((b >> 5) * w) >> 5) << 5 | (((b & 31) * w) >> 5);
    }
  }
}

bool MoviePlayer::SetFrameCallback(FrameCallback callback, void* user) {
  if (m_running) return false;
  m_frameCallback = callback;
  m_frameUser = user;
  m_useFrameEvent = false;
  return true;
}

bool MoviePlayer::SetChunkCallback(ChunkCallback callback, void* user) {
  if (m_running) return false;
  m_chunkCallback = callback;
  m_chunkUser = user;
  return true;
}

bool MoviePlayer::SetSoundCallback(SoundCallback callback, void* user) {
  if (m_running) return false;
  m_soundCallback = callback;
  m_soundUser = user;
  return true;
}

bool MoviePlayer::SetLoop(uint8_t on) {
  if (m_running) return false;
  m_loopMode = on ? 1 : 0;
  return true;
}

bool MoviePlayer::SetSource(int kind, CBigFile* bigFile) {
  // Refused while open, because closing the source needs the m_bigFile that opened its handle. The
  // big file is borrowed and must outlive the opened movie.
  if (m_running || m_open) return false;
  if (kind != kSourceFile && kind != kSourceMemory && kind != kSourceBigFile) {
    m_error = kMovieUnsupported;
    return false;
  }
  if (kind == kSourceBigFile && !bigFile) return false;
  m_sourceKind = kind;
  m_bigFile = bigFile;
  return true;
}

bool MoviePlayer::SetSpareTarget(void* spare) {
  if (m_running) return false;
  // Kept only for buffer mode: Start clears it for a window or a surface.
  m_spare = spare;
  return true;
}

int MoviePlayer::GetBufferedFrames() const {
  std::lock_guard<std::mutex> lock(m_lock);
  const int current = m_currentFrame.load();
  // A reader that has looped is counted from frame 0 again and can be behind the presenter. With
  // 100 frames, 3 read and frame 95 current, 3 + 100 - 95 = 8 are buffered.
  return m_framesRead >= current ? m_framesRead - current : m_framesRead + m_frameCount - current;
}

// Returns with m_pictureLock held, even when there is no picture, so each call needs an
// UnlockPicture on the same thread. Reading fresh uses it up: a second call reports false until a
// new picture is delivered.
void* MoviePlayer::LockPicture(MoviePicture& kind, bool& fresh, int* frame) {
  m_pictureLock.lock();
  if (frame) *frame = m_deliveredFrame;
  kind = m_deliveredKind;
  fresh = m_fresh;
  m_fresh = false;
  return m_delivered;
}

void MoviePlayer::UnlockPicture() { m_pictureLock.unlock(); }

// ---- closing ----

void MoviePlayer::Close() {
  m_running = false;
  // One Close at a time does the work; a nested call, for instance from a callback during the
  // shutdown, returns here at once.
  if (m_closing.exchange(true)) return;  // a Close in progress
  WakeAll();
  const bool own = OnOwnThread();
  // A presentation on this thread (Close from a callback) is the caller's own: no wait.
  while (m_busy && !own) std::this_thread::yield();
  if (m_display.joinable()) {
    // A thread cannot join itself, so when Close runs on the display thread it is detached, and
    // the destructor waits for it through m_liveThreads.
    if (m_display.get_id() == std::this_thread::get_id())
      m_display.detach();
    else
      m_display.join();
  }
  // Hands the queued buffers back and stops the sound, so that the audio thread can come to its
  // end.
  if (m_waveOut) host::waveOutReset(m_waveOut);
  if (m_audio.joinable()) {
    m_audioSemaphore.Release();
    if (m_audio.get_id() == std::this_thread::get_id())
      m_audio.detach();
    else
      m_audio.join();
  }
  if (m_waveOut) {
    // The audio thread may have queued a buffer again between the first reset and its end: once
    // it is gone, nothing can, so the device lets go of every buffer before they are freed.
    host::waveOutReset(m_waveOut);
    for (WaveBuffer& b : m_waveBuffers)
      host::waveOutUnprepareHeader(m_waveOut, &b.header, sizeof b.header);
    host::waveOutClose(m_waveOut);
    m_waveOut = nullptr;
  }
  m_waveBuffers.clear();
  if (m_stream) {
    // The stream goes before the manager that owns it is closed.
    m_soundManager->CloseStream(m_stream);
    m_stream = nullptr;
    if (m_ownSoundManager) m_ownSoundManager->Close();
  }
  m_soundOn = false;
  StopTimer();
  if (m_reader.joinable()) {
    m_changed.notify_all();
    if (m_reader.get_id() == std::this_thread::get_id())
      m_reader.detach();
    else
      m_reader.join();
  }
  {
    // Cleared only after the reader has been dealt with, since it is the one that fills the slots.
    std::lock_guard<std::mutex> lock(m_lock);
    m_slots.clear();
    m_pool.clear();
    m_framesRead = 0;
  }
  SourceClose();
  if (m_loopMode > 1) m_loopMode = 1;
  m_bufferA.clear();
  m_bufferB.clear();
  m_fixed.clear();
  m_bufferA.shrink_to_fit();
  m_overlay.clear();
  m_bufferB.shrink_to_fit();
  m_fixed.shrink_to_fit();
  m_firstSoundChunk.clear();
  m_picture.clear();
  m_rows24.clear();
  m_host = nullptr;
  m_surface = nullptr;
  // The surface has to be destroyed while its manager is still open.
  if (m_managerSurface) m_ddManager->DestroySurface(m_managerSurface);
  m_managerSurface = nullptr;
  if (m_ownDdManager && m_ownDdManager->IsOpen()) m_ownDdManager->Close();
  m_xvid.reset();
  m_target = nullptr;
  m_open = false;
  // Cleared last: until then Start, StartInline and opening refuse to work on a half-closed
  // player.
  m_closing = false;
}

}  // namespace Vorngen
