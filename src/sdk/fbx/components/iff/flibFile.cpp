// FLIB file access: opening names, the write-behind buffer, reads with push-back, seeks, temporary copies and
// closing. One template serves the 32-bit and the 64-bit handles (flibFile.h).
#include "sdk/fbx/components/iff/flibFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <string_view>

#include "sdk/fbx/components/iff/flibPipes.h"
#include "sdk/fbx/components/iff/flibSearch.h"

namespace Tessarine::fbx {

namespace {

int32_t gError = 0;
int gSavedErrno = 0;
uint32_t gOptions = 0;
int gEofRetries = 0;
flibHandleLinks* gFirstHandle = nullptr;

constexpr int64_t kUnknownSize = -16;
constexpr int64_t kWriteBufferSize = 5242880;
constexpr int64_t kSmallForwardSkip = 256;
constexpr size_t kSequentialSkipPiece = 512;
constexpr size_t kCopyPiece = 16384;

void linkHandle(flibHandleLinks* handle)
{
    handle->previous = nullptr;
    handle->next = gFirstHandle;
    if (gFirstHandle) gFirstHandle->previous = handle;
    gFirstHandle = handle;
}

void unlinkHandle(flibHandleLinks* handle)
{
    if (handle->previous) handle->previous->next = handle->next;
    else if (gFirstHandle == handle) gFirstHandle = handle->next;
    if (handle->next) handle->next->previous = handle->previous;
    handle->next = handle->previous = nullptr;
}

enum class NameKind { Plain, Mapped, Pipe, Descriptor, Memory, Driver, Standard };

struct ParsedName {
    NameKind kind = NameKind::Plain;
    size_t rest = 0; // index of the path part
    int descriptor = -1;
    uintptr_t address = 0;
    int64_t memorySize = kUnknownSize;
    std::string command; // pipes and drivers
    bool valid = true;
};

template <class T>
bool parseNumber(std::string_view text, T& out)
{
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The name grammar. Without flibNameAllowKinds every name is a plain file.
ParsedName parseName(const std::string& name, const char* mode, uint32_t nameKinds)
{
    ParsedName parsed;
    if (!(nameKinds & flibNameAllowKinds)) return parsed;
    if (name == "stdin" || name == "stdout" || name == "stderr") {
        parsed.kind = NameKind::Standard;
        return parsed;
    }
    if (name.size() >= 2 && name[1] == ':') return parsed; // a drive letter
    const size_t colon = name.find(':');
    if (colon == std::string::npos) {
        if (mode[0] == 'r' && (gOptions & flibOptionMapAll)) parsed.kind = NameKind::Mapped;
        return parsed;
    }
    const std::string_view prefix(name.data(), colon);
    const std::string_view rest(name.data() + colon + 1, name.size() - colon - 1);
    parsed.rest = colon + 1;
    if (prefix == "mmap") {
        parsed.kind = NameKind::Mapped;
    } else if (prefix == "pipe") {
        parsed.kind = NameKind::Pipe;
        parsed.command = std::string(rest);
        parsed.valid = parsed.command.size() <= flibMaxCommandLine;
    } else if (prefix == "fd") {
        parsed.kind = NameKind::Descriptor;
        parsed.valid = parseNumber(rest, parsed.descriptor) && parsed.descriptor >= 0;
    } else if (prefix == "mem") {
        parsed.kind = NameKind::Memory;
        const size_t comma = rest.find(',');
        // A block must name its size: without one nothing would bound the copies into and out of it.
        parsed.valid = comma != std::string_view::npos && parseNumber(rest.substr(0, comma), parsed.address)
                       && parseNumber(rest.substr(comma + 1), parsed.memorySize) && parsed.memorySize >= 0
                       && parsed.address != 0;
    } else {
        parsed.kind = NameKind::Driver;
        if (prefix.size() > kFlibMaxDriverPrefix) {
            parsed.valid = false;
            return parsed;
        }
        const size_t at = prefix.find('@');
        const std::string driver(at == std::string_view::npos ? prefix : prefix.substr(at + 1));
        std::string directory;
        if (flibLocateDriver(driver, directory)) {
            parsed.command = directory + driver + (mode[0] == 'r' ? " read " : " write ") + std::string(rest);
            parsed.valid = parsed.command.size() <= flibMaxCommandLine;
        } else {
            parsed.kind = NameKind::Plain; // no such driver: the rest is a plain file
        }
    }
    return parsed;
}

// A name holding ".Z" followed by its end, a comma or a full stop (written through "compress").
bool hasCompressSuffix(const std::string& name)
{
    if (name.rfind("pipe:", 0) == 0 || (!name.empty() && name[0] == '|')) return false;
    return flibHasComponent(name.c_str(), "Z") == 1;
}

std::string streamMode(const char* mode, bool update)
{
    std::string text(1, mode[0]);
    if (update || std::strchr(mode, '+')) text += '+';
    text += "be";
    return text;
}

// Opens a file for the stream mode without waiting on a FIFO. Without the caller's permission for other kinds
// of name only regular files open: a device or FIFO named by a file could block a read forever or never end.
FILE* openFile(const std::string& path, const char* mode, uint32_t nameKinds, bool& notRegular)
{
    notRegular = false;
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || (!S_ISREG(status.st_mode) && !(nameKinds & flibNameAllowKinds))) {
        notRegular = true;
        ::close(descriptor);
        return nullptr;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = ::fdopen(descriptor, streamMode(mode, false).c_str());
    if (!stream) ::close(descriptor);
    return stream;
}

// Writes all bytes to a C stream, retrying interrupted writes; the bytes written.
int64_t writeStream(FILE* stream, const unsigned char* bytes, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        errno = 0;
        const size_t n = std::fwrite(bytes + done, 1, static_cast<size_t>(count - done), stream);
        done += static_cast<int64_t>(n);
        if (done < count) {
            if (errno == EINTR) {
                std::clearerr(stream);
                continue;
            }
            flibSetSystemError(errno ? errno : EIO);
            break;
        }
    }
    return done;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Global state.

int32_t flibGetError() { return gError; }
void flibSetError(int32_t code) { gError = code; }

void flibSetSystemError(int errorNumber)
{
    gSavedErrno = errorNumber;
    errno = errorNumber;
    gError = errorNumber != 0 ? flibErrSystem : 0;
}

void flibSetEofRetries(int count) { gEofRetries = std::max(count, 0); }

uint32_t flibSetOption(int option, int value)
{
    switch (option) {
    case 1:
        gOptions &= ~flibOptionCopyModeMask;
        gOptions |= value == 0 ? 0xF0u : value == 2 ? 0x10u : 0x00u;
        return gOptions;
    case 2:
        gOptions = value ? (gOptions | flibOptionMapAll) : (gOptions & ~flibOptionMapAll);
        break;
    case 3:
        gOptions = value ? (gOptions & ~flibOptionNoCompress) : (gOptions | flibOptionNoCompress);
        break;
    case 4:
        gOptions = value ? (gOptions & ~flibOptionNoDetect) : (gOptions | flibOptionNoDetect);
        break;
    default:
        break;
    }
    return static_cast<uint32_t>(option - 1);
}

uint32_t flibOptions() { return gOptions; }

int flibModeBits(const char* mode)
{
    if (!mode) return 0;
    return mode[0] == 'r' ? 1 : mode[0] == 'w' ? 2 : 0;
}

bool flibIsTerminal(const char* name, uint32_t nameKinds)
{
    if (!name) return false;
    const std::string text(name);
    int descriptor = -1;
    if (nameKinds & flibNameAllowKinds) {
        if (text == "stdin") return isatty(0) == 1;
        if (text == "stdout") return isatty(1) == 1;
        if (text == "stderr") return isatty(2) == 1;
        if (text.rfind("fd:", 0) == 0) {
            return parseNumber(std::string_view(text).substr(3), descriptor) && descriptor >= 0
                   && isatty(descriptor) == 1;
        }
        if (text.find(':') != std::string::npos && !(text.size() >= 2 && text[1] == ':')) return false;
    }
    descriptor = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return false;
    const bool terminal = isatty(descriptor) == 1;
    ::close(descriptor);
    return terminal;
}

bool flibCanWrite(const char* name)
{
    if (!name || !*name) return false;
    // Opened without O_TRUNC, created only when missing (and then removed again): nothing is emptied.
    const int descriptor = ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    if (errno != ENOENT) return false;
    const int created = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created < 0) return false;
    ::close(created);
    ::unlink(name);
    return true;
}

int flibOpenTemp()
{
    char name[kFlibNameBufferSize];
    const int descriptor = flibTempOpen(name, sizeof name, "floc");
    if (descriptor < 0) return -1;
    ::unlink(name); // no lasting name: the file goes with its descriptor
    return descriptor;
}

int64_t flibWriteAll(int descriptor, const void* bytes, int64_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(descriptor, data + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            flibSetSystemError(n < 0 ? errno : EIO);
            break;
        }
        done += n;
    }
    return done;
}

int flibOpenHandleCount()
{
    int count = 0;
    for (const flibHandleLinks* handle = gFirstHandle; handle; handle = handle->next) ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------------------------
// The handle operations.

namespace {

template <class W>
int64_t position(const flibHandle<W>* handle)
{
    return handle->contexts.back().offset;
}

template <class W>
void setPosition(flibHandle<W>* handle, int64_t value)
{
    handle->contexts.back().offset = static_cast<typename W::Offset>(value);
}

template <class W>
constexpr int64_t maxOffset()
{
    return std::numeric_limits<typename W::Offset>::max();
}

template <class W>
bool isSequentialFile(const flibHandle<W>* handle)
{
    return (handle->flags & flibFlagSequential) != 0;
}

template <class W>
void resetRoot(flibHandle<W>* handle, int64_t at)
{
    handle->contexts.clear();
    handle->contexts.emplace_back();
    handle->contexts.back().offset = static_cast<typename W::Offset>(at);
}

template <class W>
void destroyHandle(flibHandle<W>* handle)
{
    unlinkHandle(handle);
    delete handle;
}

} // namespace

template <class W>
uint32_t flibOps<W>::flags(const Handle* handle)
{
    return handle ? handle->flags : 0;
}

template <class W>
typename flibOps<W>::Handle* flibOps<W>::openSized(const char* name, const char* mode, size_t userByteCount,
                                                   uint32_t nameKinds)
{
    if (!name || !mode || (mode[0] != 'r' && mode[0] != 'w')) {
        gError = flibErrArguments;
        return nullptr;
    }
    auto* handle = new (std::nothrow) Handle();
    if (!handle) {
        gError = flibErrMemory;
        return nullptr;
    }
    handle->name = name;
    handle->nameKinds = nameKinds;
    handle->direction = flibModeBits(mode);
    handle->userBytes.assign(userByteCount, 0);
    linkHandle(handle);
    resetRoot(handle, 0);
    if (handle->direction == 2)
        setWriteBuffer(handle, static_cast<Offset>(std::min<int64_t>(kWriteBufferSize, maxOffset<W>())));
    return openHandle(handle, mode);
}

template <class W>
typename flibOps<W>::Handle* flibOps<W>::openHandle(Handle* handle, const char* mode)
{
    if (!handle) {
        gError = flibErrArguments;
        return nullptr;
    }
    auto fail = [handle](int32_t code) -> Handle* {
        if (code) gError = code;
        if (handle->stream && !(handle->flags & flibFlagStandard)) std::fclose(handle->stream);
        handle->stream = nullptr;
        if (!handle->temporaryPath.empty()) ::unlink(handle->temporaryPath.c_str());
        if (handle->childProcess > 0) flibWaitChild(handle->childProcess);
        handle->childProcess = -1;
        destroyHandle(handle);
        return nullptr;
    };
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) return fail(flibErrArguments);

    if ((handle->nameKinds & flibNameAllowKinds) && !handle->name.empty() && handle->name[0] == '|') {
        handle->name = "pipe:" + handle->name.substr(1);
    }
    const ParsedName parsed = parseName(handle->name, mode, handle->nameKinds);
    handle->pushBack.clear();
    errno = 0;
    gError = 0;
    if (!parsed.valid) return fail(flibErrArguments);
    handle->pathPart = parsed.rest;
    const std::string path = handle->name.substr(parsed.rest);
    const bool update = std::strchr(mode, '+') != nullptr;
    handle->flags = 0;
    handle->memory = nullptr;
    handle->memoryLimit = 0;
    handle->resolvedDirectory.clear();
    handle->writeFailed = false;
    handle->targetPath.clear();
    handle->temporaryPath.clear();

    switch (parsed.kind) {
    case NameKind::Plain:
    case NameKind::Mapped:
    case NameKind::Driver:
        if (!parsed.command.empty()) {
            // A driver found along the drivers path runs as a command; one that was not found leaves the rest of
            // the name as a plain file.
            if (!flibStartPipe(handle, parsed.command.c_str(), mode)) return fail(0);
            break;
        }
        if (path.empty()) return fail(flibErrArguments);
        if (mode[0] == 'r') {
            // Along the current search list (none by default: the name as given).
            const char* directory = flibFindFile(path.c_str(), mode);
            if (directory) {
                const std::string full = std::string(directory) + path;
                if (full.size() > kFlibMaxPathName) {
                    flibSetSystemError(ENAMETOOLONG);
                    return fail(flibErrSystem);
                }
                handle->resolvedDirectory = directory;
                bool notRegular = false;
                handle->stream = openFile(full, mode, handle->nameKinds, notRegular);
                if (notRegular) return fail(flibErrNotStream);
            } else {
                // A folder, device or FIFO is no stream to read a file from.
                struct stat status {};
                if (errno == EISDIR || (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))) {
                    if (!(handle->nameKinds & flibNameAllowKinds) || S_ISDIR(status.st_mode))
                        return fail(flibErrNotStream);
                    bool notRegular = false;
                    handle->stream = openFile(path, mode, handle->nameKinds, notRegular);
                }
            }
        } else {
            struct stat existing {};
            const bool exists = ::stat(path.c_str(), &existing) == 0;
            if (exists && !S_ISREG(existing.st_mode)) {
                // A device or pipe is opened as it is (when the caller allows such names): nothing to replace.
                if (!(handle->nameKinds & flibNameAllowKinds) || S_ISDIR(existing.st_mode))
                    return fail(flibErrNotStream);
                bool notRegular = false;
                handle->stream = openFile(path, mode, handle->nameKinds, notRegular);
                if (notRegular || S_ISDIR(existing.st_mode)) return fail(flibErrNotStream);
            } else {
                // Written next to the target and renamed over it when the handle closes.
                std::string temporary = path + ".XXXXXX";
                const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
                if (descriptor >= 0) {
                    ::fchmod(descriptor, exists ? (existing.st_mode & 07777) : 0644);
                    handle->stream = ::fdopen(descriptor, "w+b");
                    if (!handle->stream) {
                        ::close(descriptor);
                        ::unlink(temporary.c_str());
                    } else {
                        handle->targetPath = path;
                        handle->temporaryPath = temporary;
                    }
                }
            }
        }
        break;
    case NameKind::Descriptor:
        if (handle->stream && std::is_same_v<W, flibWidth8> && mode[0] == 'w') break; // an attached stream is kept
        {
            // The stream takes the descriptor's own access: a pipe's read end opened for update is copied (below).
            const int access = ::fcntl(parsed.descriptor, F_GETFL);
            const char* streamText = access < 0                         ? nullptr
                                     : (access & O_ACCMODE) == O_RDONLY ? "rb"
                                     : (access & O_ACCMODE) == O_WRONLY ? "wb"
                                                                        : nullptr;
            handle->stream = ::fdopen(parsed.descriptor, streamText ? streamText : streamMode(mode, false).c_str());
            break;
        }
    case NameKind::Memory:
        handle->flags |= flibFlagMemory;
        handle->memory = reinterpret_cast<unsigned char*>(parsed.address);
        handle->memoryLimit = std::min<int64_t>(parsed.memorySize, maxOffset<W>());
        break;
    case NameKind::Pipe:
        if (!flibPipeAvailable()) return fail(flibErrNotSupported);
        if (!flibStartPipe(handle, parsed.command.c_str(), mode)) return fail(0);
        break;
    case NameKind::Standard:
        handle->flags |= flibFlagStandard;
        handle->stream = handle->name == "stdin" ? stdin : handle->name == "stdout" ? stdout : stderr;
        break;
    }

