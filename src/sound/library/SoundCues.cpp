// Sound library cues and streams: cue lists polled by a timer, a thread or the caller; streams
// that refill a looping ring part by part; sounds played once that unload themselves.
#include <algorithm>
#include <cstring>
#include <new>

#include "host/Clock.h"
#include "host/Winmm.h"
#include "sound/library/SoundInternal.h"
#include "sound/library/SoundManager.h"

namespace {

// Cue callbacks that run on this thread: what they call must not unload played-once sounds.
thread_local int t_inCueCallback = 0;

// Held in 64 bits so that the products compared with it below are also formed in 64 bits and
// cannot wrap before the test.
constexpr uint64_t kMaxRingBytes = DSBSIZE_MAX;

// Valid only inside a cue callback: PollCues advances nextCue after the callback returns, so until
// then the index still names the cue that fired.
SoundStream* StreamOfCue(SoundInstance* instance) {
  return static_cast<SoundStream*>(instance->cues[size_t(instance->nextCue)].user);
}

}  // namespace

// A std::thread destroyed while joinable ends the program. The last owner of the block may be the
// polling thread itself, which cannot join itself, so the thread is detached here.
SoundCuePoll::~SoundCuePoll() {
  if (thread.joinable()) thread.detach();
}

// Waits for a polling thread to end. A thread cannot join itself, so when a cue callback gets here
// on its own thread, the block is marked gone and the thread detached; CueThread reads that mark
// after the callback and leaves its loop without touching the instance.
void JoinCuePoll(const std::shared_ptr<SoundCuePoll>& poll) {
  if (!poll || !poll->thread.joinable()) return;
  if (poll->thread.get_id() == std::this_thread::get_id()) {
    poll->gone = true;
    poll->thread.detach();
  } else {
    poll->thread.join();
  }
}

// Cues.

int CSoundManager::SetCues(SoundInstance* instance, int count, SoundCue* cues) {
  ClearError();
  if (!instance || instance->tag != kSoundInstanceTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!cues) return Fail(SM_ERR_ARGUMENT, 3);
  if (count <= 0) return Fail(SM_ERR_ARGUMENT, 2);
  // One list per instance: the old one goes first, which also stops the buffer (ResetCues). Cues
  // set on a playing instance that already had some therefore leave it silent until it is started
  // again.
  if (instance->cueList || instance->poll) RemoveCues(instance);
  // Sorts the caller's own array in place, so its order may differ after the call. Cues at equal
  // positions keep their order.
  std::stable_sort(cues, cues + count,
                   [](const SoundCue& a, const SoundCue& b) { return a.position < b.position; });
  // The instance works on its own copy; the caller's array may go once the call returns.
  std::vector<SoundCue> list;
  try {
    list.assign(cues, cues + count);
  } catch (const std::bad_alloc&) {
    return Fail(SM_ERR_FATAL, 0);
  }
  for (SoundCue& cue : list) {
    // The callback is given the position as the caller wrote it, so a percent cue reports its
    // percentage and not the byte offset computed below.
    cue.callerPosition = cue.position;
    if ((cue.kind & kCuePercent) && cue.position >= 1) {
      // A percentage needs the length and frame size of a sound. A stream's ring has no SoundData,
      // so percent cues are refused there. By now any earlier list has been removed, and the
      // instance stays without cues.
      if (!instance->sound || !instance->sound->format) return Fail(SM_ERR_PERCENT_CUE, 0);
      const int64_t bytes = instance->sound->desc.dwBufferBytes;
      // Taken one frame back from the exact share: 100 percent of 88200 bytes with 4-byte frames
      // gives 88200 - 4 = 88196. The 64-bit bytes widens the product, which could pass 32 bits for
      // a large buffer.
      cue.position = int32_t(cue.position * bytes / 100 - instance->sound->format->nBlockAlign);
      cue.kind &= ~kCueBytes;
    }
  }
  // Percentages become bytes only now: the list is kept in the order of what the cursor meets.
  std::stable_sort(list.begin(), list.end(),
                   [](const SoundCue& a, const SoundCue& b) { return a.position < b.position; });
  {
    // List, index and poll block change under the lock PollCues takes, so a poll does not meet a
    // new list with an old index.
    soundlib::CMaybeLock lock(CueLock());
    instance->cues = std::move(list);
    instance->cueList = true;
    instance->nextCue = 0;
    instance->manager = this;
    // A new block for each list: the stop flag of an earlier poller stays set in its own block,
    // and PollCues compares the pointers to learn that its callback has replaced the list.
    instance->poll = std::make_shared<SoundCuePoll>();
  }
  // Without threads, a periodic timer polls if asked for; otherwise nothing does until the caller
  // uses PollCues or PollAllCues. A period below 1 ms is raised to 1.
  if (m_openFlags & kSoundOpenNoCueThreads) {
    if (m_openFlags & kSoundOpenCueTimer)
      instance->timerId =
          host::timeSetEvent(uint32_t(std::max(m_cuePollPeriod, 1)), 0, &CSoundManager::CueTimer,
                             instance, host::TIME_PERIODIC);
  } else {
    // When a callback sets new cues, RemoveCues has parked the callback's own thread in
    // retiredPoll; JoinCuePoll then detaches it and marks it gone, and the new thread takes over.
    JoinCuePoll(instance->retiredPoll);  // one thread at a time polls an instance
    instance->retiredPoll.reset();
    // The thread is handed its own shared_ptr, so it can still read stop and gone after the
    // instance has dropped the block.
    instance->poll->thread = std::thread(&CSoundManager::CueThread, this, instance, instance->poll);
  }
  return 1;
}

