#pragma once
// A request to end the program: set by SIGINT or SIGTERM (once the
// handlers are installed) or by a call, and polled by the long-running
// loops (the main loop, document loading, the warm-up) so that they stop
// at their next step and the program ends through its ordinary quit path.
// The flag is safe to set from a signal handler and to read from any
// thread.

#include <cstdint>

namespace Tessarine::Platform {

// Installs the handlers of SIGINT and SIGTERM. Each takes one signal: it
// records the request and gives the signal back its default action, so a
// second one ends a program that is not quitting.
void InstallQuitSignalHandlers();

// Records a request (signal: the one that asked, 0 for none).
void RequestQuit(int signal);
bool IsQuitRequested();
// IsQuitRequested for the steps of a long loop: looked at on step 0 and
// every 65,536th step after it, false on the others. A loop that stops on it
// leaves its work half done: the code after the loop asks IsQuitRequested
// and gives the work up.
inline bool IsQuitRequestedAt(uint64_t step) { return (step & 0xFFFFu) == 0 && IsQuitRequested(); }
// The signal that asked for the quit; 0 when none did or none was asked.
int GetQuitSignal();
// Forgets the request (tests, and a program that goes on after all).
void ClearQuitRequest();

// A point of a long step a test may ask the program to signal itself at:
// when the environment's TESS_TEST_QUIT_AT names `point`, the first call
// with it raises SIGTERM, so that a played document is asked to quit at an
// exact place. Does nothing otherwise.
void SignalAtTestPoint(const char* point);

} // namespace Tessarine::Platform
