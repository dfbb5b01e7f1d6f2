// The movie player's threads and the presentation of a frame: the reader that fills the frame
// slots ahead, the waveOut audio thread and the timer of silent movies that present each frame,
// the picture decode and delivery, the sound block decode.
#include <algorithm>
#include <cstring>
#include <new>

#include "ddmgr/DirectDrawManager.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "host/Jpeg.h"
#include "image/FrameKernels.h"
#include "image/RowConverters.h"
#include "platform/DebugLog.h"
#include "video/HnmSound.h"
#include "video/player/MoviePlayer.h"
#include "video/player/XvidDecoder.h"

namespace Vorngen {

namespace {
// Waits on a condition or a semaphore never last longer than this; each wake-up re-reads the
// running and closing flags, so a lost notification costs at most this much.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
constexpr uint32_t kWaitSliceMs = 20;
// Set for the length of a TimerTick. The multimedia timer's thread belongs to the system and has
// no std::thread member, so this is how OnOwnThread recognises a call made from a tick.
thread_local const MoviePlayer* t_timerPlayer = nullptr;
}  // namespace

// Compares the caller's id with the three threads. A std::thread that was never started has the
// empty id, which no running thread matches, so the unused members need no test of their own.
bool MoviePlayer::OnOwnThread() const {
  const std::thread::id self = std::this_thread::get_id();
  return self == m_reader.get_id() || self == m_audio.get_id() || self == m_display.get_id() ||
         t_timerPlayer == this;
}

// Each new picture of mode 1 goes to the host display, which shows it at its next pump on the
// window's thread.
void MoviePlayer::DisplayThread() {
  while (m_running) {
    // The running flag is read again after the wait: a wake-up caused by the player stopping must
    // not post another picture.
    if (!m_frameEvent.Wait(kWaitSliceMs) || !m_running) continue;
    // Deliver writes the mode 1 picture under the same lock, so a half-copied frame is never
    // posted.
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (m_mode == kModeSurface) {
      PresentManagerSurface();
      continue;
    }
    m_host->PostPresent(
        m_picture.data(), m_displayWidth, m_displayHeight, m_displayWidth * m_bytesPerPixel,
        m_bytesPerPixel == 4 ? host::PresentFormat::X8R8G8B8 : host::PresentFormat::R5G6B5);
  }
  // Last access to the player: the destructor waits on this count, so a member touched after the
  // decrement could already be gone.
  --m_liveThreads;
}

// Mode 0: the manager's surface blitted to its back buffer, which goes to the host display's
// next pump in place of a flip on this thread.
void MoviePlayer::PresentManagerSurface() {
  // Without a manager surface the blit is skipped and the back buffer is shown as it stands; a
  // blit that fails posts nothing.
  if (m_managerSurface && !m_ddManager->Blit(0, 0, m_managerSurface, 100, 100, 0)) return;
  IDirectDrawSurface4* back = m_ddManager->GetBackBuffer();
  if (!back) back = m_ddManager->GetPrimary();
  DDSURFACEDESC2 desc;
  if (!back || back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return;
  // Other depths have no matching present format and are dropped. The post comes before Unlock
  // because the surface pointer is valid only while the lock is held, and Unlock runs for every
  // depth.
  const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
  if (bits == 16 || bits == 32)
    m_host->PostPresent(desc.lpSurface, int(desc.dwWidth), int(desc.dwHeight), desc.lPitch,
                        bits == 32 ? host::PresentFormat::X8R8G8B8 : host::PresentFormat::R5G6B5);
  back->Unlock(nullptr);
}

// Mode 0: the picture copied into the DirectDraw surface at the blit position, clipped to it.
void MoviePlayer::DeliverToSurface() {
  auto* surface = static_cast<IDirectDrawSurface4*>(m_surface);
  DDSURFACEDESC2 desc;
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return;
  BlitRectParams blit;
  blit.sourcePixels = m_current->data();
  blit.sourceWidth = m_header.width;
  blit.sourceHeight = m_header.height;
  // DirectDraw gives the pitch in bytes while the blit counts pixels: 1280 bytes at 2 bytes per
  // pixel give 640. The surface's pitch may exceed its width, so it cannot be replaced by dwWidth.
  blit.destinationPitch = desc.lPitch / m_bytesPerPixel;
  blit.w = m_header.width;
  blit.h = m_header.height;
  blit.clipRight = int32_t(desc.dwWidth);
  blit.clipBottom = int32_t(desc.dwHeight);
  if (m_bytesPerPixel == 4)
    BlitRectClipped32(blit, m_blitX, m_blitY, static_cast<uint32_t*>(desc.lpSurface));
  else
    BlitRectClipped16(blit, m_blitX, m_blitY, static_cast<uint16_t*>(desc.lpSurface));
  surface->Unlock(nullptr);
}

// ---- reader ----

void MoviePlayer::ReaderThread() {
  int error = kMovieOk;
  while (error == kMovieOk && m_running) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Without a loop, ReleaseFrame moves the current frame to m_frameCount after the last one is
    // presented; that, not the end of reading, is what ends the movie.
    if (m_currentFrame >= m_frameCount && m_loopMode == 0) break;
    // With all frames read, the reader stays alive and waits, since the frames in the slots are
    // still to be presented.
    const bool allRead = m_loopMode == 0 && m_framesRead >= m_frameCount;
    const bool free = std::any_of(m_slots.begin(), m_slots.end(), [](auto& s) { return !s; });
    if (allRead || !free) {
      m_changed.wait_for(lock, kWaitSlice);
      continue;
    }
    // ReadNextFrame takes m_lock itself and the mutex is not recursive. Releasing it here also
    // lets the presentation work while the source is being read.
    lock.unlock();
    error = ReadNextFrame();
  }
  if (error != kMovieOk) {
    // The presentation stops the player when it reaches the frame that was not read.
    m_readerError = error;
    // Set after m_readerError: WaitForFrame gives up on this flag and PresentFrame then reads the
    // error, so the reverse order could show it a finished reader with no error.
    m_readerDone = true;
    WakeAll();
  } else {
    m_readerDone = true;
    // The exchange tells a natural end from a stop made elsewhere: if the flag was already clear,
    // there is nobody left to wake here.
    if (m_running.exchange(false)) WakeAll();  // the movie ended by itself
  }
  --m_liveThreads;
}

// Reads one frame into a free slot. The lock is held for the slot and pool accesses but not for
// the frame's reads, so a slow source does not hold up a presentation whose frame is ready.
int MoviePlayer::ReadNextFrame() {
  int index;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_running) return kMovieOk;
    index = m_framesRead;
    // In a loop, the record of an earlier pass may still be in a slot. It serves again, and no
    // second record with the same index is made.
    for (const auto& slot : m_slots)
      if (slot && slot->index == index) return kMovieOk;
  }
  uint8_t word[4];
  if (!SourceRead(word, sizeof word)) return kMovieNotRunning;
  uint32_t body = 0;
  // The file's codes are the player's.
  if (const HnmResult r = HnmFrameBodySize(word, m_sourceSize - m_position, index, body)) return r;
  // Records come back from the presentation with their bytes' capacity: no allocation per frame
  // once the largest frames have been seen.
  std::unique_ptr<FrameRecord> record;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_pool.empty()) {
      record = std::move(m_pool.back());
      m_pool.pop_back();
    }
  }
  if (!record) record.reset(new (std::nothrow) FrameRecord);
  if (!record) return kMovieNoMemory;
  record->index = index;
  try {
    record->bytes.resize(body);
  } catch (const std::bad_alloc&) {
    return kMovieNoMemory;
  }
  // A short read counts as a frame that cannot be read; the record is freed on return and
  // m_framesRead does not move.
  if (!SourceRead(record->bytes.data(), record->bytes.size())) return kMovieNotRunning;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Which slot is taken does not matter, as frames are looked up by their index and not by
    // position.
    for (auto& slot : m_slots)
      if (!slot) {
        slot = std::move(record);
        break;
      }
    // In a loop the count wraps: with 100 frames, reading frame 99 makes it 100, so it returns to
    // 0 and the source goes back to just after the header, where frame 0 starts. Without a loop it
    // stays at 100, which the reader takes as all read.
    if (++m_framesRead == m_frameCount && m_loopMode != 0) {
      m_framesRead = 0;
      if (!SourceSeek(kHnmHeaderSize)) return kMovieNotRunning;
    }
  }
  m_changed.notify_all();
  return kMovieOk;
}

