/*
 * Gives the engine file access by its own paths: drive letters are dropped, backslashes become
 * slashes, and a path that does not exist as spelled is looked up without regard to case.
 * Functions on existing files go through Resolve; those that may create something use
 * ResolveNewPath, which matches the parent folder and keeps the new name. Open files are plain
 * descriptors, with -1 for failure. Reads and writes share Transfer and return the bytes moved, so
 * a caller detects failure by comparing that count with the size it asked for.
 */
#include "platform/os/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::Platform {

namespace {

// Follows symbolic links, so a link to a missing target does not exist here. st holds a result
// only when this returns true.
bool Exists(const std::string& path, struct stat* st = nullptr)
{
    struct stat local;
    return !path.empty() && ::stat(path.c_str(), st ? st : &local) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An empty folder stands for the current one, so a relative path stays relative.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

// The entry of the folder whose name equals the wanted one without regard to
// ASCII case; empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& wanted)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        // When several names differ only in case, the first in directory order wins.
        if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Looks the mapped path up component by component; false when a component
// has no match.
bool LookUpNoCase(const std::string& mapped, std::string& out)
{
    // mapped must not be empty; ResolveMapped checks that. For "Data/Tex/A.dds" on a disk that
    // holds data/tex/a.dds, current grows from "data" to "data/tex" to "data/tex/a.dds".
    std::string current = mapped[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < mapped.size()) {
        size_t end = mapped.find('/', start);
        if (end == std::string::npos) end = mapped.size();
        const std::string component = mapped.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        std::string candidate = Join(current, component);
        // An exact name wins over one that differs in case and saves reading the folder.
        if (component != "." && component != ".." && !Exists(candidate)) {
            const std::string match = FindNoCase(current, component);
            if (match.empty()) return false;
            candidate = Join(current, match);
        }
        current = std::move(candidate);
    }
    // The loop drops a trailing slash; it is put back because the system accepts such a path only
    // for a folder.
    if (mapped.back() == '/' && !current.empty() && current.back() != '/') current += '/';
    out = std::move(current);
    return true;
}

// out receives the disk path found, or the mapped path when none is.
bool ResolveMapped(const std::string& mapped, std::string& out)
{
    // Set first because LookUpNoCase writes out only on success; a failed lookup leaves the mapped
    // path here.
    out = mapped;
    return !mapped.empty() && (Exists(mapped) || LookUpNoCase(mapped, out));
}

bool Resolve(const std::string& enginePath, std::string& out)
{
    return ResolveMapped(MapPath(enginePath), out);
}

int OpenDescriptor(const std::string& path, int flags)
{
    int handle;
    do {
        // The mode counts only when O_CREAT makes a new file, and the process's umask narrows it.
        // O_CLOEXEC keeps the descriptor out of programs started later.
        handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Moves size bytes in chunks the system accepts, carrying on after partial
// transfers. step (done, chunk) returns the system call's result.
template <typename Step>
uint64_t Transfer(uint64_t size, Step step)
{
    // Linux moves slightly less than 2 GiB per call, so 1 GiB chunks fit. A transfer of 2.5 GiB
    // asks for 1, 1 and 0.5 GiB.
    constexpr uint64_t maxChunk = uint64_t(1) << 30;
    uint64_t done = 0;
    while (done < size) {
        const uint64_t chunk = size - done < maxChunk ? size - done : maxChunk;
        const ssize_t moved = step(done, size_t(chunk));
        // Interrupted before anything moved: the same chunk is tried again. Zero or another error
        // ends the loop with the count so far.
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += uint64_t(moved);
    }
    return done;
}

bool WriteAll(int handle, const void* data, uint64_t size)
{
    return WriteFile(handle, data, size) == size;
}

} // namespace

// "C:\Data\a.txt" becomes "/Data/a.txt", while "C:a.txt" becomes the relative "a.txt".
std::string MapPath(const std::string& enginePath)
{
    const bool drive = enginePath.size() >= 2 && enginePath[1] == ':' &&
                       ((enginePath[0] >= 'A' && enginePath[0] <= 'Z') ||
                        (enginePath[0] >= 'a' && enginePath[0] <= 'z'));
    std::string mapped = enginePath.substr(drive ? 2 : 0);
    for (char& c : mapped)
        if (c == '\\') c = '/';
    return mapped;
}

// The result of the lookup is dropped: a path that is not found comes back in mapped form, so a
// returned path does not prove that the file exists.
std::string ResolvePath(const std::string& enginePath)
{
    std::string path;
    Resolve(enginePath, path);
    return path;
}

std::string ResolveNewPath(const std::string& enginePath)
{
    std::string path;
    if (Resolve(enginePath, path) || path.empty()) return path;
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    // Trailing slashes are skipped so that they do not pass for the last component. With
    // "Saves/New/" the slash found is the one after "Saves", and "New/" is appended to the matched
    // parent.
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return path;
    std::string parent;
    // For a slash at 0 the substring would be empty, which ResolveMapped refuses, so the root is
    // passed by name.
    if (!ResolveMapped(slash == 0 ? std::string("/") : path.substr(0, slash), parent)) return path;
    return Join(parent, path.substr(slash + 1));
}

// info is written only on success.
bool GetFileInfo(const std::string& enginePath, FileInfo& info)
{
    struct stat st;
    std::string path;
    if (!Resolve(enginePath, path) || !Exists(path, &st)) return false;
    info.isFolder = S_ISDIR(st.st_mode);
    info.size = uint64_t(st.st_size);
    info.lastWriteTime = int64_t(st.st_mtim.tv_sec);
    return true;
}

// Device and inode together identify a file, so hard links, symbolic links and different spellings
// of one file compare equal. False when either is missing.
bool IsSameFile(const std::string& first, const std::string& second)
{
    struct stat a, b;
    return Exists(ResolvePath(first), &a) && Exists(ResolvePath(second), &b) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes the last component only; false when the parent is missing or the folder is already there.
bool CreateFolder(const std::string& enginePath)
{
    const std::string path = ResolveNewPath(enginePath);
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

// unlink does not remove folders, and for a symbolic link it removes the link and not its target.
bool DeleteFile(const std::string& enginePath)
{
    std::string path;
    return Resolve(enginePath, path) && ::unlink(path.c_str()) == 0;
}

// An existing target file is replaced in one step. The system refuses a rename across file
// systems; nothing is copied instead.
bool RenameFile(const std::string& source, const std::string& target)
{
    std::string from;
    if (!Resolve(source, from)) return false;
    const std::string to = ResolveNewPath(target);
    return !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

// Copies in blocks of 1 MiB, then checks the size and carries over the times. A failure once the
// target is open unlinks it, so that a partial copy does not stay behind.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    std::string from;
    if (!Resolve(source, from)) return false;
    const int in = OpenDescriptor(from, O_RDONLY);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return false;
    }
    const std::string to = ResolveNewPath(target);
    struct stat existing;
    // Replacing a file by itself would empty it before it is read.
    if (Exists(to, &existing) && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
        ::close(in);
        return false;
    }
    // With O_EXCL the system tests for an existing target and creates the file in one step, so no
    // other process can get in between.
    const int out = OpenDescriptor(to, O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : O_TRUNC));
    if (out < 0) {
        ::close(in);
        return false;
    }
    ::fchmod(out, st.st_mode & 0777);

    std::vector<char> buffer(size_t(1) << 20);
    bool ok = true;
    for (;;) {
        const uint64_t got = ReadFile(in, buffer.data(), buffer.size());
        if (got > 0 && !WriteAll(out, buffer.data(), got)) {
            ok = false;
            break;
        }
        // ReadFile fills the buffer unless it meets the end or an error. A source of exactly 1 MiB
        // therefore takes a second read, which returns 0.
        if (got < buffer.size()) break;
    }
    // A short read is either the end or an error: the sizes tell them apart.
    struct stat written;
    ok = ok && ::fstat(out, &written) == 0 && written.st_size == st.st_size;
    if (ok) {
        // Set after the last write, which would otherwise move the modification time again.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    // close can report a delayed write error, so its result counts. It stands before ok so that
    // the descriptor is closed even after a failure.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

// Works on the text alone, without looking up case or links, so the path need not exist. With the
// current folder /work/bin, "..\Data\.\a.txt" becomes "/work/Data/a.txt".
bool GetFullPath(const std::string& enginePath, std::string& out)
{
    std::string path = MapPath(enginePath);
    if (path.empty()) return false;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        path = Join(cwd, path);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // At the root ".." has nothing to remove and is ignored: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(component));
    }
    std::string full;
    for (const std::string& part : parts) full += '/' + part;
    // Without parts the result is the root itself. A trailing slash in the input is kept.
    if (full.empty() || path.back() == '/') full += '/';
    out = std::move(full);
    return true;
}

bool SetLastWriteTime(const std::string& enginePath, int64_t seconds)
{
    std::string path;
    if (!Resolve(enginePath, path)) return false;
    // UTIME_OMIT leaves the access time as it is; the write time is set to a whole second.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool GetLastWriteTime(const std::string& enginePath, int64_t& seconds)
{
    FileInfo info;
    if (!GetFileInfo(enginePath, info)) return false;
    seconds = info.lastWriteTime;
    return true;
}

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Matches the first patternEnd characters of the pattern against the whole name. Only the latest
// star is remembered: on a mismatch it takes one more character and matching resumes behind it, so
// no recursion is needed. For "a*bc" and "abbc" the star first takes nothing, "c" fails on the
// second "b", then the star takes one "b" and "bc" fits.
bool Glob(const std::string& pattern, size_t patternEnd, const std::string& name)
{
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < patternEnd && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < patternEnd && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternEnd && pattern[p] == '*') ++p;
    return p == patternEnd;
}

} // namespace

// A final ".*" also accepts a name without a dot: "readme.*" matches "readme" because the second
// Glob leaves out the last two characters. In the same way "*.*" matches "Makefile".
bool MatchWildcard(const std::string& pattern, const std::string& name)
{
    if (Glob(pattern, pattern.size(), name)) return true;
    const size_t size = pattern.size();
    return size >= 2 && pattern[size - 2] == '.' && pattern[size - 1] == '*' &&
           name.find('.') == std::string::npos && Glob(pattern, size - 2, name);
}

// Matches are appended to out in directory order, unsorted, and what out already holds stays. A
// folder without matches still returns true.
bool ListFolder(const std::string& enginePath, const std::string& pattern,
                std::vector<FolderEntry>& out)
{
    const std::string folder = ResolvePath(enginePath);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchWildcard(pattern, name)) continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type does not tell what it points to,
        // so stat decides. A link without a target is listed as a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isFolder = Exists(Join(folder, name), &st) && S_ISDIR(st.st_mode);
        }
        out.push_back({name, isFolder});
    }
    ::closedir(dir);
    return true;
}

