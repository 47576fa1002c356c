// Command pipes behind FLIB handles: the handle's stream becomes this
// process's end of a pipe to or from a child started without a shell
// (flibPipe.h), and the child is attached so that closing the handle waits
// for it.
#include "sdk/fbx/components/iff/flibPipes.h"

#include "sdk/fbx/components/iff/flibPipe.h"
#include "sdk/fbx/components/iff/flibSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Tessarine::fbx {

namespace {

// The stream on this process's end of the pipe; the descriptor is closed on failure.
FILE* pipeStream(int fd, const char* mode)
{
    FILE* stream = ::fdopen(fd, mode[0] == 'r' ? "rb" : "wb");
    if (stream == nullptr) {
        flibSetSystemError(errno);
        ::close(fd);
    }
    return stream;
}

} // namespace

bool flibPipeAvailable() { return true; }

bool flibLocateDriver(const std::string& driver, std::string& directory)
{
    const char* found = flibFindDriver(driver.c_str());
    if (found == nullptr) return false;
    directory = found;
    return true;
}

template <class W>
bool flibStartPipe(flibHandle<W>* handle, const char* command, const char* mode)
{
    flibPipeEnd end;
    if (!flibPipeStart(command, mode, -1, end)) return false;
    FILE* stream = pipeStream(end.fd, mode);
    if (stream == nullptr) {
        flibWaitChild(end.child);
        return false;
    }
    handle->stream = stream;
    handle->childProcess = end.child;
    return true;
}

template <class W>
bool flibStartFilter(flibHandle<W>* handle, const char* command, const char* mode)
{
    // The command reads (or writes) the handle's own file; only a regular
    // file can be handed over, from its start.
    if (handle->stream == nullptr) {
        flibSetSystemError(EBADF);
        return false;
    }
    const int fd = ::fileno(handle->stream);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        flibSetSystemError(ESPIPE);
        return false;
    }
    std::fflush(handle->stream);
    if (mode[0] == 'r' && ::lseek(fd, 0, SEEK_SET) != 0) {
        flibSetSystemError(errno);
        return false;
    }
    flibPipeEnd end;
    if (!flibPipeStart(command, mode, fd, end)) return false;
    FILE* stream = pipeStream(end.fd, mode);
    if (stream == nullptr) {
        flibWaitChild(end.child);
        return false;
    }
    // The child holds its own copy of the file's descriptor.
    std::fclose(handle->stream);
    handle->stream = stream;
    handle->childProcess = end.child;
    handle->pushBack.clear();
    handle->flags |= flibFlagSequential;
    handle->extent = handle->size = static_cast<typename W::Offset>(-16);
    handle->contexts.clear();
    handle->contexts.emplace_back();
    return true;
}

void flibWaitChild(pid_t child) { (void)flibWaitChildStatus(child); }

template bool flibStartPipe(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartPipe(flibHandle<flibWidth8>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth8>*, const char*, const char*);

} // namespace Tessarine::fbx
