// The engine's log gathered into a text.
#include "authoring/EngineLog.h"

#include "host/DebugOutput.h"

namespace authoring {

// While an object lives, the log flag reads as on and debug text collects in m_text; the
// destructor detaches that string and restores the previous reader.
CEngineLogText::CEngineLogText() : m_previousReader(SetLogFlagReader([] { return true; })) {
  StartDebugLog(nullptr, false, true);
  host::SetDebugSink(
      [](const char* text, void* user) { static_cast<std::string*>(user)->append(text); }, &m_text);
}

CEngineLogText::~CEngineLogText() {
  host::SetDebugSink(nullptr, nullptr);
  SetLogFlagReader(m_previousReader);
}

}  // namespace authoring
