// Termination signals (SIGINT, SIGTERM) handed to one handler of the program.
#pragma once

namespace host {

using SignalHandler = void (*)(int signal);

// Installs handler for SIGINT and SIGTERM; null puts the default actions back. The handler runs
// in signal context: it may only do async-signal-safe work.
void SetTerminationHandler(SignalHandler handler);

// Puts the default action of the signal back and raises it again: the process ends by it.
[[noreturn]] void EndBySignal(int signal);

}  // namespace host