// Compares the play cursor with the next cue and fires at most one cue per call. Returns 0 only
// when there is no buffer or its cursor cannot be read; an empty or finished list is a plain 1.
// The callback runs with the lock object still in place.
int CSoundManager::PollCues(SoundInstance* instance) {
  soundlib::CMaybeLock lock(CueLock());
  if (!instance || !instance->buffer) return 0;
  if (!instance->cueList || instance->cues.empty()) return 1;
  DWORD cursor = 0;
  if (instance->buffer->GetCurrentPosition(&cursor, nullptr) != DS_OK) return 0;
  const int count = int(instance->cues.size());
  const int next = instance->nextCue;
  // A list that does not loop leaves nextCue at its size when done, and nothing more fires.
  if (next < 0 || next >= count) return 1;
  const int64_t c = cursor;
  const int64_t p = instance->cues[size_t(next)].position;
  // The cue before the next one, taken in a circle: for the first cue that is the last one.
  const int64_t q = instance->cues[size_t((next + count - 1) % count)].position;
  // Fires when the cursor has passed p, or has wrapped round the buffer end and stands before q.
  // With cues at 999, 1999, 2999 and 3999 and the last one next, p - q is 1000: a cursor at 3500
  // gives 499 and waits, one at 500 gives 3499 and fires. With the first cue next, p - q is
  // negative and only c > p counts.
  if (!(c > p || (p - c > p - q && p - q > 0))) return 1;
  // Copies of the block and the cue, because the callback may clear the list or destroy the
  // instance that holds them.
  std::shared_ptr<SoundCuePoll> poll = instance->poll;
  const SoundCue cue = instance->cues[size_t(next)];
  // A count and not a flag, since a callback may itself poll another instance. While it is above
  // zero, CollectPlayedOnce does nothing on this thread.
  ++t_inCueCallback;
  if (cue.callback) cue.callback(this, instance, cue.callerPosition);
  --t_inCueCallback;
  // The gone mark is read first: DestroyInstance sets it, and the instance may then no longer
  // exist. The other two tests catch a callback that removed the list or set a new one, whose
  // index must not be advanced.
  if ((poll && poll->gone) || !instance->cueList || instance->poll != poll) return 1;
  // Past the last cue a looping instance starts over, unless the callback asked for a stop.
  // Otherwise the list is finished: without threads ResetCues clears it and kills the timer, while
  // a polling thread sees the index at the end and leaves by itself.
  if (++instance->nextCue >= int(instance->cues.size())) {
    if ((instance->flags & kInstanceLoop) && !(poll && poll->stop.IsSet()))
      instance->nextCue = 0;
    else if (m_openFlags & kSoundOpenNoCueThreads)
      ResetCues(instance);
  }
  return 1;
}

