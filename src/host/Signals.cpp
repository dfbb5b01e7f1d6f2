// Termination signals over sigaction.
#include "host/Signals.h"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace host {

// Routes both termination signals to one handler, and lets the process die by a signal's default
// action so that its parent sees which signal ended it.
void SetTerminationHandler(SignalHandler handler) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = handler ? handler : SIG_DFL;
  for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

void EndBySignal(int signal) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // blocked while its own handler runs
  std::raise(signal);
  // Reached only if raise returns; SIGTERM (15) then gives exit status 143.
  std::_Exit(128 + signal);
}

}  // namespace host