// ---- clocks ----

void MoviePlayer::FrameDone() {
  if (m_useFrameEvent) m_frameEvent.Set();
  if (m_frameCallback) m_frameCallback(m_frameUser);
}

// Each semaphore unit stands for one buffer the device has finished, and pays for one frame: its
// picture is delivered and its sound decoded into that buffer, which is queued again. Playback
// speed thus sets the picture rate.
void MoviePlayer::AudioThread() {
  while (m_running && m_error == kMovieOk) {
    if (!m_audioSemaphore.Wait(kWaitSliceMs) || !m_running) continue;
    // The device finishes buffers in the order they were written, so going round the ring (31 is
    // followed by 0) always lands on the one that has been free longest.
    WaveBuffer& buffer = m_waveBuffers[static_cast<size_t>(m_bufferIndex)];
    if (PresentFrame(buffer.data.data(), buffer.data.size()) != kMovieOk) break;
    // The presentation may have taken a while or run a callback that stopped the player; nothing
    // is queued after that.
    if (!m_running) break;
    if (host::waveOutWrite(m_waveOut, &buffer.header, sizeof buffer.header) !=
        host::MMSYSERR_NOERROR) {
      Fail(kMovieWaveOut);
      break;
    }
    m_bufferIndex = (m_bufferIndex + 1) % kSoundBuffers;
    FrameDone();
  }
  --m_liveThreads;
}