// Polls one instance until stop or gone is set or its list is cleared or finished. The flags live
// in the shared block, so they can be read even when the instance is gone; that is why they are
// tested again after the poll and after the sleep, before the instance is touched.
void CSoundManager::CueThread(CSoundManager* manager, SoundInstance* instance,
                              std::shared_ptr<SoundCuePoll> poll) {
  // After its own callback stopped or destroyed the instance the thread never touches it again.
  for (;;) {
    if (poll->stop.IsSet() || poll->gone) break;
    manager->PollCues(instance);
    if (poll->stop.IsSet() || poll->gone) break;
    host::Sleep(uint32_t(std::max(manager->m_cuePollPeriod, 1)));
    if (poll->stop.IsSet() || poll->gone) break;
    // Taken after the sleep and released at the end of the pass, so neither the wait nor the next
    // flag test holds up other users of the lock.
    soundlib::CMaybeLock lock(manager->CueLock());
    if (!instance->cueList || instance->nextCue >= int(instance->cues.size())) break;
  }
  poll->exited.Set();
}

// The timer carries only the instance, so SetCues stores the manager in it before starting the
// timer.
void CSoundManager::CueTimer(uint32_t, void* context) {
  auto* instance = static_cast<SoundInstance*>(context);
  instance->manager->PollCues(instance);
}

int CSoundManager::PollAllCues() {
  const uint32_t now = host::TimeGetTime();
  // The first call only notes the time, so polling starts one period later.
  if (!m_pollAllStarted) {
    m_pollAllStarted = true;
    m_pollAllTime = now;
  }
  if (!CheckOpen()) return 0;
  // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
  // gives 32. The test is strict: with a period of 10, polling runs from the 11th millisecond on.
  if (now - m_pollAllTime > uint32_t(m_cuePollPeriod)) {
    m_pollAllTime = now;
    // Walked by index, because a callback may start a sound and make the vector grow, which would
    // invalidate iterators.
    for (size_t i = 0; i < m_instances.size(); ++i) {
      SoundInstance* instance = m_instances[i].get();
      if (instance && (instance->flags & kInstanceCues)) PollCues(instance);
    }
  }
  // Done at each call, whether or not the period has passed, so finished sounds do not wait for
  // the next poll.
  CollectPlayedOnce();
  return 1;
}

// Asks the poller to stop, kills the timer, then waits for the thread. Call it without holding the
// cue lock: the thread takes that lock to poll and could not finish while the caller waits for it.
void CSoundManager::StopCuePolling(SoundInstance* instance) {
  std::shared_ptr<SoundCuePoll> poll = instance->poll;
  if (poll) poll->stop.Set();
  // The timer goes before the cue lock is taken: its callback may be waiting for that lock.
  if (instance->timerId) {
    host::timeKillEvent(instance->timerId);
    instance->timerId = 0;
  }
  // A callback of the thread itself never waits on itself: the thread stays joinable and the
  // instance keeps it (ResetCues) until it can be waited for.
  if (poll && poll->thread.joinable() && poll->thread.get_id() != std::this_thread::get_id())
    poll->thread.join();
}

int CSoundManager::RemoveCues(SoundInstance* instance) {
  ClearError();
  if (!instance || instance->tag != kSoundInstanceTag) return Fail(SM_ERR_ARGUMENT, 1);
  // Comes before the lock for that reason: the wait for the thread must not happen under it.
  StopCuePolling(instance);
  soundlib::CMaybeLock lock(CueLock());
  return ResetCues(instance);
}

// Clears the list and everything that polls it. Called with the cue lock taken, from RemoveCues
// and from PollCues when a list without a thread has run out.
int CSoundManager::ResetCues(SoundInstance* instance) {
  if (!instance) return 0;
  if (instance->timerId) {
    host::timeKillEvent(instance->timerId);
    instance->timerId = 0;
  }
  if (instance->poll) {
    instance->poll->stop.Set();
    // Still joinable here means the call comes from that thread's own callback. The block moves to
    // retiredPoll until SetCues or DestroyInstance deals with it; there is room for one, so an
    // earlier one is settled first.
    if (instance->poll->thread.joinable()) {
      JoinCuePoll(instance->retiredPoll);
      instance->retiredPoll = std::move(instance->poll);
    }
    instance->poll.reset();
  }
  // Removing cues also stops the sound.
  if (instance->buffer) instance->buffer->Stop();
  instance->cues.clear();
  instance->cueList = false;
  instance->nextCue = 0;
  // Without this flag IsUsableForType no longer matches the buffer to requests with kBufferCues,
  // and PollAllCues passes it by.
  instance->flags &= ~kInstanceCues;
  return 1;
}

