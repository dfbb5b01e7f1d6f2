// Debugger output: where the engine's debugger texts go (standard error unless a sink is set).
#pragma once

namespace host {

using DebugSink = void (*)(const char* text, void* user);

// Passes one text to the debugger channel, unchanged (no newline is added).
void OutputDebugText(const char* text);

// Installs a sink that receives every text instead of standard error; null restores it.
// Returns the previous sink.
DebugSink SetDebugSink(DebugSink sink, void* user);

}  // namespace host
