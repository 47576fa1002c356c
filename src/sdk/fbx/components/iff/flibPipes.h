#pragma once
// The bridge from FLIB's open to the command pipes and filters: a handle opened on "pipe:" or "|" names, on a
// driver, or through the "zcat" / "compress" filters runs a child process. Only names the caller explicitly
// allowed (flibNameAllowKinds / flibNameAllowFilters) come here; commands never run through a shell.

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "sdk/fbx/components/iff/flibFile.h"

namespace Tessarine::fbx {

// Longest command line accepted from a name.
constexpr size_t flibMaxCommandLine = 511;

// Whether child commands can be started at all in this build.
bool flibPipeAvailable();
// The folder along the drivers search path that holds the driver; false when there is none.
bool flibLocateDriver(const std::string& driver, std::string& directory);
// Reopens the handle on a pipe to or from the command (the handle's mode decides the direction).
template <class W>
bool flibStartPipe(flibHandle<W>* handle, const char* command, const char* mode);
// Runs the handle's open stream through the command ("zcat" on input, "compress" on output).
template <class W>
bool flibStartFilter(flibHandle<W>* handle, const char* command, const char* mode);
// Waits for a child process to end: its exit status, -1 when there was none to wait for.
int flibWaitChild(pid_t child);

} // namespace Tessarine::fbx