// Streams.

int CSoundManager::SetStreamBufferSize(int parts, int partBytes) {
  ClearError();
  if (parts < 1) return Fail(SM_ERR_ARGUMENT, 1);
  // Multiplied in 64 bits: 65536 parts of 65536 bytes would wrap to 0 in 32 bits and pass the
  // test.
  if (partBytes < 1 || uint64_t(parts) * uint64_t(partBytes) > kMaxRingBytes)
    return Fail(SM_ERR_ARGUMENT, 2);
  // Read when a stream is opened with kStreamManagerLayout; streams already open keep their ring.
  m_streamPartCount = parts;
  m_streamPartBytes = partBytes;
  return 1;
}

void CSoundManager::SetDefaultStreamBufferSize() {
  m_streamPartCount = 32;
  m_streamPartBytes = 8192;
}

// Makes a buffer that belongs to no SoundData and returns its record, which sits in the instance
// table. On failure the record is freed again and the first error reported.
SoundInstance* CSoundManager::CreateStreamInstance(uint32_t bytes, uint32_t samplesPerSec,
                                                   uint32_t bits, uint32_t channels,
                                                   uint32_t type) {
  ClearError();
  if (bytes == 0) {
    Fail(SM_ERR_ARGUMENT, 1);
    return nullptr;
  }
  if (!soundlib::OneMode(type)) {
    Fail(SM_ERR_ARGUMENT, 5);
    return nullptr;
  }
  SoundInstance* record = AddInstanceSlot(nullptr);
  if (!record) return nullptr;
  DSBUFFERDESC desc;
  // The description points into this format, so it has to live until the buffer has been created.
  std::unique_ptr<WAVEFORMATEX> format;
  if (!MakeBufferDesc(&desc, &format, bytes, samplesPerSec, bits, channels) ||
      !CreateInstanceBuffer(&desc, record, type)) {
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    FreeInstanceRecord(record);
    Fail(code, detail);
    return nullptr;
  }
  return record;
}

int CSoundManager::OpenStream(const char* name, uint32_t flags, SoundStream** stream,
                              SoundInfoProc info, SoundReadProc read, SoundSeekProc seek,
                              SoundCloseProc close, void* user) {
  return OpenStreamCommon(name, nullptr, flags, stream, info, read, seek, close, user);
}

int CSoundManager::OpenStream3D(const char* name, Sound3DParams* params, uint32_t flags,
                                SoundStream** stream, SoundInfoProc info, SoundReadProc read,
                                SoundSeekProc seek, SoundCloseProc close, void* user) {
  ClearError();
  // OpenStreamCommon takes null parameters to mean 2D, so they must be refused here.
  if (!params || params->tag != kSound3DParamsTag) return Fail(SM_ERR_ARGUMENT, 2);
  return OpenStreamCommon(name, params, flags, stream, info, read, seek, close, user);
}

// Opens the stream as OpenStream does, then copies the notify table into it; the caller's table
// need not outlive the call.
int CSoundManager::OpenStreamNotify(const SoundStreamNotify* notify, const char* name,
                                    uint32_t flags, SoundStream** stream, SoundInfoProc info,
                                    SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,
                                    void* user) {
  ClearError();
  if (!notify) return Fail(SM_ERR_ARGUMENT, 1);
  if (!OpenStream(name, flags, stream, info, read, seek, close, user)) return 0;
  (*stream)->notify = *notify;
  return 1;
}

int CSoundManager::OpenStream3DNotify(const SoundStreamNotify* notify, const char* name,
                                      Sound3DParams* params, uint32_t flags, SoundStream** stream,
                                      SoundInfoProc info, SoundReadProc read, SoundSeekProc seek,
                                      SoundCloseProc close, void* user) {
  ClearError();
  if (!notify) return Fail(SM_ERR_ARGUMENT, 1);
  if (!OpenStream3D(name, params, flags, stream, info, read, seek, close, user)) return 0;
  (*stream)->notify = *notify;
  return 1;
}

