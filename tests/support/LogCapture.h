// Test fixture helper: turns the debug log on and collects what reaches the debugger channel.
#pragma once

#include <string>

#include "platform/DebugLog.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Text() const { return m_text; }
  bool Contains(const std::string& piece) const { return m_text.find(piece) != std::string::npos; }
  void Clear() { m_text.clear(); }

 private:
  static void Sink(const char* text, void* user);
  std::string m_text;
  LogFlagReader m_previousReader;
};

// Collects what reaches the debugger channel while the log goes on as it was set up (an
// engine's log file too).
class DebugChannelCapture {
 public:
  DebugChannelCapture();
  ~DebugChannelCapture();
  DebugChannelCapture(const DebugChannelCapture&) = delete;
  DebugChannelCapture& operator=(const DebugChannelCapture&) = delete;

  const std::string& Text() const { return m_text; }
  bool Contains(const std::string& piece) const { return m_text.find(piece) != std::string::npos; }

 private:
  static void Sink(const char* text, void* user);
  std::string m_text;
};

}  // namespace testsupport