// Runs inside the waveOut callback, where calling waveOut functions can deadlock. It therefore
// just releases the semaphore and leaves decoding and writing to the audio thread.
void MoviePlayer::WaveOutDone(host::HWAVEOUT, uint32_t message, void* instance, host::WAVEHDR*) {
  auto* player = static_cast<MoviePlayer*>(instance);
  if (message == host::WOM_DONE) player->m_audioSemaphore.Release();
}

bool MoviePlayer::StartTimer(uint32_t periodMs) {
  StopTimer();
  m_timerPeriod = std::max<uint32_t>(1, periodMs);
  // The flags are set before timeSetEvent because the first tick can arrive before that call
  // returns.
  m_firstTick = true;
  m_timerBusy = false;
  const uint32_t id = host::timeSetEvent(m_timerPeriod, 0, &TimerTick, this, host::TIME_PERIODIC);
  // Stored before m_timerActive, so a StopTimer that finds the timer active also finds its id.
  m_timerId = id;
  m_timerActive = id != 0;
  return id != 0;
}

void MoviePlayer::StopTimer() {
  // Of several callers, the exchange lets one through, so the timer is killed once.
  if (!m_timerActive.exchange(false)) return;
  host::timeKillEvent(m_timerId.exchange(0));  // waits for a running tick, unless it is ours
}

void MoviePlayer::TimerTick(uint32_t, void* user) {
  auto* player = static_cast<MoviePlayer*>(user);
  // A tick that arrives while the previous one is still decoding is dropped, not queued: a slow
  // frame delays the movie and does not cause a burst afterwards.
  if (player->m_timerBusy.exchange(true)) return;
  t_timerPlayer = player;
  if (player->m_running) {
    if (player->m_firstTick.exchange(false)) {
      // the first tick presents nothing
    } else {
      // PresentFrame also returns kMovieOk when it presented nothing, for instance past the last
      // frame or while closing. The change of frame number shows that a frame really went out.
      const int before = player->m_currentFrame;
      if (player->PresentFrame(nullptr, 0) == kMovieOk && player->m_currentFrame != before)
        player->FrameDone();
    }
  }
  t_timerPlayer = nullptr;
  player->m_timerBusy = false;
}

