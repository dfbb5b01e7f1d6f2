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
LogFlagReader g_logFlagReader = nullptr;
bool g_toDebugger = true;
bool g_toFile = true;
std::string g_logPath;
DebugOutputFn g_debugOutput = nullptr;

constexpr size_t kMessageBytes = 65536;
constexpr size_t kPrintBytes = 512;
constexpr size_t kMaxPathChars = 259;

const char kRule[] = "//=========================================//";

bool EndsWithNewline(const char* text) {
  size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == '\n';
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
  g_logPath.assign(path, strnlen(path, kMaxPathChars));
  g_toFile = toFile;

  LogMessage("%s", kRule);
  LogMessage("%s", "// Ombra - script debugging log           =//");
  LogMessage("%s", kRule);
  std::time_t now = std::time(nullptr);
  char when[64];
  std::tm local{};
  localtime_r(&now, &local);
  asctime_r(&local, when);  // the ctime form, newline included
  LogMessage("// Debugging : %s", when);
  LogMessage("%s", kRule);
  return true;
}

void LogMessage(const char* format, ...) {
  if (!IsLogEnabled() || !format || !*format) return;
  static thread_local std::vector<char> buffer(kMessageBytes);
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  const char* text = buffer.data();
  bool newline = EndsWithNewline(text);

  if (g_toDebugger) {
    host::OutputDebugText(text);
    if (!newline) host::OutputDebugText("\n");
  }
  if (g_toFile) {
    FILE* f = std::fopen(g_logPath.c_str(), "a");
    if (!f) return;
    std::fputs(text, f);
    if (!newline) std::fputs("\n", f);
    std::fclose(f);
  }
}

DebugOutputFn GetDebugOutput() { return g_debugOutput; }

DebugOutputFn SetDebugOutput(DebugOutputFn fn) {
  DebugOutputFn old = g_debugOutput;
  g_debugOutput = fn;
  return old;
}

void DebugPrint(const char* format, ...) {
  if (!format) return;
  char buffer[kPrintBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ToDebuggerFunction(buffer);
}

DebugStreamBuf::DebugStreamBuf() : m_buffer(new char[kCapacity]), m_position(m_buffer) {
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
  if (ch == '\n' || m_position - m_buffer >= m_capacity - 1) PassOn();
  return 0;
}

namespace {
DebugStreamBuf g_debugStreamBuf;
}
std::ostream DebugStream(&g_debugStreamBuf);