    int64_t at = 0;
    if (handle->flags & flibFlagMemory) {
        // A block written anew holds no data yet (like a file opened for writing); the block's size still bounds
        // every copy.
        handle->extent = handle->size = mode[0] == 'w' ? 0 : static_cast<Offset>(handle->memoryLimit);
    } else {
        if (!handle->stream) {
            if (errno == 0) errno = ENOENT;
            flibSetSystemError(errno);
            return fail(flibErrSystem);
        }
        struct stat status {};
        if (::fstat(::fileno(handle->stream), &status) != 0) {
            flibSetSystemError(errno);
            return fail(flibErrSystem);
        }
        if (S_ISREG(status.st_mode)) {
            if (status.st_size > maxOffset<W>()) {
                flibSetSystemError(EFBIG);
                return fail(flibErrSystem);
            }
            handle->extent = handle->size = static_cast<Offset>(status.st_size);
            if (mode[0] == 'w') {
                at = status.st_size;
                if (at != 0) handle->flags |= flibFlagSequential;
            }
        } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)
                   || (status.st_mode & S_IFMT) == 0) {
            handle->flags |= flibFlagSequential;
        } else {
            return fail(flibErrNotStream);
        }
    }
    if (isSequentialFile(handle)) handle->extent = handle->size = static_cast<Offset>(kUnknownSize);
    resetRoot(handle, at);
    handle->flags |= flibFlagLastRead | flibFlagLastWrite;
    handle->flags |= mode[0] == 'r' ? flibFlagRead : flibFlagWrite;
    if (update) handle->flags |= flibFlagRead | flibFlagWrite;
    if (parsed.kind == NameKind::Driver && !parsed.command.empty()) handle->flags |= flibFlagDriver;

    if (isSequentialFile(handle) && mode[0] == 'r' && update) {
        if (copyToTemp(handle) != 0) return fail(0);
    }
    if (mode[0] == 'w' && (handle->nameKinds & flibNameAllowFilters) && !(gOptions & flibOptionNoCompress)
        && !isSequentialFile(handle) && hasCompressSuffix(handle->name)) {
        if (!flibPipeAvailable()) return fail(flibErrNotSupported);
        if (!flibStartFilter(handle, "compress", mode)) return fail(0);
    }
    if (mode[0] == 'r' && !(gOptions & flibOptionNoDetect) && !(handle->flags & flibFlagRaw)) {
        unsigned char first[2] = {};
        const Offset got = read(handle, first, 2);
        if (got <= 0) {
            // An empty input cannot be opened for reading.
            flibSetSystemError(parsed.kind == NameKind::Descriptor ? ENOENT : EPIPE);
            return fail(flibErrSystem);
        }
        unread(handle, first, got);
        gError = 0;
        // Compressed input is decompressed only when the caller allows filters; otherwise the bytes are data.
        if (got == 2 && first[0] == 0x1F && first[1] == 0x9D && (handle->nameKinds & flibNameAllowFilters)) {
            if (!flibPipeAvailable()) return fail(flibErrNotSupported);
            if (!flibStartFilter(handle, "zcat", mode)) return fail(0);
        }
    }
    if (isSequentialFile(handle) && mode[0] == 'w' && update) {
        const int descriptor = flibOpenTemp();
        FILE* copy = descriptor >= 0 ? ::fdopen(descriptor, "w+b") : nullptr;
        if (!copy) {
            if (descriptor >= 0) ::close(descriptor);
            return fail(flibErrSystem);
        }
        handle->finalDestination = handle->stream;
        handle->stream = copy;
        handle->flags &= ~(flibFlagSequential | flibFlagStandard);
        handle->extent = handle->size = 0;
        resetRoot(handle, 0);
    }
    return handle;
}