// ---- presentation ----

const MoviePlayer::FrameRecord* MoviePlayer::WaitForFrame(int index) {
  // The returned pointer is used after the lock is dropped. That holds because the slot keeps its
  // record until ReleaseFrame, which PresentFrame calls once it is done with the bytes.
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_closing && m_running) {
    for (const auto& slot : m_slots)
      if (slot && slot->index == index) return slot.get();
    // Tested after the slots, so frames read before an error are still presented and the error
    // counts only at the first missing frame.
    if (m_readerDone) break;
    m_changed.wait_for(lock, kWaitSlice);
  }
  return nullptr;
}

// Presents one frame in a fixed order: wait for the record, decode and deliver the picture, decode
// the sound, hand out the other chunks, then release the record. The release comes last because
// the chunks point into the record's bytes, and it also advances the current frame.
int MoviePlayer::PresentFrame(uint8_t* sound, size_t length) {
  if (!m_running) return kMovieOk;
  // A second call during a presentation, such as one from a callback, returns at once; Idle clears
  // the flag on all the return paths below.
  if (m_busy.exchange(true)) return kMovieOk;
  struct Idle {
    std::atomic<bool>& busy;
    ~Idle() { busy = false; }
  } idle{m_busy};
  const int n = m_currentFrame;
  if (n >= m_frameCount) return kMovieOk;  // past the last frame: the reader ends the movie
  const FrameRecord* frame = WaitForFrame(n);
  // Not found: a Close, or the reader stopped with its error.
  if (!frame) {
    if (m_closing) return kMovieOk;
    return m_readerError != kMovieOk ? Fail(m_readerError) : m_error.load();
  }

  HnmChunk overlay;
  const bool hasOverlay =
      m_overlayCallback && FindHnmChunk(frame->bytes.data(), frame->bytes.size(), "AL", 0, overlay);
  MoviePicture kind = MoviePicture::kNone;
  const int picture = DecodePicture(*frame, kind);
  if (picture != kMovieOk) return Fail(picture);
  // kNone with kMovieOk means the picture could not be decoded. Delivery is skipped, but the sound
  // is still decoded and the movie moves on.
  if (kind != MoviePicture::kNone) {
    Deliver(kind, hasOverlay ? &overlay : nullptr);
    if (hasOverlay) m_overlayCallback(1, m_target, m_displayWidth, m_overlayUser);
  }
  const int result = DecodeSound(*frame, n, sound, length);
  if (result != kMovieOk) return Fail(result);
  if (m_chunkCallback) {
    size_t offset = 0;
    HnmChunk chunk;
    while (NextHnmChunk(frame->bytes.data(), frame->bytes.size(), offset, chunk))
      if (!chunk.Is("IX") && !chunk.Is("AA") && !chunk.Is("BB"))
        m_chunkCallback(chunk.tag, chunk.payload, chunk.length, m_chunkUser);
  }
  ReleaseFrame(n);
  return kMovieOk;
}

