// Log capture for tests.
#include "support/LogCapture.h"

#include "host/DebugOutput.h"

namespace testsupport {

// Gathers debug channel text through a static sink that gets the object back as its user pointer.
// Both destructors clear the sink instead of restoring an earlier one, so captures must not
// overlap. LogCapture also restores the previous flag reader.
LogCapture::LogCapture() {
  m_previousReader = SetLogFlagReader([] { return true; });
  StartDebugLog(nullptr, false, true);
  host::SetDebugSink(&LogCapture::Sink, this);
}

LogCapture::~LogCapture() {
  host::SetDebugSink(nullptr, nullptr);
  SetLogFlagReader(m_previousReader);
}

void LogCapture::Sink(const char* text, void* user) {
  static_cast<LogCapture*>(user)->m_text += text;
}

DebugChannelCapture::DebugChannelCapture() { host::SetDebugSink(&DebugChannelCapture::Sink, this); }

DebugChannelCapture::~DebugChannelCapture() { host::SetDebugSink(nullptr, nullptr); }

void DebugChannelCapture::Sink(const char* text, void* user) {
  static_cast<DebugChannelCapture*>(user)->m_text += text;
}

}  // namespace testsupport
