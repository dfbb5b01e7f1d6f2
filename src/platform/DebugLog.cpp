// Debug log: the message log with its banner, DebugPrint and the debugger stream.
#include "platform/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/DebugOutput.h"

namespace {
// Formats printf-style text and sends it to a log file, the debugger or both. LogMessage works
// only while the reader reports the log flag on, and follows the two switches that StartDebugLog
// sets along with the path. DebugPrint and DebugStream skip the flag and go through
// ToDebuggerFunction, which uses the installed output function or else the host's. If the host has
// no sink, StartDebugLog makes the file that sink, so debugger text is logged too.
LogFlagReader g_logFlagReader = nullptr;
bool g_toDebugger = true;
bool g_toFile = true;
std::string g_logPath;
DebugOutputFn g_debugOutput = nullptr;

constexpr size_t kMessageBytes = 65536;
constexpr size_t kPrintBytes = 512;

const char kRule[] = "//=========================================//";

bool EndsWithNewline(const char* text) {
  size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == '\n';
}

// The current local time in the ctime form, "Mon Mar 06 10:15:00 2006\n", whatever the locale.
std::string LocalTimeText() {
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, local.tm_year + 1900);
  return text;
}

void AppendToFile(const char* text, bool newline) {
  // Opening and closing for each text gets it out of the program's buffers at once, so a later
  // crash does not lose it. If the open fails, the text is dropped.
  FILE* f = std::fopen(g_logPath.c_str(), "a");
  if (!f) return;
  std::fputs(text, f);
  if (!newline) std::fputs("\n", f);
  std::fclose(f);
}

// With no debugger listening, the texts passed to the debugger channel (the host's reports,
// device traces) go into the log file while it runs.
void DebuggerToFile(const char* text, void*) {
  // True writes the text as it came, so a line handed over in pieces is not broken up.
  if (g_toFile && IsLogEnabled()) AppendToFile(text, true);
}

void ToDebuggerFunction(const char* text) {
  if (g_debugOutput)
    g_debugOutput(text);
  else
    host::OutputDebugText(text);
}
}  // namespace

LogFlagReader SetLogFlagReader(LogFlagReader reader) {
  LogFlagReader old = g_logFlagReader;
  g_logFlagReader = reader;
  return old;
}

bool IsLogEnabled() { return g_logFlagReader && g_logFlagReader(); }

bool StartDebugLog(const char* path, bool toFile, bool toDebugger) {
  if (!IsLogEnabled()) return true;
  g_toDebugger = toDebugger;
  if (!path) {
    g_toFile = false;
    return true;
  }
  if (FILE* f = std::fopen(path, "w")) std::fclose(f);
  g_logPath = path;
  g_toFile = toFile;
  // A sink that is already there is kept. Ours goes in before the banner, so no banner line
  // reaches the file twice.
  if (!host::GetDebugSink()) host::SetDebugSink(&DebuggerToFile, nullptr);

  LogMessage("%s", kRule);
  LogMessage("%s", "// Ombra - script debugging log           =//");
  LogMessage("%s", kRule);
  LogMessage("// Debugging : %s", LocalTimeText().c_str());
  LogMessage("%s", kRule);
  return true;
}

void LogMessage(const char* format, ...) {
  if (!IsLogEnabled() || !format || !*format) return;
  // One buffer per thread, so threads do not overwrite each other's text. A message is cut at
  // 65535 characters; if that removes its newline, one is added below.
  static thread_local std::vector<char> buffer(kMessageBytes);
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  const char* text = buffer.data();
  bool newline = EndsWithNewline(text);

  // The debugger channel that lands in the file already is not given the text a second time.
  if (g_toDebugger && host::GetDebugSink() != &DebuggerToFile) {
    host::OutputDebugText(text);
    if (!newline) host::OutputDebugText("\n");
  }
  if (g_toFile) AppendToFile(text, newline);
}

DebugOutputFn GetDebugOutput() { return g_debugOutput; }

DebugOutputFn SetDebugOutput(DebugOutputFn fn) {
  DebugOutputFn old = g_debugOutput;
  g_debugOutput = fn;
  return old;
}

void DebugPrint(const char* format, ...) {
  if (!format) return;
  // Cuts the text at 511 characters and, unlike LogMessage, adds no newline.
  char buffer[kPrintBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ToDebuggerFunction(buffer);
}

DebugStreamBuf::DebugStreamBuf() : m_buffer(new char[kCapacity]), m_position(m_buffer) {
  // With no put area, every character written reaches overflow, which does the buffering itself.
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
}

DebugStreamBuf::~DebugStreamBuf() { delete[] m_buffer; }

void DebugStreamBuf::PassOn() {
  *m_position = '\0';
  m_position = m_buffer;
  ToDebuggerFunction(m_buffer);
}

DebugStreamBuf::int_type DebugStreamBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) {
    PassOn();
    return 0;
  }
  *m_position++ = traits_type::to_char_type(ch);
  // Passing on at 1023 characters leaves the last of the 1024 bytes for PassOn's terminator; a
  // longer line comes out in pieces.
  if (ch == '\n' || m_position - m_buffer >= m_capacity - 1) PassOn();
  return 0;
}

namespace {
// Defined before DebugStream so that it is built first and destroyed last.
DebugStreamBuf g_debugStreamBuf;
}
std::ostream DebugStream(&g_debugStreamBuf);