// A frame without a picture chunk is an error that stops the player. A chunk that is there but
// does not decode breaks out of the switch, is logged and returns kMovieOk with kind left at
// kNone.
int MoviePlayer::DecodePicture(const FrameRecord& frame, MoviePicture& kind) {
  HnmChunk chunk;
  const int w = m_header.width, h = m_header.height;
  HnmPicture picture;
  if (FindHnmFramePicture(frame.bytes.data(), frame.bytes.size(), frame.index, chunk, picture) !=
      kHnmOk)
    return kMovieNoPicture;
  switch (picture) {
    case HnmPicture::kNone:
      return kMovieNoPicture;
    case HnmPicture::kIx: {
      if (m_bufferA.empty()) break;  // no output depth
      // "IX" builds a picture from the previous one. A and B alternate: the buffer that is not
      // current holds the previous picture, as Deliver exchanges them after each copy.
      std::vector<uint8_t>& reference = m_current == &m_bufferA ? m_bufferB : m_bufferA;
      void* into = m_displaySize ? m_fixed.data() : m_current->data();
      const void* from = m_displaySize ? m_bufferA.data() : reference.data();
      if (DecodesIntoTarget()) {
        // The previous picture is the one delivered last (only read by its consumer).
        into = m_target;
        from = m_delivered && m_deliveredKind == MoviePicture::kOutputDepth ? m_delivered
                                                                            : m_bufferA.data();
      }
      if (!m_ix.IxDecodeFrame(chunk.payload, chunk.length, from, into)) break;
      // With a fixed display size the buffers do not alternate: A is always the reference, so the
      // new picture is copied back into it for the next frame.
      if (m_displaySize) m_bufferA = m_fixed;
      kind = MoviePicture::kOutputDepth;
      return kMovieOk;
    }
    case HnmPicture::kJpeg:
      if (m_mode != kModeBuffer) {
        // Shown by the player itself: converted to the output depth like the other codecs.
        if (m_current->empty() ||
            !host::DecodeJpegBgr24Into(chunk.payload, chunk.length, m_rows24.data(), w * 3, w, h,
                                       m_header.jpegRgb != 0))
          break;
        if (m_bytesPerPixel == 4)
          Convert24To32(m_rows24.data(), reinterpret_cast<uint32_t*>(m_current->data()), w, h, w);
        else if (m_greenBits == 6)
          Convert24To565Dither(m_rows24.data(), reinterpret_cast<uint16_t*>(m_current->data()), w,
                               h, w);
        else
          Convert24To555Dither(m_rows24.data(), reinterpret_cast<uint16_t*>(m_current->data()), w,
                               h, w);
        kind = MoviePicture::kOutputDepth;
        return kMovieOk;
      }
      // Decoded straight into the target at 3 bytes per pixel whatever the output depth, so the
      // caller's buffer must have room for it: 640 x 480 takes 921,600 bytes, against 614,400 at
      // 16 bits.
      if (host::DecodeJpegBgr24Into(chunk.payload, chunk.length, static_cast<uint8_t*>(m_target),
                                    w * 3, w, h, m_header.jpegRgb != 0)) {
        kind = MoviePicture::kRows24;
        return kMovieOk;
      }
      break;
    case HnmPicture::kXvid: {
      if (m_current->empty()) break;  // no output depth
      // Created at the first "XV" frame, so movies without one never pay for it, then kept for the
      // following frames.
      if (!m_xvid) {
        m_xvid = std::make_unique<CXvidDecoder>();
        m_xvid->Create(w, h);
      }
      void* into = DecodesIntoTarget() ? m_target
                   : m_displaySize     ? m_fixed.data()
                                       : m_current->data();
      if (!m_xvid->Decode(chunk.payload, chunk.length, m_depth, into, w * m_bytesPerPixel)) break;
      kind = MoviePicture::kOutputDepth;
      return kMovieOk;
    }
  }
  LogMessage("Erreur( MoviePlayer \\ Present ) : image %d illisible, la précédente reste\n",
             frame.index);
  return kMovieOk;
}

