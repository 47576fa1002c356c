// Command pipes behind FLIB handles: the handle's stream becomes this process's end of a pipe to a child
// started without a shell (flibPipe.h); flibCloseStream waits for the child.
#include "sdk/fbx/components/iff/flibPipes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "sdk/fbx/components/iff/flibPipe.h"
#include "sdk/fbx/components/iff/flibSearch.h"

namespace Tessarine::fbx {

namespace {

// Puts the pipe end under the handle: a sequential stream of unknown size, the child attached.
template <class W>
bool adoptPipe(flibHandle<W>* handle, const flibPipeEnd& end, const char* mode)
{
    FILE* stream = ::fdopen(end.fd, mode[0] == 'r' ? "rb" : "wb");
    if (!stream) {
        const int error = errno;
        ::close(end.fd);
        flibWaitChildStatus(end.child);
        flibSetSystemError(error);
        return false;
    }
    if (handle->stream && !(handle->flags & flibFlagStandard)) std::fclose(handle->stream);
    handle->stream = stream;
    handle->childProcess = end.child;
    handle->pushBack.clear();
    handle->flags &= ~(flibFlagStandard | flibFlagMemory | flibFlagMapped);
    handle->flags |=
            flibFlagSequential | flibFlagLastRead | flibFlagLastWrite | (mode[0] == 'r' ? flibFlagRead : flibFlagWrite);
    handle->extent = handle->size = static_cast<typename W::Offset>(-16);
    handle->contexts.clear();
    handle->contexts.emplace_back();
    return true;
}

} // namespace

bool flibPipeAvailable() { return true; }

bool flibLocateDriver(const std::string& driver, std::string& directory)
{
    const char* found = flibFindDriver(driver.c_str());
    if (!found) return false;
    directory = found;
    return true;
}

template <class W>
bool flibStartPipe(flibHandle<W>* handle, const char* command, const char* mode)
{
    flibPipeEnd end;
    if (!flibPipeStart(command, mode, -1, end)) return false;
    return adoptPipe(handle, end, mode);
}

template <class W>
bool flibStartFilter(flibHandle<W>* handle, const char* command, const char* mode)
{
    if (!handle->stream) {
        flibSetError(flibErrArguments);
        return false;
    }
    const int descriptor = ::fileno(handle->stream);
    if (mode[0] == 'r') {
        // The command reads the file from its start; bytes already pushed back on a stream cannot be fed again.
        if ((handle->flags & flibFlagSequential) || ::lseek(descriptor, 0, SEEK_SET) != 0) {
            flibSetError(flibErrNotSupported);
            return false;
        }
    } else if (std::fflush(handle->stream) != 0) {
        flibSetSystemError(errno);
        return false;
    }
    flibPipeEnd end;
    if (!flibPipeStart(command, mode, descriptor, end)) return false;
    // The child holds its own copy of the file's descriptor; the handle's stream becomes the pipe.
    return adoptPipe(handle, end, mode);
}

int flibWaitChild(pid_t child) { return child > 0 ? flibWaitChildStatus(child) : -1; }

template bool flibStartPipe(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartPipe(flibHandle<flibWidth8>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth4>*, const char*, const char*);
template bool flibStartFilter(flibHandle<flibWidth8>*, const char*, const char*);

} // namespace Tessarine::fbx
