// waveOut: one voice of the host mixer playing a queue of buffers in order, each handed back
// through the callback when it has played.
#include <algorithm>

#include "host/Audio.h"
#include "host/Winmm.h"

namespace host {

// Plays caller-owned WAVEHDR buffers through a mixer voice. waveOutWrite appends a header to the
// queue, Mix consumes the queue from its head and moves finished headers to the done list, and
// Deliver empties that list into the callback. The mixer's lock guards both lists and the playback
// settings; Mix takes no lock itself, while Deliver and the waveOut calls that change the queue
// do. A header has to be prepared before it is written, and a device closes only once its queue is
// empty.
struct CWaveOut : CAudioVoice {
  CHostAudio* audio = nullptr;
  WAVEFORMATEX format;
  WaveOutProc callback = nullptr;
  void* instance = nullptr;
  WAVEHDR* head = nullptr;  // queued, in order, linked through lpNext
  WAVEHDR* tail = nullptr;
  WAVEHDR* doneHead = nullptr;  // played, waiting for Deliver
  WAVEHDR* doneTail = nullptr;
  uint64_t position = 0;  // in frames of the head buffer, 32.32
  bool paused = false;
  uint32_t volume = 0xFFFFFFFFu;
  uint32_t rate = 0x10000;

  void Mix(float* acc, int frames, int deviceRate) override;
  void Deliver() override;
  void Notify(uint32_t message, WAVEHDR* header) {
    if (callback) callback(this, message, instance, header);
  }
};

namespace {

// Relies on tail being null whenever the list is empty. It overwrites lpNext, so code walking a
// list must read the next header before passing one here.
void Append(WAVEHDR*& head, WAVEHDR*& tail, WAVEHDR* header) {
  header->lpNext = nullptr;
  if (tail)
    tail->lpNext = header;
  else
    head = header;
  tail = header;
}

// These limits also keep a frame between 1 and 4 bytes, so Mix never divides by a zero block size.
bool Playable(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 100 &&
         f.nSamplesPerSec <= 100000;
}

}  // namespace

void CWaveOut::Mix(float* acc, int frames, int deviceRate) {
  if (paused) return;
  const PcmLayout layout{format.nChannels, format.wBitsPerSample};
  const uint32_t block = uint32_t(layout.BlockAlign());
  // rate is 16.16 fixed point: 22050 Hz at 0x18000 is read as 33075 Hz. The product is taken in 64
  // bits because 44100 * 0x18000 already exceeds 32.
  const uint64_t step =
      PcmStep(uint32_t((uint64_t(format.nSamplesPerSec) * rate) >> 16), deviceRate);
  // The low half of volume is the left channel and the high half the right: 0x8000FFFF gives full
  // left and about half right.
  const float left = float(volume & 0xFFFF) / 65535.0f;
  const float right = float(volume >> 16) / 65535.0f;
  int done = 0;
  while (head && done < frames) {
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes are not
    // played.
    const uint32_t count = head->dwBufferLength / block;
    done += MixPcm(reinterpret_cast<const uint8_t*>(head->lpData), count, layout, position, step,
                   false, left, right, acc + 2 * done, frames - done);
    // The whole part of position has reached the frame count. Looping on lets the next buffer
    // start within the same block of output, with no gap between them.
    if (position >= uint64_t(count) << 32) {
      WAVEHDR* finished = head;
      head = head->lpNext;
      if (!head) tail = nullptr;
      position = 0;
      finished->dwFlags = (finished->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
      Append(doneHead, doneTail, finished);
      audio->Mixer().RequestDelivery(this);
    }
  }
}

void CWaveOut::Deliver() {
  WAVEHDR* list;
  {
    // The list is detached under the lock but delivered after it is released, because a callback
    // may call waveOutWrite, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(audio->Mixer().Lock());
    list = doneHead;
    doneHead = doneTail = nullptr;
  }
  while (list) {
    // Read before the callback runs, since the callback may queue this header again and so rewrite
    // its lpNext.
    WAVEHDR* next = list->lpNext;
    list->lpNext = nullptr;
    Notify(WOM_DONE, list);
    list = next;
  }
}

MMRESULT waveOutOpen(HWAVEOUT* device, uint32_t deviceId, const WAVEFORMATEX* format,
                     WaveOutProc callback, void* instance, uint32_t flags) {
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (!format) return MMSYSERR_INVALPARAM;
  if (!Playable(*format)) return WAVERR_BADFORMAT;
  // A query ends once the format is accepted, so it needs no device pointer and opens nothing.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!device) return MMSYSERR_INVALPARAM;
  auto* out = new CWaveOut;
  out->format = *format;
  out->callback = (flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION ? callback : nullptr;
  out->instance = instance;
  out->audio = AcquireAudio();
  out->audio->Mixer().AddVoice(out);
  *device = out;
  // Sent after the handle is stored, so the callback can already find it in the caller's variable.
  out->Notify(WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  {
    // The lock ends with this block because Deliver below takes it again. A paused device with
    // queued buffers is refused too; waveOutReset empties the queue first.
    std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
    if (device->head) return WAVERR_STILLPLAYING;
  }
  // The voice leaves the mixer before the last callbacks, and the audio reference is released
  // after them because Deliver still locks through it.
  device->audio->Mixer().RemoveVoice(device);
  device->Deliver();  // buffers that finished before the close
  device->Notify(WOM_CLOSE, nullptr);
  device->audio->Release();
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t /*size*/) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t /*size*/) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, uint32_t /*size*/) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  // Checked under the lock that guards the queue. Linking a header that is already queued would
  // overwrite its lpNext and break the list.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  Append(device->head, device->tail, header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  // Mix returns early while this is set and leaves position alone, so waveOutRestart resumes at
  // the same frame.
  device->paused = true;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  device->paused = false;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
    // Unplayed buffers go behind those already finished, so callbacks keep the order of writing.
    // Their headers are marked done although they were not played to the end.
    for (WAVEHDR* h = device->head; h;) {
      WAVEHDR* next = h->lpNext;
      h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
      Append(device->doneHead, device->doneTail, h);
      h = next;
    }
    device->head = device->tail = nullptr;
    device->position = 0;
    device->paused = false;
  }
  // Runs outside the block above, as Deliver takes the lock itself; the callbacks happen on the
  // calling thread before the reset returns.
  device->Deliver();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, uint32_t volume) {
  // A null device addresses the mixer's master volume instead of one voice.
  if (!device) {
    Audio().Mixer().SetMasterVolume(volume);
    return MMSYSERR_NOERROR;
  }
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  device->volume = volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, uint32_t* volume) {
  if (!volume) return MMSYSERR_INVALPARAM;
  if (!device) {
    *volume = Audio().Mixer().MasterVolume();
    return MMSYSERR_NOERROR;
  }
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  *volume = device->volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, uint32_t rate) {
  if (!device) return MMSYSERR_INVALHANDLE;
  // A zero rate would give a source speed of 0 Hz, so playback could not advance. 0x10000 is
  // normal speed and 0x8000 half.
  if (rate == 0) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  device->rate = rate;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, uint32_t* rate) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!rate) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(device->audio->Mixer().Lock());
  *rate = device->rate;
  return MMSYSERR_NOERROR;
}

}  // namespace host