void MoviePlayer::Deliver(MoviePicture kind, const HnmChunk* overlay) {
  const int w = m_header.width, h = m_header.height;
  if (m_mode != kModeBuffer) {
    // The display thread reads the picture under the lock: it is written under it.
    std::lock_guard<std::mutex> lock(m_pictureLock);
    if (!m_displaySize) {
      if (m_mode == kModeSurface)
        DeliverToSurface();
      else {
        std::memcpy(m_target, m_current->data(), m_current->size());
        if (overlay) DrawOverlay(*overlay, m_target, m_displayWidth);
      }
      // The picture just delivered becomes the reference, and the next one is decoded over the
      // older buffer.
      m_current = m_current == &m_bufferA ? &m_bufferB : &m_bufferA;
    }
    m_delivered = m_target;
    m_deliveredKind = MoviePicture::kOutputDepth;
    m_fresh = true;
    // Still the number of the frame being shown, since ReleaseFrame advances it later.
    m_deliveredFrame = m_currentFrame;
    return;
  }
  if (kind == MoviePicture::kOutputDepth) {
    if (m_displaySize && w == kScalerSourceWidth) {
      const int rows = h;
      const int pitch = m_displayWidth;
      if (m_bytesPerPixel == 4) {
        auto* source = reinterpret_cast<const uint32_t*>(m_fixed.data());
        auto* target = static_cast<uint32_t*>(m_target);
        m_displaySize == 800 ? PlayerScale32x125(source, target, rows, pitch)
                             : PlayerScale32x160(source, target, rows, pitch);
      } else {
        auto* source = reinterpret_cast<const uint16_t*>(m_fixed.data());
        auto* target = static_cast<uint16_t*>(m_target);
        if (m_displaySize == 800)
          m_greenBits == 5 ? PlayerScale555x125(source, target, rows, pitch)
                           : PlayerScale565x125(source, target, rows, pitch);
        else
          m_greenBits == 5 ? PlayerScale555x160(source, target, rows, pitch)
                           : PlayerScale565x160(source, target, rows, pitch);
      }
    } else {
      if (!DecodesIntoTarget()) std::memcpy(m_target, m_current->data(), m_current->size());
      if (overlay) DrawOverlay(*overlay, m_target, m_header.width);
    }
    // Exchanged only when A and B took part: with a display size A stays the reference, and when
    // decoding into the target the delivered picture is the reference.
    if (!m_displaySize && !DecodesIntoTarget())
      m_current = m_current == &m_bufferA ? &m_bufferB : &m_bufferA;
  }
  // The delivered pointer is recorded before the exchange. With targets X and Y, X is delivered
  // and Y becomes the next target; X is written again only after another exchange, which needs
  // this lock.
  std::lock_guard<std::mutex> lock(m_pictureLock);
  m_delivered = m_target;
  m_deliveredKind = kind;
  m_fresh = true;
  m_deliveredFrame = m_currentFrame;
  if (m_spare) std::swap(m_target, m_spare);
}

