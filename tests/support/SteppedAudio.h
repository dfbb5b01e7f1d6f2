// Test audio: installs a stepped host audio device for the scope and puts the previous back.
#pragma once

#include <memory>

#include "host/Audio.h"

namespace testsupport {

class SteppedAudio {
 public:
  explicit SteppedAudio(int rate = host::CHostAudio::kDefaultRate);
  ~SteppedAudio();
  SteppedAudio(const SteppedAudio&) = delete;
  SteppedAudio& operator=(const SteppedAudio&) = delete;

  host::CSteppedAudio& Device() { return *m_device; }
  // Mixes frames now; the output is interleaved stereo.
  const std::vector<int16_t>& Step(int frames) { return m_device->Step(frames); }

 private:
  host::CSteppedAudio* m_device;
  std::unique_ptr<host::CHostAudio> m_previous;
};

}  // namespace testsupport