template <class W>
typename flibOps<W>::Handle* flibOps<W>::reopen(const char* name, const char* mode, Handle* handle)
{
    if (!handle) return openSized(name, mode, 0, flibNamePlain);
    if (handle->finalDestination) {
        const uint32_t kinds = handle->nameKinds;
        const std::string own = handle->name;
        close(handle);
        return openSized(name ? name : own.c_str(), mode, 0, kinds);
    }
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) {
        close(handle);
        gError = flibErrArguments;
        return nullptr;
    }
    finishAll(handle);
    if (handle->direction == flibModeBits(mode) && !isSequentialFile(handle) && std::strcmp(mode, "r") == 0
        && (!name || handle->name == name)) {
        seekDirect(handle, 0, 0);
        auto& root = handle->contexts.front();
        root.tag = 0;
        root.size = 0;
        root.groupType = 0;
        root.position = 0;
        root.flags = 0;
        return handle;
    }
    flushBuffer(handle);
    closeStream(handle);
    if (name) handle->name = name;
    handle->direction = flibModeBits(mode);
    if (handle->direction == 2 && !handle->writeBuffer)
        setWriteBuffer(handle, static_cast<Offset>(std::min<int64_t>(kWriteBufferSize, maxOffset<W>())));
    return openHandle(handle, mode);
}

