// Orderly quit: a request from a signal, a script or the engine ends the task loop after the
// current pass; the application then shuts down in order and ends with the request's status.
#pragma once

// Asks for an orderly quit with this process status; the first request's status stands. Also
// stops the running scripts (see SetQuitListener). Async-signal-safe.
void RequestQuit(int status);
bool IsQuitRequested();
int RequestedQuitStatus();

// True from a request until the shutdown begins: a script still running is to be stopped.
bool ShouldInterruptScripts();
// The application's shutdown begins (its exit callback is about to run): scripts run normally
// again, unless a new request comes.
void BeginShutdown();

// Called at every request, in signal context when a signal made it: async-signal-safe work only.
using QuitListener = void (*)();
QuitListener SetQuitListener(QuitListener listener);  // returns the previous listener

// SIGINT and SIGTERM request a quit with status 128 + signal; a second one while a quit is
// pending ends the process by that signal at once. False puts the default actions back.
void HandleTerminationSignals(bool on);

// Test hook: no request, scripts not interrupted.
void ResetQuitForTest();
