// Debug log (printf-style, gated by the core's log flag) and the line-buffered debugger stream.
#pragma once

#include <ostream>
#include <streambuf>

// The core's log flag is read through this reader at every message. The core installs a reader
// that looks at an existing core without creating one; with no reader the log is silent.
using LogFlagReader = bool (*)();
LogFlagReader SetLogFlagReader(LogFlagReader reader);
bool IsLogEnabled();

// Sets the switches and the file path, empties the file and writes the banner.
// Does nothing (and returns true) while the log flag is off.
bool StartDebugLog(const char* path, bool toFile, bool toDebugger);

void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugOutputFn = void (*)(const char* text);
DebugOutputFn GetDebugOutput();
DebugOutputFn SetDebugOutput(DebugOutputFn fn);  // returns the previous function
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stream buffer that hands its text to the debugger-output function one line at a time.
class DebugStreamBuf : public std::streambuf {
 public:
  static constexpr int kCapacity = 1024;
  DebugStreamBuf();
  ~DebugStreamBuf() override;
  DebugStreamBuf(const DebugStreamBuf&) = delete;
  DebugStreamBuf& operator=(const DebugStreamBuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int_type underflow() override { return 0; }
  int sync() override { return 0; }

 private:
  void PassOn();
  char* m_buffer;
  char* m_position;
  int m_capacity = kCapacity;
};

extern std::ostream DebugStream;

// Nothing but a virtual destructor: the log keeps its state in globals.
class CDebugLog {
 public:
  virtual ~CDebugLog() = default;
};
