// The quit request shared by the signal handlers, the scripts and the task loop.
#include "platform/Quit.h"

#include <atomic>

#include "host/Signals.h"

namespace {

// Keeps a quit request in lock-free atomics, which signal handlers can write and the task loop can
// poll. RequestQuit sets the request and the interrupt flag, then calls the listener.
// BeginShutdown lowers only the interrupt flag, so the request stays visible.
std::atomic<bool> g_requested{false};
std::atomic<int> g_status{0};
std::atomic<bool> g_interrupt{false};
std::atomic<QuitListener> g_listener{nullptr};

// A lock held by the interrupted thread would hang a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<QuitListener>::is_always_lock_free);

void OnTerminationSignal(int signal) {
  // A pending request from a script counts too. A first SIGINT gives 128 + 2 = 130.
  if (g_requested.load()) host::EndBySignal(signal);
  RequestQuit(128 + signal);
}

}  // namespace

void RequestQuit(int status) {
  bool expected = false;
  if (g_requested.compare_exchange_strong(expected, true)) g_status = status;
  g_interrupt = true;
  if (QuitListener listener = g_listener.load()) listener();
}

bool IsQuitRequested() { return g_requested.load(); }
int RequestedQuitStatus() { return g_status.load(); }
bool ShouldInterruptScripts() { return g_interrupt.load(); }
void BeginShutdown() { g_interrupt = false; }

QuitListener SetQuitListener(QuitListener listener) { return g_listener.exchange(listener); }

void HandleTerminationSignals(bool on) {
  host::SetTerminationHandler(on ? &OnTerminationSignal : nullptr);
}

void ResetQuitForTest() {
  g_requested = false;
  g_status = 0;
  g_interrupt = false;
}
