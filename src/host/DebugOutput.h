// Debugger output: where the engine's debugger texts go. As with no debugger listening, they go
// nowhere unless a sink is set (the debug log sets one that writes them into its file).
#pragma once

namespace host {

using DebugSink = void (*)(const char* text, void* user);

// Passes one text to the debugger channel, unchanged (no newline is added).
void OutputDebugText(const char* text);

// Installs a sink that receives every text; null drops them again. Returns the previous sink.
DebugSink SetDebugSink(DebugSink sink, void* user);
DebugSink GetDebugSink();

}  // namespace host