// Fills a ring of equal parts, sets a refill cue on the last byte of each part and one end cue,
// and starts the ring looping. Data shorter than the ring is loaded whole and played as an
// ordinary sound instead. The stream given out belongs to the caller until CloseStream.
int CSoundManager::OpenStreamCommon(const char* name, Sound3DParams* params, uint32_t flags,
                                    SoundStream** out, SoundInfoProc info, SoundReadProc read,
                                    SoundSeekProc seek, SoundCloseProc close, void* user) {
  ClearError();
  const bool is3D = params != nullptr;
  const int shift = is3D ? 1 : 0;  // the 3D form has the parameters second
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  if (!out) return Fail(SM_ERR_ARGUMENT, 3 + shift);
  *out = nullptr;
  if (!info || !read || !seek || !close) return Fail(SM_ERR_ARGUMENT, 4 + shift);
  if (!CheckOpen()) return 0;
  if (is3D && !Check3D()) return 0;
  std::unique_ptr<SoundStream> s(new (std::nothrow) SoundStream());
  if (!s) return Fail(SM_ERR_ALLOC, 0);

  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  // Once info has succeeded, the failures below close the source; when info itself fails, close is
  // not called.
  if (!info(name, &dataBytes, &rate, &bits, &channels, user)) return Fail(SM_ERR_USER_INFO, 0);
  // The ring's length and duration divide by the format: one the mixer cannot play is refused.
  if (!soundlib::PlayableFormat(rate, bits, channels)) {
    close(user);
    return Fail(SM_ERR_ARGUMENT, 4 + shift);
  }
  s->dataBytes = dataBytes;
  const uint64_t frame = bits / 8 * channels;
  const uint64_t bytesPerSecond = frame * rate;
  // By default 32 parts of 1/32 second, rounded up to 4 bytes. At 44100 Hz, 16 bits, stereo:
  // 176400 bytes a second give 5513, then 5516, a ring of 176512 bytes.
  uint64_t parts = 32, partBytes = ((bytesPerSecond + 31) / 32 + 3) / 4 * 4;
  if (flags & kStreamManagerLayout) {
    parts = uint64_t(m_streamPartCount);
    partBytes = uint64_t(m_streamPartBytes);
  }
  const uint64_t ringBytes = parts * partBytes;
  if (ringBytes == 0 || ringBytes > kMaxRingBytes) {
    close(user);
    return Fail(SM_ERR_ARGUMENT, 2 + shift);
  }
  // In milliseconds. StreamRefill uses it to notice that polling has been held up for longer than
  // a whole ring.
  s->ringDuration = uint32_t(ringBytes * 1000 / bytesPerSecond);
  s->info = info;
  s->read = read;
  s->seek = seek;
  s->close = close;
  s->user = user;
  s->flags = flags;

  if (dataBytes < ringBytes) {
    // Closed first because LoadSound calls info again and then reads the data from its start.
    close(user);
    auto sound = std::unique_ptr<SoundData>(new (std::nothrow) SoundData());
    if (!sound) return Fail(SM_ERR_ALLOC, 0);
    if (!LoadSound(name, sound.get(), info, read, close, user, 0)) return 0;
    const uint32_t playFlags = flags | ((flags & kStreamRingLoop) ? kPlayLoop : 0);
    const int played =
        is3D ? PlaySound3D(sound.get(), params, playFlags) : PlaySound2D(sound.get(), playFlags);
    if (!played) {
      // Saved because UnloadSound begins by clearing the error.
      int code = GetLastErrorCode(), detail = GetLastErrorDetail();
      UnloadSound(sound.get());
      return Fail(code, detail);
    }
    s->shortSound = std::move(sound);
    *out = s.release();
    return 1;
  }

  const bool software = (m_openFlags & kSoundOpenSoftware3D) != 0;
  const uint32_t type =
      is3D ? (software ? kBuffer2D | kBufferCues | kBufferSoftware3D : kBuffer3D | kBufferCues)
           : kBuffer2D | kBufferCues;
  SoundInstance* ring = CreateStreamInstance(uint32_t(ringBytes), rate, bits, channels, type);
  if (!ring) {
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    close(user);
    return Fail(code, detail);
  }
  // Reserved keeps the pool from handing the ring to another sound while it is stopped; the ring
  // mark makes ResumeInstance play it looping again.
  ring->flags |= kInstanceRing | kInstanceReserved;
  s->ring = ring;
  // Frees the ring before returning, while the stream its cues point to still exists. The error is
  // set last, since the clean-up may clear it.
  auto fail = [&](int code, int detail) {
    close(user);
    FreeInstanceRecord(ring);
    return Fail(code, detail);
  };
  std::unique_ptr<uint8_t[]> first(new (std::nothrow) uint8_t[ringBytes]);
  if (!first) return fail(SM_ERR_ALLOC, 0);
  // A seek of 0 from the current place just reports it: the start of the data, to which a looping
  // stream returns.
  s->dataStart = seek(0, kSeekCurrent, user);
  // The whole ring is filled before playing; the data is at least that long, or the short branch
  // would have been taken.
  if (!read(first.get(), uint32_t(ringBytes), user)) return fail(SM_ERR_READ_FILE, 0);
  s->bytesRead = uint32_t(ringBytes);
  s->partCount = uint32_t(parts);
  s->partBytes = uint32_t(partBytes);
  s->part.reset(new (std::nothrow) uint8_t[partBytes]);
  if (!s->part) return fail(SM_ERR_ALLOC, 0);

  std::vector<SoundCue> cues(parts + 1);
  for (uint64_t i = 0; i < parts; ++i) {
    cues[i].kind = kCueBytes;
    // The last byte of each part: with 4 parts of 1000 bytes, 999, 1999, 2999 and 3999. A cursor
    // cannot go beyond the last one, so that cue fires after the wrap.
    cues[i].position = int32_t((i + 1) * partBytes - 1);
    cues[i].callback = &CSoundManager::StreamRefill;
    cues[i].user = s.get();
  }
  // Where the data ends within the ring: 10500 bytes in a ring of 4000 end at 2500.
  int64_t end = int64_t(dataBytes % ringBytes);
  // Moves the end cue off a refill cue. Two cues at one position would make p - q zero in PollCues
  // and switch off its wrap test. In 2D with 4-byte frames, an end of 996 shares frame 249 with
  // the refill at 999 and moves to 992.
  for (uint64_t i = 0; i < parts; ++i) {
    const int64_t refill = cues[i].position;
    if (is3D) {
      if (end == refill) end -= 1;
    } else if (frame && end / int64_t(frame) == refill / int64_t(frame)) {
      end = int64_t(frame) * (end / int64_t(frame) - 1);
    }
  }
  cues[parts].kind = kCueBytes;
  cues[parts].position = int32_t(std::max<int64_t>(end, 0));
  cues[parts].callback = &CSoundManager::StreamEnd;
  cues[parts].user = s.get();
  // Full passes before the one in which the data ends: 10500 / 4000 = 2, so StreamEnd lets the end
  // cue go by twice and stops at the third.
  s->passesLeft = int32_t(dataBytes / ringBytes);

  if (!WriteInstance(ring, 0, uint32_t(ringBytes), first.get()))
    return fail(GetLastErrorCode(), GetLastErrorDetail());
  first.reset();
  // Polling may begin with this call, so the part buffer, the cue targets and the pass count are
  // set before it.
  if (!SetCues(ring, int(cues.size()), cues.data()))
    return fail(GetLastErrorCode(), GetLastErrorDetail());
  if (flags & kStreamLoop) {
    s->flags |= kStreamRingLoop;
    ring->flags |= kInstanceRingLoop;
  }
  s->lastRefill = host::TimeGetTime();
  if (is3D) {
    CommitListener();
    Apply3DInstance(ring, params);
  }
  // The buffer loops even for a stream that plays once; StreamEnd stops it.
  if (!StartInstance(ring, s->flags | kPlayLoop, 0)) {
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    RemoveCues(ring);
    return fail(code, detail);
  }
  if (!is3D) LogDebug("Streaming file %s : %p", name, static_cast<void*>(ring));
  m_streams.push_back(s.get());
  *out = s.release();
  return 1;
}

