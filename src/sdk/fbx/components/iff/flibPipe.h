#pragma once
// FLIB's child commands and pipes.
//
// Commands are started with posix_spawn from an argument vector: the command
// line is split at blanks and tabs (no quoting, no shell), the program is
// looked up along PATH. Command lines over flibMaxCommandLine (511) characters, and lines holding
// '<', '>' or '|' (redirections that only a shell would give meaning to), are
// refused. Pipes come from pipe2 with close-on-exec, so the child inherits
// only the ends it is given.
//
// Nothing here is reached from a file name unless the caller of FLIB's open
// asked for commands explicitly; the cache road never does.

#include "sdk/fbx/components/iff/flibPipes.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Tessarine::fbx {

// Starts the command with the given standard input and output descriptors
// (-1: the process's own) and the process's own standard error. The process
// id, or -1 with FLIB error 40.
pid_t flibSpawn(const char* commandLine, int inputFd, int outputFd);
// Starts the command on the process's own streams and waits for it: 0 after
// it ended, -1 when it could not be started or the wait failed.
int flibSystem(const char* commandLine);
// Waits for a child without time limit: its exit status (128 + the signal
// when a signal ended it), -1 when the wait failed.
int flibWaitChildStatus(pid_t child);

// A started command behind a pipe: the end this process keeps (close-on-exec)
// and the child.
struct flibPipeEnd {
    int fd = -1;
    pid_t child = -1;
};

// Starts the command with a pipe. Mode 'r...': the command's output is the
// pipe and its input `feedFd` (-1: the process's own); any other mode: the
// command's input is the pipe and its output `feedFd` (-1: the process's
// own). False with FLIB error 40 when the pipe or the command fails.
bool flibPipeStart(const char* commandLine, const char* mode, int feedFd, flibPipeEnd& out);

// Writes to a pipe without the process receiving SIGPIPE when the reader
// has gone: the bytes written, or -1 with errno (EPIPE then).
ssize_t flibPipeWrite(int fd, const void* bytes, size_t count);

// The handle-level pipes and filters (flibStartPipe, flibStartFilter in
// flibPipes.h) put flibPipeStart's kept end under a FLIB handle and attach
// the child, which flibCloseStream waits for with flibWaitChild.

} // namespace Tessarine::fbx