// The overlay picture, filled by the callback, drawn over the decoded picture through the runs.
void MoviePlayer::DrawOverlay(const HnmChunk& runs, void* picture, int pitchPixels) {
  const int w = m_header.width, h = m_header.height;
  if (m_overlay.empty()) {  // a callback installed after Open: once
    try {
      m_overlay.assign(size_t(w) * size_t(h) * size_t(m_bytesPerPixel), 0);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  // The callback fills a picture whose rows are w pixels apart, while the destination has its own
  // pitch. At 15 or 16 bits without tables, nothing is drawn over the decoded picture.
  m_overlayCallback(0, m_overlay.data(), w, m_overlayUser);
  if (m_bytesPerPixel == 4)
    DrawRleOverlay32(reinterpret_cast<const uint32_t*>(m_overlay.data()),
                     static_cast<uint32_t*>(picture), runs.payload, runs.length, w, h, pitchPixels);
  else if (m_overlayTables)
    DrawRleOverlay16(reinterpret_cast<const uint16_t*>(m_overlay.data()),
                     static_cast<uint16_t*>(picture), runs.payload, runs.length, w, h, pitchPixels,
                     *m_overlayTables);
}

// Fills the whole buffer with the frame's PCM. Sound runs ahead of the picture: frame 0 carries 32
// blocks and later frames one each, so a loop must take the blocks at its seam from the kept first
// chunk.
int MoviePlayer::DecodeSound(const FrameRecord& frame, int n, uint8_t* sound, size_t length) {
  if (!m_soundOn || !sound || length == 0) return kMovieOk;
  // Zero is silence in 16-bit PCM, so a missing block or the part a short one does not reach is
  // heard as silence, not as the buffer's old sound.
  std::memset(sound, 0, length);
  const uint8_t* kept = m_firstSoundChunk.data();
  const size_t keptData = m_firstSoundChunk.size() - kApcHeaderSize;
  const uint8_t* data = nullptr;
  size_t size = 0;
  // The kept chunk's blocks, bounded by the chunk.
  auto keptBlock = [&](int64_t block) {
    const int64_t offset = std::clamp<int64_t>(block, 0, 31) * int64_t(m_apcBlock);
    data = kept + kApcHeaderSize + offset;
    size = keptData - static_cast<size_t>(offset);
  };
  // From the second pass's seam on, the lead blocks are played one per frame. With 100 frames,
  // frame 69 takes block 0, frame 99 block 30 and the next frame 0 block 31. ADPCM depends on
  // earlier samples, so the decoder is set up again from the header at block 0.
  if (m_loopMode == 2 && n != 0 && m_frameCount - n < 32) {
    if (m_frameCount - n == 31 &&
        AdpcmInitDecoder(kept, m_firstSoundChunk.size(), &m_adpcm) != kAdpcmOk)
      return kMovieCodec;
    keptBlock(n - m_frameCount + 31);
    size = std::min(size, m_apcBlock);
  } else if (n == 0) {
    if (m_loopMode == 2) {
      keptBlock(31);
    } else {
      // The first frame 0 plays the whole lead; switching to 2 makes the end of this pass and
      // later passes use the seam blocks instead.
      if (m_loopMode == 1) m_loopMode = 2;
      data = kept + kApcHeaderSize;
      size = keptData;
    }
  } else {
    HnmChunk chunk;
    if (!FindHnmSoundChunk(frame.bytes.data(), frame.bytes.size(), m_selectedInstance, chunk)) {
      if (m_soundCallback) m_soundCallback(sound, length, m_soundUser);
      return kMovieOk;
    }
    data = chunk.payload;
    size = chunk.length;
  }
  const int channels = m_stereo ? 2 : 1;
  // Samples per channel, at 2 bytes each: 5880 bytes in stereo give 1470. The cap keeps the value
  // within an int.
  const int wanted = static_cast<int>(std::min<size_t>(length / (2 * channels), 1 << 30));
  AdpcmSetDecoderInput(&m_adpcm, data, size);
  int16_t* out = reinterpret_cast<int16_t*>(sound);
  int shortfall = 0;
  // Unlike an unreadable picture, a refused sound block is an error, and PresentFrame stops the
  // player on it.
  if (AdpcmDecode(&out, &m_adpcm, wanted, &shortfall) != kAdpcmOk) {
    LogMessage("Erreur( MoviePlayer \\ Present ) : bloc de son %d refusé\n", n);
    return kMovieCodec;
  }
  if (m_soundCallback) m_soundCallback(sound, length, m_soundUser);
  return kMovieOk;
}

void MoviePlayer::ReleaseFrame(int index) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A looping movie that fits in the slots keeps its records, for example 20 frames in 32 slots,
    // so later passes find them without reading.
    const bool keep = m_loopMode != 0 && int(m_slots.size()) >= m_frameCount;
    // Moving the record out leaves the slot null, which is what marks it free for the reader.
    if (!keep)
      for (auto& slot : m_slots)
        if (slot && slot->index == index) m_pool.push_back(std::move(slot));
    int next = index + 1;
    if (m_loopMode != 0 && next >= m_frameCount) {
      next = 0;
      ++m_loopsDone;
    }
    // Changed under the same lock as the slots, so the reader sees both together. Without a loop
    // it may reach m_frameCount, which ends the reader.
    m_currentFrame = next;
  }
  m_changed.notify_all();
}

}  // namespace Vorngen