// Opens only what exists, without creating it. The caller owns the descriptor and ends it with
// CloseFile.
int OpenFile(const std::string& enginePath, bool readOnly)
{
    std::string path;
    if (!Resolve(enginePath, path)) return -1;
    const int handle = OpenDescriptor(path, readOnly ? O_RDONLY : O_RDWR);
    struct stat st;
    // Folders are not files: opening one fails as it does for the engine.
    if (handle >= 0 && (::fstat(handle, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// With truncate the file starts empty and is write-only. Without it existing contents stay, and
// the file is open for reading and writing from its start.
int CreateFile(const std::string& enginePath, bool truncate)
{
    const std::string path = ResolveNewPath(enginePath);
    if (path.empty()) return -1;
    struct stat st;
    // A regular file is replaced, not emptied in place: readers holding the
    // old file keep it. Anything else at the path (a device, a pipe) is
    // opened as it is, never removed.
    if (truncate && Exists(path, &st) && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    return OpenDescriptor(path, truncate ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_CREAT);
}

void CloseFile(int handle)
{
    if (handle >= 0) ::close(handle);
}

// A count below size means the end of the file or an error; the count alone does not tell which.
uint64_t ReadFile(int handle, void* buffer, uint64_t size)
{
    return Transfer(size, [&](uint64_t done, size_t chunk) {
        return ::read(handle, static_cast<char*>(buffer) + done, chunk);
    });
}

uint64_t WriteFile(int handle, const void* data, uint64_t size)
{
    return Transfer(size, [&](uint64_t done, size_t chunk) {
        return ::write(handle, static_cast<const char*>(data) + done, chunk);
    });
}

// pread leaves the descriptor's position alone, so threads can read through one descriptor without
// moving each other's place. The offset grows with done after a partial transfer.
uint64_t ReadFileAt(int handle, void* buffer, uint64_t size, uint64_t offset)
{
    return Transfer(size, [&](uint64_t done, size_t chunk) {
        return ::pread(handle, static_cast<char*>(buffer) + done, chunk, off_t(offset + done));
    });
}

uint64_t WriteFileAt(int handle, const void* data, uint64_t size, uint64_t offset)
{
    return Transfer(size, [&](uint64_t done, size_t chunk) {
        return ::pwrite(handle, static_cast<const char*>(data) + done, chunk, off_t(offset + done));
    });
}

bool SeekFile(int handle, int64_t offset, int32_t origin)
{
    // Indexed by origin, hence the range check below: 0 counts from the start, 1 from the current
    // position, 2 from the end.
    static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (handle < 0 || origin < 0 || origin > 2) return false;
    return ::lseek(handle, off_t(offset), whence[origin]) >= 0;
}

// Returns 0 both at the start of the file and on failure, such as on a pipe, which has no
// position.
uint64_t TellFile(int handle)
{
    const off_t position = handle < 0 ? -1 : ::lseek(handle, 0, SEEK_CUR);
    return position < 0 ? 0 : uint64_t(position);
}

// Asks the system for the size without seeking, so the position stays. An empty file and a failure
// both give 0.
uint64_t GetFileSize(int handle)
{
    struct stat st;
    return handle >= 0 && ::fstat(handle, &st) == 0 ? uint64_t(st.st_size) : 0;
}

} // namespace Tessarine::Platform
