#pragma once
// A request to end the program: set by SIGINT or SIGTERM (once the
// handlers are installed) or by a call, and polled by the long-running
// loops (the main loop, document loading, the warm-up) so that they stop
// at their next step and the program ends through its ordinary quit path.
// The flag is safe to set from a signal handler and to read from any
// thread.

namespace Tessarine::Platform {

// Installs the handlers of SIGINT and SIGTERM. Each takes one signal: it
// records the request and gives the signal back its default action, so a
// second one ends a program that is not quitting.
void InstallQuitSignalHandlers();

// Records a request (signal: the one that asked, 0 for none).
void RequestQuit(int signal);
bool IsQuitRequested();
// The signal that asked for the quit; 0 when none did or none was asked.
int GetQuitSignal();
// Forgets the request (tests, and a program that goes on after all).
void ClearQuitRequest();

} // namespace Tessarine::Platform