// Runs when the cursor has passed the last byte of a part, and writes the next data over that
// part, which has just been played.
void CSoundManager::StreamRefill(CSoundManager* m, SoundInstance* instance, int32_t position) {
  SoundStream* s = StreamOfCue(instance);
  if (s->notify.refill) s->notify.refill(m, s, s->user);
  const uint32_t now = host::TimeGetTime();
  // More than a ring's length since the last refill means the buffer has gone round over old data,
  // so the cursor is put back to this cue before the refill.
  if (now - s->lastRefill > s->ringDuration) m->SetPositionInstance(instance, uint32_t(position));
  s->lastRefill = now;
  const uint32_t remaining = s->dataBytes > s->bytesRead ? s->dataBytes - s->bytesRead : 0;
  const uint32_t n = std::min(s->partBytes, remaining);
  uint8_t* part = s->part.get();
  if (n > 0 && !s->read(part, n, s->user)) return m->StopRing(s);
  if (n == s->partBytes) {
    s->bytesRead += n;
  } else if (s->flags & kStreamRingLoop) {
    if (s->notify.loop) s->notify.loop(m, s, s->user);
    s->seek(s->dataStart, kSeekStart, s->user);
    if (!s->read(part + n, s->partBytes - n, s->user)) return m->StopRing(s);
    s->bytesRead = s->partBytes - n;
  } else {
    s->bytesRead += n;
    WAVEFORMATEX format;
    instance->buffer->GetFormat(&format, sizeof format, nullptr);
    // Silence after the end of the data: 0x80 is the middle of unsigned 8-bit samples, 0 that of
    // signed ones. Once nothing is left to read, whole parts are filled this way.
    std::memset(part + n, format.wBitsPerSample == 8 ? 0x80 : 0, s->partBytes - n);
  }
  // Position is the last byte of the part: 1999 with parts of 1000 gives offset 1000.
  if (!m->WriteInstance(instance, uint32_t(position) - s->partBytes + 1, s->partBytes, part))
    m->StopRing(s);
}

