// Our DirectSound: the device object, primary and secondary buffers, cursors, locks and the
// buffers' part of the mix.
#include "sound/library/DSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "display/DirectXProbe.h"
#include "host/Clock.h"

namespace {

// A null pointer counts as not playable. The block size has to agree with the other fields: two
// channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame. This also keeps it above zero, which the
// divisions by nBlockAlign elsewhere depend on.
bool PlayableFormat(const WAVEFORMATEX* f) {
  return f && f->wFormatTag == host::WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
         (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
         f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
         f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// Hundredths of a decibel to a linear gain; the bottom of the range is silence.
float Gain(LONG hundredths) {
  // Without this floor -10000 would still give 10^-5 instead of zero. Above it, -600 gives
  // 10^-0.3, about 0.5, and -2000 gives 0.1.
  if (hundredths <= DSBVOLUME_MIN) return 0.0f;
  return float(std::pow(10.0, double(hundredths) / 2000.0));
}

// A primary buffer is created without a caller's format, so it starts with this one until
// SetFormat replaces it. 22050 frames of 2 bytes make the 44100 bytes a second.
WAVEFORMATEX DefaultPrimaryFormat() {
  WAVEFORMATEX f;
  f.wFormatTag = host::WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 8;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 44100;
  return f;
}

// One whole frame in the 32.32 positions: multiplying a frame count by it gives a position, and a
// right shift by 32 gives the whole frames back.
constexpr uint64_t kOne = uint64_t(1) << 32;

}  // namespace

// Holding a part therefore keeps the whole buffer alive, and the last release through a part ends
// the buffer together with that part.
DWORD CDSBufferPart::AddRef() { return m_buffer.AddRef(); }
DWORD CDSBufferPart::Release() { return m_buffer.Release(); }

// Device.

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer) {
  // The result is nulled right after this check, so every later failure leaves the caller with
  // null and not a stale pointer.
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device && !(*device == GUID())) return DSERR_NODRIVER;
  // The audio reference passes to the device object, whose destructor gives it back. If the object
  // cannot be allocated, nobody else holds it, so it is released below.
  host::CHostAudio* audio = host::AcquireAudio();
  *directSound = new (std::nothrow) IDirectSound(audio);
  if (!*directSound) {
    audio->Release();
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT DirectSoundEnumerate(LPDSENUMCALLBACK callback, void* context) {
  if (!callback) return DSERR_INVALIDPARAM;
  // The callback's answer is ignored: there is no second device whose listing it could stop.
  callback(nullptr, "Primary Sound Driver", "", context);
  return DS_OK;
}

std::string DirectSoundFileVersion() {
  std::string version;
  Vorngen::DirectXFileVersion("DSOUND.DLL", version);
  return version;
}

HRESULT DirectSoundCaptureCreate(const GUID*, IDirectSoundCapture** capture, void*) {
  if (capture) *capture = nullptr;
  return DSERR_NODRIVER;
}

IDirectSound::~IDirectSound() { m_audio->Release(); }

HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  m_level = level;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        void* outer) {
  if (!desc || !buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (desc->dwSize != kDSBufferDescSize) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & DSBCAPS_LOCHARDWARE) return DSERR_INVALIDCALL;  // no hardware buffers
  const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
  if (primary) {
    // The primary buffer has no sample memory of its own and takes its first format from
    // DefaultPrimaryFormat, so a size or a format here is an error.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // One primary buffer per device: a second request gets the same object with one more
    // reference. The flags of the new request are not applied, so a primary first made without
    // DSBCAPS_CTRL3D still has no listener.
    if (m_primary) {
      m_primary->AddRef();
      *buffer = m_primary;
      return DS_OK;
    }
  } else {
    // The constructor reads through lpwfxFormat unchecked for a secondary buffer, so a null or
    // unplayable format has to be stopped here.
    if (!PlayableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
    // The lower limit of 4 bytes is one frame of the largest format, two channels of 16 bits. A
    // secondary buffer thus holds at least one whole frame, and the modulo by the frame count in
    // PlayPosition cannot divide by zero.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
      return DSERR_INVALIDPARAM;
  }
  try {
    *buffer = new IDirectSoundBuffer(*this, *desc, primary);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  if (primary) m_primary = *buffer;
  return DS_OK;
}

HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                           IDirectSoundBuffer** duplicate) {
  if (!original || !duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  // A primary buffer has no memory to share, and a buffer of another device is listed and locked
  // through that device's mixer.
  if (original->m_primary || &original->m_device != this) return DSERR_INVALIDCALL;
  DSBUFFERDESC desc;
  desc.dwFlags = original->m_flags;
  desc.dwBufferBytes = original->m_bytes;
  // Only borrowed for the call: the constructor copies the format into the new buffer.
  desc.lpwfxFormat = &original->m_format;
  IDirectSoundBuffer* copy;
  try {
    // Passing the memory on makes both buffers play the same bytes, so samples written through one
    // are heard through the other.
    copy = new IDirectSoundBuffer(*this, desc, false, original->m_memory);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  // Taken only now because the constructor locks the same std::mutex itself, and that mutex cannot
  // be locked twice by one thread.
  std::lock_guard<std::mutex> lock(m_audio->Mixer().Lock());
  // The settings carry over, but the play state, the position and the notifications do not: the
  // duplicate starts stopped at frame 0.
  copy->m_frequency = original->m_frequency;
  copy->m_volume = original->m_volume;
  copy->m_pan = original->m_pan;
  // The flags are equal and neither buffer is primary, so when the copy has a 3D part the original
  // has one too.
  if (copy->m_3d) copy->m_3d->m_current = original->m_3d->m_current;
  copy->UpdateGains();
  *duplicate = copy;
  return DS_OK;
}

HRESULT IDirectSound::GetCaps(DSCAPS* caps) {
  if (!caps || caps->dwSize != kDSCapsSize) return DSERR_INVALIDPARAM;
  *caps = DSCAPS();
  // The reset above cleared the hardware counts and restored dwSize, so only what the software
  // mixer offers has to be filled in.
  caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT |
                  DSCAPS_PRIMARY16BIT | DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO |
                  DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  caps->dwPrimaryBuffers = 1;
  return DS_OK;
}

HRESULT IDirectSound::GetSpeakerConfig(DWORD* config) {
  if (!config) return DSERR_INVALIDPARAM;
  *config = m_speakers;
  return DS_OK;
}

HRESULT IDirectSound::SetSpeakerConfig(DWORD config) {
  m_speakers = config;
  return DS_OK;
}

HRESULT IDirectSound::Initialize(const GUID*) { return DSERR_ALREADYINITIALIZED; }

// Buffers.

IDirectSoundBuffer::IDirectSoundBuffer(IDirectSound& device, const DSBUFFERDESC& desc, bool primary,
                                       std::shared_ptr<std::vector<uint8_t>> memory)
    : m_device(device),
      m_primary(primary),
      m_flags(desc.dwFlags),
      m_format(primary ? DefaultPrimaryFormat() : *desc.lpwfxFormat),
      m_bytes(desc.dwBufferBytes) {
  if (!primary) {
    if (memory) {
      m_memory = std::move(memory);
    } else {
      // 8-bit PCM is unsigned with its middle at 0x80, 16-bit PCM is signed around 0. Zero bytes
      // in an 8-bit buffer would be full negative deflection, not silence.
      uint8_t silence = m_format.wBitsPerSample == 8 ? 0x80 : 0;
      m_memory = std::make_shared<std::vector<uint8_t>>(m_bytes, silence);
    }
  }
  // The same flag means a listener on the primary buffer and a source in space on a secondary one,
  // so a buffer has at most one of the two.
  if (desc.dwFlags & DSBCAPS_CTRL3D) {
    if (primary)
      m_listener.reset(new IDirectSound3DListener(*this));
    else
      m_3d.reset(new IDirectSound3DBuffer(*this));
  }
  // Each buffer keeps its device alive. The matching release is the last act of LastReleased.
  m_device.AddRef();
  std::lock_guard<std::mutex> lock(MixLock());
  m_device.m_buffers.push_back(this);
  UpdateGains();
  if (m_3d) Update3D();
}

IDirectSoundBuffer::~IDirectSoundBuffer() = default;

void IDirectSoundBuffer::LastReleased() {
  host::CAudioMixer& mixer = m_device.m_audio->Mixer();
  // The voice leaves the mixer before the object is deleted, or the mixer would be left with a
  // pointer to freed memory. As with AddVoice in Play, the call is made before this code takes the
  // mixer lock.
  mixer.RemoveVoice(this);
  {
    std::lock_guard<std::mutex> lock(mixer.Lock());
    auto& list = m_device.m_buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_device.m_primary == this) m_device.m_primary = nullptr;
  }
  // The reference is copied out because m_device is gone once the object is deleted. The device is
  // released last, as this may destroy it along with the list and the audio used above.
  IDirectSound& device = m_device;
  delete this;
  device.Release();
}

std::mutex& IDirectSoundBuffer::MixLock() { return m_device.m_audio->Mixer().Lock(); }

uint64_t IDirectSoundBuffer::FrameCount() const {
  // Rounds down: 10 bytes at 4 bytes a frame are 2 frames, and the 2 bytes left over are not
  // played.
  return m_primary ? 0 : m_bytes / m_format.nBlockAlign;
}

void IDirectSoundBuffer::UpdateGains() {
  // Pan only weakens the far side. Volume -600 with pan 1000 leaves the right at about 0.50 and
  // takes the left to 0.50 * 0.32, about 0.16. Pan 10000 silences the left altogether.
  float left = Gain(m_volume), right = left;
  if (m_pan > 0) left *= Gain(-m_pan);
  if (m_pan < 0) right *= Gain(m_pan);
  m_gainLeft = left;
  m_gainRight = right;
}

// Makes the mixed interval empty, so that PlayPosition answers m_position itself. It has to follow
// any change of position made outside Mix, or the cursor would still be worked out from the old
// chunk.
void IDirectSoundBuffer::ResetChunk() { m_chunkFrom = m_chunkTo = m_position; }

uint64_t IDirectSoundBuffer::PlayPosition() const {
  const host::CAudioMixer& mixer = m_device.m_audio->Mixer();
  const uint64_t duration = mixer.ChunkDurationNs();
  // With nothing mixed since the last reset there is no interval to interpolate over.
  if (!m_playing || duration == 0 || m_chunkTo == m_chunkFrom) return m_position;
  const uint64_t elapsed = host::Nanoseconds() - mixer.ChunkStartNs();
  // Once the chunk's time is up the cursor waits at its end and does not run ahead of what was
  // mixed. A looping end may lie past the buffer and is wrapped here.
  if (elapsed >= duration) return m_looping ? m_chunkTo % (FrameCount() * kOne) : m_chunkTo;
  const double part = double(elapsed) / double(duration);
  // Halfway through a 10 ms chunk that runs from frame 1000 to frame 1440, this gives frame 1220.
  uint64_t at = m_chunkFrom + uint64_t(double(m_chunkTo - m_chunkFrom) * part);
  return m_looping ? at % (FrameCount() * kOne) : at;
}

void IDirectSoundBuffer::Mix(float* acc, int frames, int rate) {
  // No lock is taken although fields guarded by the mixer lock are written below, so the caller
  // has to hold it.
  if (!m_playing || m_primary) return;
  const uint64_t count = FrameCount();
  const uint64_t end = count * kOne;
  const DWORD frequency = m_frequency ? m_frequency : m_format.nSamplesPerSec;
  // Source frames per output frame in 32.32, as the use of step in m_chunkTo below shows.
  const uint64_t step = host::PcmStep(frequency, rate);
  const host::PcmLayout layout{m_format.nChannels, m_format.wBitsPerSample};
  // Kept because MixPcm moves m_position on.
  const uint64_t before = m_position;
  int produced =
      host::MixPcm(m_memory->data(), uint32_t(count), layout, m_position, step, m_looping,
                   m_gainLeft * m_3dLeft, m_gainRight * m_3dRight, acc, frames);
  m_chunkFrom = before;
  // A looping position wraps, so the end is rebuilt from the step: from frame 900 of 1000, 200
  // output frames at step 1.0 end at 1100, while the wrapped position is 100. Interpolation and
  // Signal need an end that is not below the start.
  m_chunkTo = m_looping ? before + step * uint64_t(produced) : m_position;
  // Comes before the end check, so offsets passed in the last chunk are signalled ahead of the
  // stop events.
  Signal(before, m_chunkTo);
  if (!m_looping && m_position >= end) {
    m_position = end;
    m_chunkTo = end;
    m_playing = false;
    SignalStop();
  }
}

void IDirectSoundBuffer::Signal(uint64_t from, uint64_t to) {
  // An empty interval has passed no offset.
  if (m_notify.empty() || to <= from) return;
  const uint64_t block = m_format.nBlockAlign;
  const uint64_t size = FrameCount() * block;
  if (size == 0) return;
  // Byte positions, unwrapped from the start of the chunk.
  uint64_t a = (from >> 32) * block, b = (to >> 32) * block;
  for (const DSBPOSITIONNOTIFY& n : m_notify) {
    if (n.dwOffset == DSBPN_OFFSETSTOP || !n.hEventNotify) continue;
    // Finds the first occurrence of the offset at or after a. With 4000 bytes, a chunk from 3600
    // to 4400 and offset 200, this gives 200, which lies before a and so becomes 4200; that is
    // below 4400 and the event is set. An offset equal to b waits for the next chunk.
    uint64_t first = a - a % size + n.dwOffset;
    if (first < a) first += size;
    if (first < b) n.hEventNotify->Set();
  }
}

void IDirectSoundBuffer::SignalStop() {
  for (const DSBPOSITIONNOTIFY& n : m_notify)
    if (n.dwOffset == DSBPN_OFFSETSTOP && n.hEventNotify) n.hEventNotify->Set();
}

HRESULT IDirectSoundBuffer::QueryInterface(const GUID& iid, void** object) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (iid == IID_IDirectSoundBuffer) {
    *object = this;
  } else if (iid == IID_IDirectSound3DBuffer && m_3d) {
    *object = m_3d.get();
  } else if (iid == IID_IDirectSound3DListener && m_listener) {
    *object = m_listener.get();
  } else if (iid == IID_IDirectSoundNotify && !m_primary &&
             (m_flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
    // Made on the first request and then kept by the buffer, so later requests get the same
    // object.
    if (!m_notifyPart) m_notifyPart.reset(new IDirectSoundNotify(*this));
    *object = m_notifyPart.get();
  } else if (iid == IID_IKsPropertySet && !m_primary) {
    if (!m_propertySet) m_propertySet.reset(new IKsPropertySet(*this));
    *object = m_propertySet.get();
  } else {
    return DSERR_NOINTERFACE;
  }
  // One reference on the buffer serves for whichever interface was handed out, since the parts
  // have no count of their own.
  AddRef();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != kDSBCapsSize) return DSERR_INVALIDPARAM;
  caps->dwFlags = (m_flags & ~DSBCAPS_LOCHARDWARE) | (m_primary ? 0 : DSBCAPS_LOCSOFTWARE);
  caps->dwBufferBytes = m_bytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (m_primary) return DSERR_PRIOLEVELNEEDED;
  // Held over both cursors, so that a mix cannot move the chunk between reading the one and the
  // other.
  std::lock_guard<std::mutex> lock(MixLock());
  const uint64_t block = m_format.nBlockAlign;
  const uint64_t count = FrameCount();
  uint64_t at = PlayPosition() >> 32;
  // While playing, everything up to the chunk's end is already mixed, and new data belongs after
  // it. When stopped, both cursors stand at the same place.
  uint64_t mixed = m_playing ? m_chunkTo >> 32 : at;
  if (m_looping && count) mixed %= count;
  // A buffer played to its end without looping reports its length in whole frames, one past the
  // last playable byte, so a caller must not take the cursor for a valid offset as it stands.
  if (play) *play = DWORD(std::min<uint64_t>(at, count) * block);
  if (write) *write = DWORD(std::min<uint64_t>(mixed, count) * block);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD bytes, DWORD* written) {
  if (!format) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  // A smaller caller area gets the leading part of the record, and written tells how much.
  DWORD n = std::min<DWORD>(bytes, sizeof(WAVEFORMATEX));
  std::memcpy(format, &m_format, n);
  if (written) *written = n;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD* frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(MixLock());
  *frequency = m_frequency ? m_frequency : m_format.nSamplesPerSec;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG* pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(MixLock());
  *pan = m_pan;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(MixLock());
  *volume = m_volume;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  DWORD s = m_primary ? 0 : DSBSTATUS_LOCSOFTWARE;
  // The looping flag stays set in m_looping after a stop, so it is reported only together with
  // playing.
  if (m_playing) s |= DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
  *status = s;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Initialize(IDirectSound*, const DSBUFFERDESC*) {
  return DSERR_ALREADYINITIALIZED;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1,
                                 void** part2, DWORD* bytes2, DWORD flags) {
  if (m_primary) return DSERR_PRIOLEVELNEEDED;
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD write = 0;
    // This call takes the mixer lock, so Lock must not hold it here.
    GetCurrentPosition(nullptr, &write);
    // Brings a cursor at the very end back inside: write cursor 4000 in a 4000-byte buffer becomes
    // offset 0.
    offset = write % m_bytes;
  }
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = m_bytes;
  }
  // Guarantees offset < m_bytes, so the subtraction below cannot wrap around.
  if (offset >= m_bytes || bytes == 0 || bytes > m_bytes) return DSERR_INVALIDPARAM;
  uint8_t* memory = m_memory->data();
  // A range past the end is split: 1000 bytes from offset 3600 of 4000 give 400 bytes there and
  // 600 from the start. The pointers lead straight into the playing memory; nothing is copied or
  // held back from the mixer.
  const DWORD first = std::min(bytes, m_bytes - offset);
  *part1 = memory + offset;
  *bytes1 = first;
  if (part2) *part2 = bytes > first ? memory : nullptr;
  // A caller that passes no part2 is told of no second part, even where the range wraps.
  if (bytes2) *bytes2 = bytes > first && part2 ? bytes - first : 0;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (m_primary) return DSERR_PRIOLEVELNEEDED;
  const uint8_t* memory = m_memory->data();
  auto inside = [&](void* p, DWORD n) {
    // A null part is accepted only with a zero length, which is how an unsplit lock comes back.
    if (!p) return n == 0;
    const uint8_t* at = static_cast<const uint8_t*>(p);
    return at >= memory && at + n <= memory + m_bytes;
  };
  // Checking is the whole work: the samples were written in place and need no transfer.
  if (!part1 || !inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  host::CAudioMixer& mixer = m_device.m_audio->Mixer();
  // The primary buffer only keeps a play state; it adds no sound of its own and so does not become
  // a voice.
  if (!m_primary) mixer.AddVoice(this);
  std::lock_guard<std::mutex> lock(mixer.Lock());
  m_playing = true;
  m_looping = m_primary || (flags & DSBPLAY_LOOPING) != 0;
  // The end is not a valid place to loop from, so a buffer that had run out starts again at frame
  // 0.
  if (m_looping && FrameCount() && m_position >= FrameCount() * kOne) m_position = 0;
  ResetChunk();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  std::lock_guard<std::mutex> lock(MixLock());
  if (m_playing) {
    // Mixing runs ahead of what is heard, so the position is taken back to the play cursor. This
    // must precede clearing m_playing, since PlayPosition stops interpolating once that is false.
    m_position = PlayPosition();
    m_playing = false;
    SignalStop();
  }
  ResetChunk();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
  if (m_primary) return DSERR_INVALIDCALL;
  if (position >= m_bytes) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  // Rounds down to a whole frame: byte 10 at 4 bytes a frame becomes frame 2, which is byte 8.
  m_position = uint64_t(position / m_format.nBlockAlign) << 32;
  ResetChunk();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (!m_primary) return DSERR_INVALIDCALL;
  // A device whose cooperative level was not set is still at 0 and is refused here as well.
  if (m_device.m_level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!PlayableFormat(format)) return DSERR_BADFORMAT;
  std::lock_guard<std::mutex> lock(MixLock());
  // Changes what GetFormat reports; Mix leaves the primary buffer out and does not use it.
  m_format = *format;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD frequency) {
  if (!(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL &&
      (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  // Mix reads it at each call, so a playing buffer changes pitch from the next chunk on.
  m_frequency = frequency;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
  if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  m_pan = pan;
  // Mix uses the finished gains and not m_pan, so they are worked out again under the same lock.
  UpdateGains();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
  if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  m_volume = volume;
  UpdateGains();
  return DS_OK;
}
