// Test audio: a stepped device installed for the scope.
#include "support/SteppedAudio.h"

namespace testsupport {

SteppedAudio::SteppedAudio(int rate) {
  auto device = std::make_unique<host::CSteppedAudio>(rate);
  m_device = device.get();
  m_previous = host::SetAudio(std::move(device));
}

SteppedAudio::~SteppedAudio() { host::SetAudio(std::move(m_previous)); }

}  // namespace testsupport