void CSoundManager::StreamEnd(CSoundManager* m, SoundInstance* instance, int32_t) {
  SoundStream* s = StreamOfCue(instance);
  if (s->flags & kStreamRingLoop) return;
  // Passes before the last one only count down.
  if (--s->passesLeft < 0) {
    // Only asks for the stop: the cue list stays for CloseStream to remove, since the poll that
    // called this still uses it.
    if (instance->poll) instance->poll->stop.Set();
    instance->buffer->Stop();
    if (s->notify.end) s->notify.end(m, s, s->user);
  }
}

// A source that failed: polling stops and the ring, silenced, stops instead of looping what it
// held.
void CSoundManager::StopRing(SoundStream* s) {
  SoundInstance* ring = s->ring;
  if (ring->poll) ring->poll->stop.Set();
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  WAVEFORMATEX format;
  ring->buffer->GetFormat(&format, sizeof format, nullptr);
  // The whole buffer from offset 0 comes as one piece, so the first pointer covers it.
  if (ring->buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) == DS_OK) {
    std::memset(part1, format.wBitsPerSample == 8 ? 0x80 : 0, bytes1);
    ring->buffer->Unlock(part1, bytes1, part2, bytes2);
  }
  ring->buffer->Stop();
}

int CSoundManager::CloseStream(SoundStream* stream) {
  ClearError();
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (m_open && !stream->ringGone) StopStream(stream);
  // The source of a short stream was already closed when it was loaded, so close is called only in
  // the other branch.
  if (stream->shortSound) {
    UnloadSound(stream->shortSound.get());
    stream->shortSound.reset();
  } else {
    if (stream->ring) {
      // Polling ends before close: a refill still running on another thread may be reading from
      // the source.
      RemoveCues(stream->ring);
      FreeInstanceRecord(stream->ring);
      stream->ring = nullptr;
    }
    stream->close(stream->user);
    stream->part.reset();
  }
  m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
  // The reader goes after close, which was given the same pointer.
  if (stream->flags & kStreamOwnsReader) soundlib::DeleteWaveReader(stream->user);
  stream->tag = 0;
  delete stream;
  ClearError();
  return 1;
}

int CSoundManager::GetStreamDataSize(SoundStream* stream, uint32_t* bytes) {
  ClearError();
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!bytes) return Fail(SM_ERR_ARGUMENT, 2);
  *bytes = stream->dataBytes;
  return 1;
}

// Bytes read ahead into the ring, not bytes heard; a looping stream counts again from its last
// return to the start.
int CSoundManager::GetStreamReadBytes(SoundStream* stream, uint32_t* bytes) {
  ClearError();
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!bytes) return Fail(SM_ERR_ARGUMENT, 2);
  *bytes = stream->bytesRead;
  return 1;
}

