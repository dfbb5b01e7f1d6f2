// Debugger output channel.
#include "host/DebugOutput.h"

#include <mutex>

namespace host {
namespace {
// Passes texts to one process-wide sink, with the mutex keeping it and its user pointer a matching
// pair. The sink runs under that mutex, so it must not call these functions itself.
std::mutex g_sinkMutex;
DebugSink g_sink = nullptr;
void* g_sinkUser = nullptr;
}  // namespace

void OutputDebugText(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink) g_sink(text, g_sinkUser);
}

DebugSink GetDebugSink() {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  return g_sink;
}

DebugSink SetDebugSink(DebugSink sink, void* user) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  DebugSink old = g_sink;
  g_sink = sink;
  g_sinkUser = user;
  return old;
}

}  // namespace host