template <class W>
int flibOps<W>::close(Handle* handle)
{
    if (!handle) {
        gError = flibErrArguments;
        return -1;
    }
    const int32_t saved = gError;
    gError = 0;
    bool dropped = false;
    if (handle->flags & flibFlagDeleteOnClose) {
        if (!handle->temporaryPath.empty()) {
            handle->writeFailed = true; // the temporary file goes; the named file stays as it was
        } else {
            dropped = ::unlink(handle->name.c_str() + handle->pathPart) == 0;
        }
    }
    (void)dropped;
    if (handle->flags & flibFlagWrite) finishAll(handle);
    flushBuffer(handle);
    flushStream(handle);
    handle->writeBuffer.reset();
    handle->capacity = handle->fill = handle->cursor = 0;
    resetRoot(handle, position(handle));
    int32_t failure = gError;
    if (failure) handle->writeFailed = true; // a failed close leaves the named file as it was
    const int result = closeStream(handle);
    if (!failure) failure = gError;
    destroyHandle(handle);
    if (failure) {
        gError = failure;
        return -1;
    }
    gError = saved;
    return result;
}

template <class W>
int flibOps<W>::closeUnfinished(Handle* handle)
{
    if (!handle) {
        gError = flibErrArguments;
        return -1;
    }
    // Nothing is finished: a plain file written through a temporary file is not replaced.
    handle->flags &= ~flibFlagWrite;
    if (!handle->temporaryPath.empty()) handle->writeFailed = true;
    return close(handle);
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::read(Handle* handle, void* buffer, Offset count)
{
    if (!handle || count <= 0 || !buffer) return 0;
    flushBuffer(handle);
    auto* out = static_cast<unsigned char*>(buffer);
    int64_t at = position(handle);
    int64_t wanted = std::min<int64_t>(count, maxOffset<W>() - std::max<int64_t>(at, 0));
    if (wanted <= 0) return 0;
    if (handle->flags & flibFlagMemory) {
        if (!handle->memory) return 0;
        const int64_t limit = std::min<int64_t>(handle->extent, handle->memoryLimit);
        const int64_t n = std::clamp<int64_t>(limit - at, 0, wanted);
        if (n > 0) std::memcpy(out, handle->memory + at, static_cast<size_t>(n));
        setPosition(handle, at + n);
        return static_cast<Offset>(n);
    }
    if (!handle->stream) return 0;
    int64_t done = 0;
    if (isSequentialFile(handle) && !handle->pushBack.empty()) {
        const int64_t served = std::min<int64_t>(wanted, static_cast<int64_t>(handle->pushBack.size()));
        std::memcpy(out, handle->pushBack.data(), static_cast<size_t>(served));
        handle->pushBack.erase(handle->pushBack.begin(), handle->pushBack.begin() + served);
        done = served;
        if (done == wanted) {
            setPosition(handle, at + done);
            return static_cast<Offset>(done);
        }
    }
    if (!isSequentialFile(handle) && (handle->flags & flibFlagLastWrite)) {
        if (::fseeko(handle->stream, at, SEEK_SET) != 0) {
            flibSetSystemError(errno);
            return 0;
        }
    }
    handle->flags = (handle->flags & ~flibFlagLastWrite) | flibFlagLastRead;
    const int before = errno;
    gSavedErrno = before;
    bool recorded = false;
    int retries = gEofRetries;
    while (done < wanted) {
        errno = 0;
        const size_t n = std::fread(out + done, 1, static_cast<size_t>(wanted - done), handle->stream);
        done += static_cast<int64_t>(n);
        if (n > 0) retries = gEofRetries;
        if (done >= wanted) break;
        if (std::ferror(handle->stream)) {
            if (errno == EINTR) {
                std::clearerr(handle->stream);
                continue;
            }
            flibSetSystemError(errno ? errno : EIO);
            recorded = true;
            break;
        }
        if (n == 0) {
            if (retries-- > 0) {
                std::clearerr(handle->stream);
                ::usleep(1000);
                continue;
            }
            break;
        }
    }
    if (!recorded) errno = before;
    setPosition(handle, at + done);
    if (handle->size != kUnknownSize && position(handle) > handle->size)
        handle->size = static_cast<Offset>(position(handle));
    return static_cast<Offset>(done);
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::write(Handle* handle, const void* bytes, Offset count)
{
    if (!handle || count <= 0 || !bytes) return 0;
    const int64_t at = position(handle);
    if (at < 0 || count > maxOffset<W>() - at) {
        flibSetSystemError(EFBIG);
        handle->writeFailed = true;
        return 0;
    }
    Offset written = 0;
    if (handle->flags & flibFlagMemory) {
        if (!handle->memory) return 0;
        // Every copy stays inside the block the name gave.
        const int64_t n = std::clamp<int64_t>(handle->memoryLimit - at, 0, count);
        if (n > 0) std::memcpy(handle->memory + at, bytes, static_cast<size_t>(n));
        if (n < count) gError = flibErrOverrun;
        setPosition(handle, at + n);
        written = static_cast<Offset>(n);
    } else {
        if (!handle->stream) return 0;
        if (!isSequentialFile(handle) && (handle->flags & flibFlagLastRead)) {
            flushBuffer(handle);
            if (std::fflush(handle->stream) != 0 || ::fseeko(handle->stream, at, SEEK_SET) != 0) {
                flibSetSystemError(errno ? errno : EIO);
            }
        }
        handle->flags = (handle->flags & ~flibFlagLastRead) | flibFlagLastWrite;
        written = writeBuffered(handle, bytes, count);
    }
    if (written < count) handle->writeFailed = true;
    const int64_t now = position(handle);
    if (handle->size != kUnknownSize && now > handle->size) handle->size = static_cast<Offset>(now);
    if (handle->extent != kUnknownSize && now > handle->extent) handle->extent = static_cast<Offset>(now);
    return written;
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::writeBuffered(Handle* handle, const void* bytes, Offset count)
{
    if (!handle || count <= 0 || !handle->stream) return 0;
    const auto* data = static_cast<const unsigned char*>(bytes);
    const int64_t at = position(handle);
    if (handle->writeBuffer && handle->cursor + count < handle->capacity) {
        std::memcpy(handle->writeBuffer.get() + handle->cursor, data, static_cast<size_t>(count));
        handle->cursor += count;
        handle->fill = std::max(handle->fill, handle->cursor);
        setPosition(handle, at + count);
        return count;
    }
    flushBuffer(handle);
    const int64_t done = writeStream(handle->stream, data, count);
    setPosition(handle, at + done);
    return static_cast<Offset>(done);
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::unread(Handle* handle, const void* bytes, Offset count)
{
    if (!handle || count <= 0) return 0;
    if (isSequentialFile(handle) && !(handle->flags & flibFlagMemory)) {
        const auto* data = static_cast<const unsigned char*>(bytes);
        handle->pushBack.insert(handle->pushBack.begin(), data, data + count);
        setPosition(handle, position(handle) - count);
        return count;
    }
    auto& context = handle->contexts.back();
    const Offset kept = context.position;
    const int failed = seek(handle, -count, 1);
    context.position = kept;
    return failed ? 0 : count;
}

template <class W>
int flibOps<W>::seek(Handle* handle, Offset offset, int whence)
{
    if (!handle) return gError = flibErrArguments;
    const int64_t at = position(handle);
    int64_t target = offset;
    if (whence == 1) {
        target = at + static_cast<int64_t>(offset);
    } else if (whence == 2) {
        if (handle->size == kUnknownSize) return gError = flibErrSeekFromEnd;
        target = static_cast<int64_t>(handle->size) - offset;
    }
    if (target == at) return 0;
    if (target < 0 || target > maxOffset<W>()) {
        flibSetSystemError(EINVAL);
        return gError;
    }
    const int64_t distance = target - at;
    if (isSequentialFile(handle) && !(handle->flags & flibFlagMemory)) {
        if (target < at) return gError = flibErrBackSeek;
        unsigned char scratch[kSequentialSkipPiece];
        int64_t left = distance;
        while (left > 0) {
            const Offset piece = static_cast<Offset>(std::min<int64_t>(left, sizeof scratch));
            const Offset got = read(handle, scratch, piece);
            if (got <= 0) return gError = flibErrOverrun;
            left -= got;
        }
    } else if (handle->flags & flibFlagMemory) {
        setPosition(handle, target);
    } else {
        if (distance > 0 && distance <= kSmallForwardSkip && handle->fill == 0
            && !(handle->flags & flibFlagLastWrite)) {
            // A short forward move reads through the stream's own buffer instead of seeking.
            unsigned char scratch[kSmallForwardSkip];
            if (read(handle, scratch, static_cast<Offset>(distance)) != distance) return gError = flibErrSystem;
        } else if (const int failed = seekDirect(handle, static_cast<Offset>(target), 0)) {
            return failed;
        }
    }
    auto& context = handle->contexts.back();
    if (context.tag != 0) context.position = static_cast<Offset>(context.position + distance);
    return 0;
}

template <class W>
int flibOps<W>::seekDirect(Handle* handle, Offset offset, int whence)
{
    if (!handle) return gError = flibErrArguments;
    const int64_t at = position(handle);
    int64_t target = offset;
    if (whence == 1) target = at + static_cast<int64_t>(offset);
    else if (whence == 2) {
        if (handle->size == kUnknownSize) return gError = flibErrSeekFromEnd;
        target = static_cast<int64_t>(handle->size) - offset;
    }
    if (target < 0 || target > maxOffset<W>()) {
        flibSetSystemError(EINVAL);
        return gError;
    }
    if (!(handle->flags & flibFlagMemory) && handle->stream) {
        const int64_t cursor = handle->cursor + (target - at);
        if (handle->fill > 0 && cursor >= 0 && cursor <= handle->fill) {
            handle->cursor = cursor;
        } else {
            flushBuffer(handle);
            if (std::fflush(handle->stream) != 0 || ::fseeko(handle->stream, target, SEEK_SET) != 0) {
                handle->writeFailed = handle->writeFailed || (handle->flags & flibFlagWrite);
                flibSetSystemError(errno ? errno : ESPIPE);
                return gError;
            }
            handle->flags &= ~(flibFlagLastRead | flibFlagLastWrite);
            handle->pushBack.clear();
        }
    }
    setPosition(handle, target);
    return 0;
}

template <class W>
typename flibOps<W>::Offset flibOps<W>::tell(const Handle* handle)
{
    return handle ? handle->contexts.back().offset : 0;
}

template <class W>
void flibOps<W>::flushBuffer(Handle* handle)
{
    if (!handle || handle->fill == 0 || !handle->stream) {
        if (handle) handle->fill = handle->cursor = 0;
        return;
    }
    const int64_t written = writeStream(handle->stream, handle->writeBuffer.get(), handle->fill);
    if (written < handle->fill) handle->writeFailed = true;
    if (handle->cursor != handle->fill && !isSequentialFile(handle)) {
        if (::fseeko(handle->stream, position(handle), SEEK_SET) != 0) {
            handle->writeFailed = true;
            flibSetSystemError(errno);
        }
    }
    handle->fill = handle->cursor = 0;
}

template <class W>
int flibOps<W>::flushStream(Handle* handle)
{
    if (!handle || !handle->stream || (handle->flags & flibFlagMemory)) return 0;
    if (!(handle->flags & (flibFlagLastRead | flibFlagLastWrite))) return 0;
    handle->flags &= ~(flibFlagLastRead | flibFlagLastWrite);
    if (std::fflush(handle->stream) != 0) {
        handle->writeFailed = true;
        flibSetSystemError(errno);
        return flibErrSystem;
    }
    return 0;
}

template <class W>
void flibOps<W>::setWriteBuffer(Handle* handle, Offset capacity)
{
    if (!handle) return;
    flushBuffer(handle);
    handle->writeBuffer.reset();
    handle->fill = handle->cursor = 0;
    handle->capacity = 0;
    if (capacity <= 0) return;
    handle->writeBuffer.reset(new (std::nothrow) unsigned char[static_cast<size_t>(capacity) + 256]);
    if (handle->writeBuffer) handle->capacity = capacity;
}

template <class W>
int flibOps<W>::closeStream(Handle* handle)
{
    if (!handle) return 0;
    int result = 0;
    if (handle->stream) {
        if (handle->finalDestination) {
            FILE* destination = handle->finalDestination;
            handle->finalDestination = nullptr;
            std::fflush(handle->stream);
            if (::fseeko(handle->stream, 0, SEEK_SET) == 0) {
                unsigned char piece[512];
                size_t n = 0;
                while ((n = std::fread(piece, 1, sizeof piece, handle->stream)) > 0) {
                    std::fflush(destination);
                    if (flibWriteAll(::fileno(destination), piece, static_cast<int64_t>(n)) != static_cast<int64_t>(n))
                        break;
                }
            }
            if (::fileno(destination) > 2) std::fclose(destination);
        }
        if (!(handle->flags & flibFlagStandard)) {
            if (std::fflush(handle->stream) != 0) handle->writeFailed = true;
            if (std::ferror(handle->stream))
                handle->writeFailed = handle->writeFailed || !handle->temporaryPath.empty();
            result = std::fclose(handle->stream);
            if (result != 0) handle->writeFailed = true;
        }
        handle->stream = nullptr;
    }
    if (handle->childProcess > 0) {
        // A filter writing into the file must have finished (and succeeded) before the file replaces the named one.
        const int status = flibWaitChild(handle->childProcess);
        if (status != 0 && (handle->flags & flibFlagWrite)) handle->writeFailed = true;
        handle->childProcess = -1;
    }
    if (!handle->temporaryPath.empty()) {
        // The new content replaces the named file only when every write went through.
        const bool replaced = !handle->writeFailed && result == 0
                              && std::rename(handle->temporaryPath.c_str(), handle->targetPath.c_str()) == 0;
        if (!replaced) ::unlink(handle->temporaryPath.c_str());
        handle->temporaryPath.clear();
        handle->targetPath.clear();
    }
    handle->resolvedDirectory.clear();
    if (result == -1 || result == EOF) {
        if (gError == 0) flibSetSystemError(errno ? errno : EIO);
        result = -1;
    }
    return result;
}

template <class W>
void flibOps<W>::setDeleteOnClose(Handle* handle, bool on)
{
    if (!handle || (handle->flags & (flibFlagSequential | flibFlagMemory | flibFlagRaw))) return;
    if (on) handle->flags |= flibFlagDeleteOnClose;
    else handle->flags &= ~flibFlagDeleteOnClose;
}

template <class W>
bool flibOps<W>::isRaw(const Handle* handle)
{
    return handle && (handle->flags & flibFlagRaw);
}

template <class W>
int64_t flibOps<W>::memoryUse(const Handle* handle, int64_t* overhead)
{
    int64_t bytes = 0;
    int64_t extra = 0;
    auto account = [&](const Handle* one) {
        bytes += static_cast<int64_t>(one->chunkBuffer.capacity() + one->pushBack.capacity())
                 + (one->writeBuffer ? one->capacity + 256 : 0);
        extra += static_cast<int64_t>(sizeof(Handle) + one->userBytes.size())
                 + 16 * static_cast<int64_t>(one->contexts.size());
    };
    if (handle) {
        account(handle);
    } else {
        for (const flibHandleLinks* link = gFirstHandle; link; link = link->next) {
            if (const auto* one = dynamic_cast<const Handle*>(link)) account(one);
        }
    }
    if (overhead) *overhead = extra;
    return bytes;
}

template <class W>
int flibOps<W>::copyToTemp(Handle* handle)
{
    if (!handle) return gError = flibErrArguments;
    if ((gOptions & flibOptionCopyModeMask) == 0xF0) return 0;
    const int descriptor = flibOpenTemp();
    if (descriptor < 0) return gError = flibErrSystem;
    FILE* copy = ::fdopen(descriptor, "w+b");
    if (!copy) {
        ::close(descriptor);
        flibSetSystemError(errno);
        return gError;
    }
    unsigned char piece[kCopyPiece];
    int64_t total = 0;
    for (;;) {
        const Offset got = read(handle, piece, static_cast<Offset>(sizeof piece));
        if (got <= 0) break;
        if (total + got > maxOffset<W>() || writeStream(copy, piece, got) != got) {
            std::fclose(copy);
            return gError = flibErrSystem;
        }
        total += got;
    }
    if (total == 0) {
        std::fclose(copy);
        return gError = flibErrTruncated;
    }
    if (std::fflush(copy) != 0 || ::fseeko(copy, 0, SEEK_SET) != 0) {
        std::fclose(copy);
        return gError = flibErrSystem;
    }
    // Mapped copies are served as plain streams too.
    if (!(handle->flags & flibFlagStandard)) std::fclose(handle->stream);
    handle->stream = copy;
    handle->pushBack.clear();
    handle->flags &= ~(flibFlagSequential | flibFlagRaw | flibFlagStandard);
    handle->flags |= flibFlagTempCopy | flibFlagWrite | flibFlagLastRead | flibFlagLastWrite;
    handle->extent = handle->size = static_cast<Offset>(total);
    resetRoot(handle, 0);
    return 0;
}

template struct flibOps<flibWidth4>;
template struct flibOps<flibWidth8>;

} // namespace Tessarine::fbx