// Changes what the following refills read. The ring, the cues and passesLeft stay as they were set
// at opening, and the old source's close is not called.
int CSoundManager::SetStreamSource(SoundStream* stream, const SoundStreamSource* source) {
  ClearError();
  if (!stream || stream->tag != kSoundStreamTag) return Fail(SM_ERR_ARGUMENT, 1);
  if (!source) return Fail(SM_ERR_ARGUMENT, 2);
  stream->dataStart = source->dataStart;
  stream->dataBytes = source->dataBytes;
  stream->bytesRead = source->bytesRead;
  stream->info = source->info;
  stream->read = source->read;
  stream->seek = source->seek;
  stream->close = source->close;
  stream->notify = source->notify;
  stream->user = source->user;
  return 1;
}

// Play once.

int CSoundManager::PlayOnce(const char* name, SoundInfoProc info, SoundReadProc read,
                            SoundCloseProc close, void* user) {
  ClearError();
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  if (!info) return Fail(SM_ERR_ARGUMENT, 2);
  if (!read) return Fail(SM_ERR_ARGUMENT, 3);
  if (!close) return Fail(SM_ERR_ARGUMENT, 4);
  auto sound = std::unique_ptr<SoundData>(new (std::nothrow) SoundData());
  if (!sound) return Fail(SM_ERR_ALLOC, 0);
  if (!LoadSound(name, sound.get(), info, read, close, user, 0)) return 0;
  return PlayOnceLoaded(std::move(sound));
}

int CSoundManager::PlayFileOnce(const char* name) {
  ClearError();
  if (!name) return Fail(SM_ERR_ARGUMENT, 1);
  auto sound = std::unique_ptr<SoundData>(new (std::nothrow) SoundData());
  if (!sound) return Fail(SM_ERR_ALLOC, 0);
  if (!LoadSoundFile(name, sound.get(), 0)) return 0;
  return PlayOnceLoaded(std::move(sound));
}

// Takes over the sound and starts it with a single cue at 100 percent. On success m_playingOnce
// owns it until CollectPlayedOnce; on failure it is unloaded here and freed on return.
int CSoundManager::PlayOnceLoaded(std::unique_ptr<SoundData> sound) {
  SoundInstance* instance = GetInstanceForSound(sound.get(), kBuffer2D | kBufferCues);
  SoundCue cue;
  cue.kind = kCuePercent;
  cue.position = 100;
  cue.callback = &CSoundManager::PlayedOnce;
  cue.user = sound.get();
  if (!instance || !SetCues(instance, 1, &cue) || !StartInstance(instance, 0, 0)) {
    int code = GetLastErrorCode(), detail = GetLastErrorDetail();
    UnloadSound(sound.get());
    return Fail(code, detail);
  }
  m_playingOnce.push_back(std::move(sound));
  return 1;
}

// Runs inside the poll: only notes the sound; the caller's thread unloads it afterwards.
void CSoundManager::PlayedOnce(CSoundManager* m, SoundInstance* instance, int32_t) {
  auto* sound = static_cast<SoundData*>(instance->cues[size_t(instance->nextCue)].user);
  // The poll may run on another thread, so the list of ended sounds has its own lock.
  std::lock_guard<std::mutex> lock(m->m_playedOnceLock);
  m->m_playedOnce.push_back(sound);
}

void CSoundManager::CollectPlayedOnce() {
  // Inside a callback, unloading could destroy the very instance being polled; the sounds wait for
  // a later call.
  if (t_inCueCallback > 0) return;
  std::vector<SoundData*> ended;
  {
    std::lock_guard<std::mutex> lock(m_playedOnceLock);
    // Swapped out so that UnloadSound runs without the lock: it waits for a polling thread, and
    // that thread may be waiting for this lock in PlayedOnce.
    ended.swap(m_playedOnce);
  }
  for (SoundData* sound : ended) {
    auto it =
        std::find_if(m_playingOnce.begin(), m_playingOnce.end(),
                     [sound](const std::unique_ptr<SoundData>& s) { return s.get() == sound; });
    // The pointer is compared before it is used, so an entry whose sound is no longer held is
    // passed over.
    if (it == m_playingOnce.end()) continue;
    UnloadSound(sound);
    // Erasing frees the SoundData, so it follows the unload.
    m_playingOnce.erase(it);
  }
}
