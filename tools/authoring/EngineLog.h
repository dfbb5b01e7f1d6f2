// The engine's log gathered into a text while an object of this class lives, so that a tool can
// give the engine's own reason for refusing a file.
#pragma once

#include <string>

#include "platform/DebugLog.h"

namespace authoring {

class CEngineLogText {
 public:
  CEngineLogText();   // turns the log on, into this text
  ~CEngineLogText();  // turns it off again; debugger texts go back to standard error
  CEngineLogText(const CEngineLogText&) = delete;
  CEngineLogText& operator=(const CEngineLogText&) = delete;

  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
  LogFlagReader m_previousReader;
};

}  // namespace authoring
