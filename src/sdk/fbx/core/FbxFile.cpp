/*
 * Answers questions about files and changes them by path: existence, deletion, renaming and
 * opening go through Platform, while sizes, write permission and times come from stat and
 * utimensat on the disk path that ResolvePath gives. Stat feeds the single-value queries, and Copy
 * reads and writes through OpenFile. A null or empty path fails before the file system is asked.
 */
#include "sdk/fbx/core/FbxFile.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

namespace {

constexpr size_t CopyBlockSize = size_t(1) << 20;

bool StatDisk(const char* path, struct stat& st)
{
    if (!path || !*path) return false;
    const std::string disk = Platform::ResolvePath(path);
    return !disk.empty() && ::stat(disk.c_str(), &st) == 0;
}

} // namespace

bool FbxFileTools::Exists(const char* path)
{
    Platform::FileInfo info;
    return path && *path && Platform::GetFileInfo(path, info);
}

bool FbxFileTools::Remove(const char* path) { return path && *path && Platform::DeleteFile(path); }

bool FbxFileTools::Rename(const char* oldPath, const char* newPath)
{
    return oldPath && newPath && *oldPath && *newPath && Platform::RenameFile(oldPath, newPath);
}

bool FbxFileTools::Copy(const char* destination, const char* source)
{
    if (!Exists(source) || !destination || !*destination) return false;
    // Opening the destination for writing would empty the source before it is read.
    if (Platform::IsSameFile(destination, source)) return false;
    FILE* in = OpenFile(source, "rb");
    if (!in) return false;
    FILE* out = OpenFile(destination, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    void* block = MemAllocate(CopyBlockSize);
    bool complete = block != nullptr;
    // A block shorter than CopyBlockSize ends the loop: a source of 2.5 MiB takes two full blocks
    // and a half one. A source of exactly 1 MiB needs a second read, which returns 0 bytes and
    // writes nothing.
    while (complete) {
        const size_t got = std::fread(block, 1, CopyBlockSize, in);
        if (got > 0 && std::fwrite(block, 1, got, out) != got) complete = false;
        if (got < CopyBlockSize) break;
    }
    // A short read is the end only when the source reports no error.
    if (std::ferror(in)) complete = false;
    MemRelease(block);
    std::fclose(in);
    // Closing flushes what the library still buffers, so a full disk may show up only here.
    if (std::fclose(out) != 0) complete = false;
    return complete;
}

int64_t FbxFileTools::GetSize(const char* path)
{
    FbxFileStatus status;
    // An empty file gives 0 as well; callers that must tell it from a failed query need Stat.
    return Stat(status, path) ? int64_t(status.size) : 0;
}

bool FbxFileTools::IsReadOnly(const char* path)
{
    FbxFileStatus status;
    return Stat(status, path) && !status.isWritable;
}

int64_t FbxFileTools::GetModificationTime(const char* path)
{
    FbxFileStatus status;
    return Stat(status, path) ? status.modificationTime : 0;
}

bool FbxFileTools::SetModificationTime(const char* path, int64_t time)
{
    FbxFileTimes times;
    times.accessTime = time;
    times.modificationTime = time;
    return SetTimes(path, times);
}

bool FbxFileTools::Stat(FbxFileStatus& status, const char* path)
{
    struct stat st;
    if (!StatDisk(path, st)) return false;
    status.isFolder = S_ISDIR(st.st_mode);
    // Looks at the owner's write bit alone, not at whether this process may write the file.
    status.isWritable = (st.st_mode & S_IWUSR) != 0;
    status.size = uint64_t(st.st_size);
    status.accessTime = int64_t(st.st_atim.tv_sec);
    status.modificationTime = int64_t(st.st_mtim.tv_sec);
    return true;
}

bool FbxFileTools::SetTimes(const char* path, const FbxFileTimes& times)
{
    if (!path || !*path) return false;
    const std::string disk = Platform::ResolvePath(path);
    // The order is fixed by utimensat: access time first, then modification time. The nanoseconds
    // stay 0, so times are set to whole seconds, the same precision Stat reports.
    struct timespec both[2] = {};
    both[0].tv_sec = time_t(times.accessTime);
    both[1].tv_sec = time_t(times.modificationTime);
    return !disk.empty() && ::utimensat(AT_FDCWD, disk.c_str(), both, 0) == 0;
}

FILE* FbxFileTools::OpenFile(const char* path, const char* mode)
{
    if (!path || !*path || !mode) return nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
    int handle = -1;
    switch (mode[0]) {
    case 'r':
        handle = Platform::OpenFile(path, !update);
        break;
    case 'w':
        handle = Platform::CreateFile(path, true);
        // Only "w+" comes here. The first handle is closed whether or not the second opening
        // worked; a failed one leaves a negative handle, which the check after the switch turns
        // into null.
        if (handle >= 0 && update) {
            // The new empty file, opened again for reading too.
            const int both = Platform::OpenFile(path, false);
            Platform::CloseFile(handle);
            handle = both;
        }
        break;
    case 'a':
        handle = Platform::CreateFile(path, false);
        break;
    default:
        return nullptr;
    }
    if (handle < 0) return nullptr;
    // "a" turns on appending for the descriptor; 'b' and 't' mean nothing here.
    FILE* file = ::fdopen(handle, mode);
    // fdopen takes over the descriptor only when it succeeds; from then on fclose on the returned
    // file closes it.
    if (!file) Platform::CloseFile(handle);
    return file;
}

} // namespace Tessarine::fbx
