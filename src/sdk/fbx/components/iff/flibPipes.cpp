// Command pipes behind FLIB handles. Until the process layer is wired in, no command is ever started: every
// pipe, driver and filter open fails with "not supported".
#include "sdk/fbx/components/iff/flibPipes.h"

#include <sys/wait.h>

#include <cerrno>

namespace Tessarine::fbx {

// TEMPORARY: the process layer (spawning with an argument vector over pipes) replaces these.
bool flibPipeAvailable() { return false; }

bool flibLocateDriver(const std::string&, std::string&) { return false; }

template <class W>
bool flibStartPipe(flibHandle<W>*, const char*, const char*)
{
    flibSetError(flibErrNotSupported);
    return false;
}

template <class W>
bool flibStartFilter(flibHandle<W>*, const char*, const char*)
{
    flibSetError(flibErrNotSupported);
    return false;
}

void flibWaitChild(pid_t child)
{
    if (child <= 0) return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

template bool flibStartPipe(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartPipe(flibHandle<flibWidth8>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth8>*, const char*, const char*);

} // namespace Tessarine::fbx
