// What the sound library's files share among themselves: lock guards, the WAV reader that the
// file forms own, and the software-3D computation.
#pragma once

#include <string>

#include "host/Sync.h"
#include "sound/library/SoundManager.h"

namespace soundlib {

// Holds a critical section that may not exist yet (before Initialize).
class CMaybeLock {
 public:
  explicit CMaybeLock(host::CCriticalSection* section) : m_section(section) {
    if (m_section) m_section->Enter();
  }
  ~CMaybeLock() {
    if (m_section) m_section->Leave();
  }
  CMaybeLock(const CMaybeLock&) = delete;
  CMaybeLock& operator=(const CMaybeLock&) = delete;

 private:
  host::CCriticalSection* m_section;
};

// The library's own WAV reader (the user of the file forms' callbacks).
struct WaveFileReader;
WaveFileReader* NewWaveReader(CSoundManager* manager);
void DeleteWaveReader(void* reader);
int WaveFileInfo(const char* name, uint32_t* dataBytes, uint32_t* samplesPerSec,
                 uint32_t* bitsPerSample, uint32_t* channels, void* reader);
int WaveFileRead(void* destination, uint32_t bytes, void* reader);
int32_t WaveFileSeek(int32_t offset, int origin, void* reader);
int WaveFileClose(void* reader);
// After an information call: the format tag read, and why the file was refused, in English
// (null when it was not; the log has it in its own words). A format the mixer does not play
// (PlayableFormat) is refused there.
uint16_t WaveFileFormatTag(void* reader);
const char* WaveFileRefusal(void* reader);

// Exactly one of the 3D and 2D bits (0x01, 0x02) of open flags or buffer types.
inline bool OneMode(uint32_t flags) { return (flags & 0x03) == 0x01 || (flags & 0x03) == 0x02; }

// A format the mixer plays: PCM of 8 or 16 bits, one or two channels, 100 to 100000 Hz.
inline bool PlayableFormat(uint32_t rate, uint32_t bits, uint32_t channels) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 &&
         rate <= 100000;
}

// Why a format is refused, with what the mixer plays: in the log's words and in the tools'
// (English). Tag 3 tells floating-point samples.
std::string UnplayableFormatLog(uint16_t tag, uint32_t bits, uint32_t channels, uint32_t rate);
std::string UnplayableFormatText(uint16_t tag, uint32_t bits, uint32_t channels, uint32_t rate);

// Volume (0..100) and pan (-100..100) of a source for the listener, in software.
void Software3D(const DS3DLISTENER& listener, const DS3DBUFFER& source, double* level, double* pan);

}  // namespace soundlib

// The sound form of an instance operation: each used slot in slot order, stopping at the first
// failure.
template <class Action>
int CSoundManager::ForEachInstance(SoundData* sound, Action action) {
  if (!CheckOpen()) return 0;
  if (!sound || sound->tag != kSoundDataTag) return Fail(SM_ERR_ARGUMENT, 1);
  const std::vector<int> slots = sound->slots;
  for (int slot : slots) {
    SoundInstance* instance = GetInstance(slot);
    if (instance && !action(instance)) return 0;
  }
  return 1;
}
