/*
 * Serves one local path through POSIX calls and a C stream: reading, writing, listing, moving and
 * describing it. open sets up the stream that read, write and close share; for plain writing that
 * stream belongs to a temporary file, and close decides by the failure flags gathered on the way
 * whether it is renamed over the path or deleted. Failures go into the caller's result object,
 * which is also returned so that calls can be tested in place. isDirectory caches its answer, so
 * createDirectory, a successful rename and removeResource clear it again.
 */
#include "sdk/fbx/components/aw/awLocalFileTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The path as the system takes it (UTF-8 bytes).
std::string systemPath(const awWideString& path) { return std::string(path.utf8Text()); }

awWideString wideFromSystem(const char* text) { return awWideString(text, awEncoding::Utf8); }

// The path without trailing separators (the root stays "/").
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Keeps missing and already existing files apart; other errors, a refused permission among them,
// come back as ErrIO.
awFileResult codeForOpenErrno(int error)
{
    switch (error) {
    case ENOENT:
        return awFileResult::makeResult(awFileResult::ErrFileDoesNotExist);
    case EEXIST:
        return awFileResult::makeResult(awFileResult::ErrFileExists);
    default:
        return awFileResult::makeResult(awFileResult::ErrIO);
    }
}

// Account names by id, without a fixed buffer size.
bool userName(uid_t uid, std::string& out)
{
    // The name is returned as a pointer into this buffer, so it is copied to out before the buffer
    // goes. ERANGE means too small: the size doubles from 1024 and the eighth and last try has
    // 131072 bytes.
    std::vector<char> buffer(1024);
    for (int attempt = 0; attempt < 8; ++attempt) {
        passwd entry;
        passwd* found = nullptr;
        int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An id without an account gives error 0 and a null entry. out is left as it was on
        // failure, which lets getOwnership keep its "Unknown".
        if (error != 0 || found == nullptr || found->pw_name == nullptr) return false;
        out = found->pw_name;
        return true;
    }
    return false;
}

bool groupName(gid_t gid, std::string& out)
{
    // Grows as in userName; a group entry also stores its member list in this buffer, so a large
    // group needs more room than its name suggests.
    std::vector<char> buffer(1024);
    for (int attempt = 0; attempt < 8; ++attempt) {
        group entry;
        group* found = nullptr;
        int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->gr_name == nullptr) return false;
        out = found->gr_name;
        return true;
    }
    return false;
}

} // namespace

// getInfo leaves the structure untouched for a path it cannot stat, so a structure used for a
// second path has to be reset first or it still describes the first one.
void awFileInfo::reset()
{
    exists = readable = writable = isDirectory = isFile = reserved1 = reserved2 = 0;
    size = 0;
    creationTime = 0;
    modificationTime = 0;
    owner = awNarrowString();
    group = awNarrowString();
}

LocalFileTransport::LocalFileTransport(const char* utf8Path) : fPath(utf8Path, awEncoding::Utf8) {}

LocalFileTransport::LocalFileTransport(const awNarrowString& utf8Path) : fPath(utf8Path.text(), awEncoding::Utf8) {}

LocalFileTransport::LocalFileTransport(const awWideString& path) : fPath(path) {}

LocalFileTransport::~LocalFileTransport()
{
    // Destroying an open transport finishes it as close does: a temporary file without a failed
    // write still replaces the target. Call abandon first to drop the content. The outcome is lost
    // here, so a caller that must know whether the data arrived calls close itself.
    awFileResult ignored;
    close(ignored);
}

// The caller owns the new object.
LocalFileTransport* LocalFileTransport::create(const awWideString& path) { return new LocalFileTransport(path); }

awFileResult& LocalFileTransport::read(awFileResult& result, void* buffer, size_t size, size_t& countOut)
{
    countOut = 0;
    if (fStream == nullptr) return result = awFileResult::makeResult(awFileResult::ErrIO);
    // countOut counts even when the result is a failure. With 10 bytes left, a read of 16 gives 10
    // bytes and ErrEndOfFile, while a read of exactly 10 succeeds and the next one gives 0 bytes
    // and ErrEndOfFile.
    countOut = std::fread(buffer, 1, size, fStream);
    if (std::ferror(fStream)) return result = awFileResult::makeResult(awFileResult::ErrIO);
    if (std::feof(fStream)) return result = awFileResult::makeResult(awFileResult::ErrEndOfFile);
    return result = awFileResult();
}

awFileResult& LocalFileTransport::write(awFileResult& result, const void* buffer, size_t size, size_t& countOut)
{
    countOut = 0;
    if (fStream == nullptr) return result = awFileResult::makeResult(awFileResult::ErrIO);
    // Set before the write, so that close also reports a flush failure for data that fwrite merely
    // buffered.
    fWritten = true;
    countOut = std::fwrite(buffer, 1, size, fStream);
    if (countOut != size) {
        // Stays set until close, even if later writes succeed: content with a gap must not replace
        // the old file.
        fWriteFailed = true;
        return result = awFileResult::makeResult(awFileResult::ErrIO);
    }
    return result = awFileResult();
}

awFileResult& LocalFileTransport::open(awFileResult& result, uint32_t flags)
{
    // Read and write together is an update of an existing file; append
    // replaces both; "e" keeps the descriptor from child processes.
    std::string mode;
    if ((flags & kAwOpenAppend) != 0) mode = "a+";
    else if ((flags & kAwOpenRead) != 0 && (flags & kAwOpenWrite) != 0) mode = "r+";
    else if ((flags & kAwOpenRead) != 0) mode = "r";
    else if ((flags & kAwOpenWrite) != 0) mode = "w";
    else return result = awFileResult::makeResult(awFileResult::ErrIO);
    mode += "e";

    // Flags without a usable mode have returned above, with the current stream still open. From
    // here on the old stream is gone even if the new open fails; closing it also puts its
    // temporary file in place, and the outcome of that is dropped.
    awFileResult closing;
    close(closing);
    const std::string path = systemPath(fPath);
    FILE* stream = nullptr;
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // A device, pipe or other special file takes the direct way below, since a rename would put a
    // regular file in its place.
    if (mode == "we" && (!exists || S_ISREG(existing.st_mode))) {
        // A file written anew goes to a temporary file beside it that
        // replaces it when the writing has succeeded; until then the old
        // content stays as it was.
        std::string temporary = path + ".XXXXXX";
        // The temporary file lies in the target's directory because rename cannot cross file
        // systems. mkostemp fills in the six X and creates the file with mode 0600, so the
        // permissions are set afterwards: those of the existing file, or 0644 for a new one.
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return result = codeForOpenErrno(errno);
        ::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644);
        stream = ::fdopen(fd, "wb");
        if (stream == nullptr) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return result = awFileResult::makeResult(awFileResult::ErrIO);
        }
        // Stored once the stream exists, since close returns early without a stream and would
        // leave the temporary file behind.
        fTemporaryPath = temporary;
    } else {
        stream = std::fopen(path.c_str(), mode.c_str());
        if (stream == nullptr) return result = codeForOpenErrno(errno);
        struct stat status;
        // Opening a directory for reading can succeed, and only later reads would fail, so the
        // opened stream itself is checked here.
        if (::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::fclose(stream);
            return result = awFileResult::makeResult(awFileResult::ErrNotFile);
        }
    }
    fStream = stream;
    fWritten = false;
    fWriteFailed = false;
    return result = awFileResult();
}

awFileResult& LocalFileTransport::close(awFileResult& result)
{
    result = awFileResult();
    // Closing a transport that is not open succeeds, so close may be called twice.
    if (fStream == nullptr) return result;
    // A stream that was written reports a failed final flush: the data did not reach the file.
    bool failed = std::fclose(fStream) != 0 && fWritten;
    // Joins the two sources of failure: the flush in fclose and any earlier short write.
    failed = failed || fWriteFailed;
    fStream = nullptr;
    fWritten = false;
    fWriteFailed = false;
    // Has to follow fclose, which moves the last buffered bytes into the temporary file. A reader
    // of the path sees either the whole old or the whole new content, as rename swaps them in one
    // step.
    if (!fTemporaryPath.empty()) {
        // The new content replaces the file only when every write went through.
        const std::string target = systemPath(fPath);
        // After a failure the rename is not even tried; the temporary file is removed and the
        // target keeps its old content.
        if (failed || ::rename(fTemporaryPath.c_str(), target.c_str()) != 0) {
            ::unlink(fTemporaryPath.c_str());
            failed = true;
        }
        fTemporaryPath.clear();
    }
    if (failed) result = awFileResult::makeResult(awFileResult::ErrIO);
    return result;
}

awFileResult& LocalFileTransport::abandon(awFileResult& result)
{
    // Marks the temporary file as failed, so that close deletes it instead of renaming it. A
    // stream that writes straight to the path has no such file, and what it wrote stays.
    fWriteFailed = fWriteFailed || !fTemporaryPath.empty();
    close(result);
    return result = awFileResult();
}

awFileResult& LocalFileTransport::createDirectory(awFileResult& result)
{
    const std::string path = withoutTrailingSeparators(systemPath(fPath));
    if (::mkdir(path.c_str(), 0777) != 0)
        return result = awFileResult::makeResult(errno == EEXIST ? awFileResult::ErrFileExists : awFileResult::ErrIO);
    fDirectoryKnown = false;
    return result = awFileResult();
}

awFileResult& LocalFileTransport::createDirectories(awFileResult& result)
{
    // An existing directory ends the recursion as a success, whereas createDirectory answers
    // ErrFileExists for it.
    if (isDirectory()) return result = awFileResult();
    const std::string path = withoutTrailingSeparators(systemPath(fPath));
    const size_t lastSeparator = path.rfind('/');
    // Creates parents first. For "/a/b/c" with only "/a" present, the calls go up to "/a", then
    // make "/a/b" and "/a/b/c". A separator at index 0 means the parent is the root, and a path
    // without one has no parent to make.
    if (lastSeparator != std::string::npos && lastSeparator != 0) {
        LocalFileTransport parent(wideFromSystem(path.substr(0, lastSeparator).c_str()));
        if (parent.createDirectories(result).failed()) return result;
    }
    return createDirectory(result);
}

awFileResult& LocalFileTransport::list(awFileResult& result, awFileNameArray& entries, uint32_t flags)
{
    std::string path = systemPath(fPath);
    if (path.size() > kAwLocalMaxPath) return result = awFileResult::makeResult(awFileResult::ErrPathTooLong);
    // An empty path lists the current directory; its prefix below stays empty too, so full paths
    // are then the bare names.
    DIR* directory = ::opendir(path.empty() ? "." : path.c_str());
    if (directory == nullptr)
        return result =
                       awFileResult::makeResult(errno == ENOTDIR ? awFileResult::ErrNotDirectory : awFileResult::ErrIO);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before the loop.
    errno = 0;
    while (dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
    // Saved before closedir, which may change errno. A listing that broke off adds nothing to
    // entries.
    const int readError = errno;
    ::closedir(directory);
    if (readError != 0) return result = awFileResult::makeResult(awFileResult::ErrIO);

    // A stable order, whatever order the file system keeps.
    std::sort(names.begin(), names.end());
    std::string prefix = path;
    if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
    // Names are appended to what entries already holds. "." and ".." are not filtered out, so a
    // caller that descends into directories must skip them.
    for (const std::string& name : names)
        entries.push_back(wideFromSystem(((flags & kAwListFullPaths) != 0 ? prefix + name : name).c_str()));
    return result = awFileResult();
}

awFileResult& LocalFileTransport::moveTo(awFileResult& result, awFileTransport& destination)
{
    if (isOpen()) return result = awFileResult::makeResult(awFileResult::ErrFileOpen);
    awFileInfo sourceInfo;
    if (getInfo(result, sourceInfo).failed()) return result;
    // getInfo reports success for a missing path as well, so existence needs its own test.
    if (sourceInfo.exists == 0) return result = awFileResult::makeResult(awFileResult::ErrFileDoesNotExist);
    auto* local = dynamic_cast<LocalFileTransport*>(&destination);
    if (local != nullptr && !local->isOpen()) {
        awFileInfo destinationInfo;
        awFileResult ignored;
        local->getInfo(ignored, destinationInfo);
        // A file is not renamed over a directory or the other way round; such a move is left to
        // the base class.
        const bool sameKind = destinationInfo.isDirectory == sourceInfo.isDirectory;
        if (ignored.succeeded() && (destinationInfo.exists == 0 || sameKind)) {
            const std::string from = systemPath(fPath);
            const std::string to = systemPath(local->fPath);
            // Renaming a path to itself would succeed without doing anything, so equal paths go to
            // the base class, as does a rename that fails, for example across file systems.
            if (from != to && ::rename(from.c_str(), to.c_str()) == 0) {
                fDirectoryKnown = false;
                local->fDirectoryKnown = false;
                return result = awFileResult();
            }
        }
    }
    return awFileTransport::moveTo(result, destination);
}

awFileResult& LocalFileTransport::removeResource(awFileResult& result)
{
    const std::string path = withoutTrailingSeparators(systemPath(fPath));
    // isDirectory follows links, so the second test is needed: a link to a directory is unlinked
    // itself, and its target stays.
    if (isDirectory() && !isSymbolicLink()) {
        // rmdir takes empty directories alone. A system may report a filled one as ENOTEMPTY or as
        // EEXIST, hence both are tested.
        if (::rmdir(path.c_str()) != 0)
            return result = awFileResult::makeResult(errno == ENOTEMPTY || errno == EEXIST
                                                             ? awFileResult::ErrDirectoryNotEmpty
                                                             : awFileResult::ErrIO);
    } else if (::unlink(path.c_str()) != 0) {
        return result = awFileResult::makeResult(awFileResult::ErrIO);
    }
    fDirectoryKnown = false;
    return result = awFileResult();
}

bool LocalFileTransport::isDirectory()
{
    // A found answer is kept, so changes made to the path by others go unnoticed. A failed stat is
    // not kept, and a directory created later is still seen.
    if (fDirectoryKnown) return fDirectory;
    const std::string path = withoutTrailingSeparators(systemPath(fPath));
    struct stat status;
    if (::stat(path.empty() ? "." : path.c_str(), &status) != 0) return false;
    fDirectory = S_ISDIR(status.st_mode);
    fDirectoryKnown = true;
    return fDirectory;
}

bool LocalFileTransport::isSymbolicLink()
{
    // A trailing "/" would make lstat follow the link and describe its target.
    const std::string path = withoutTrailingSeparators(systemPath(fPath));
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

awWideString& LocalFileTransport::getPath(awWideString& out) { return out = fPath; }

// Keeps the final separator: "/a/b.txt" gives "/a/", while getNamePart gives "b.txt".
awWideString& LocalFileTransport::getDirectoryPart(awWideString& out)
{
    const std::string path = systemPath(fPath);
    const size_t last = path.rfind('/');
    return out = last == std::string::npos ? awWideString() : wideFromSystem(path.substr(0, last + 1).c_str());
}

awWideString& LocalFileTransport::getNamePart(awWideString& out)
{
    const std::string path = systemPath(fPath);
    const size_t last = path.rfind('/');
    return out = last == std::string::npos ? awWideString() : wideFromSystem(path.substr(last + 1).c_str());
}

awWideString& LocalFileTransport::getTransportName(awWideString& out)
{
    return out = awWideString(u"LocalFileTransport");
}

awFileResult& LocalFileTransport::getInfo(awFileResult& result, awFileInfo& info)
{
    awWideString absolute;
    if (localLongPath(result, fPath, absolute).failed()) return result;
    const std::string path = systemPath(absolute);
    struct stat status;
    // A path that cannot be examined is no error here: info stays as passed in, and exists tells
    // the difference if it was 0 before.
    if (::stat(path.c_str(), &status) != 0) return result = awFileResult();
    info.exists = 1;
    info.readable = ::access(path.c_str(), R_OK) == 0 ? 1 : 0;
    info.writable = ::access(path.c_str(), W_OK) == 0 ? 1 : 0;
    info.isDirectory = S_ISDIR(status.st_mode) ? 1 : 0;
    // Whatever is not a directory counts as a file, devices and sockets included.
    info.isFile = info.isDirectory != 0 ? 0 : 1;
    info.reserved1 = 0;
    info.reserved2 = 0;
    info.size = static_cast<int64_t>(status.st_size);
    info.modificationTime = static_cast<int64_t>(status.st_mtime);
    // The time of the last status change stands in until statx supplies a birth time below.
    info.creationTime = static_cast<int64_t>(status.st_ctime);
#if defined(STATX_BTIME)
    struct statx extended;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME) != 0)
        info.creationTime = static_cast<int64_t>(extended.stx_btime.tv_sec);
#endif
    return result = awFileResult();
}

awFileResult& LocalFileTransport::getOwnership(awFileResult& result, awFileInfo& info)
{
    // Set first, so both names hold usable text however the method ends. An id without a name
    // keeps "Unknown" and the call still succeeds.
    info.owner = awNarrowString("Unknown");
    info.group = awNarrowString("Unknown");
    awWideString absolute;
    if (localLongPath(result, fPath, absolute).failed()) return result;
    const std::string path = systemPath(absolute);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return result = awFileResult(awFileResult::ErrOther, "Failed to query Owner/Group of %s", fPath.utf8Text());
    std::string name;
    if (userName(status.st_uid, name)) info.owner = awNarrowString(name.c_str());
    if (groupName(status.st_gid, name)) info.group = awNarrowString(name.c_str());
    return result = awFileResult();
}

awFileTransport* LocalFileTransportFactory::createTransport(const awWideString& path)
{
    const std::string text = systemPath(path);
    const size_t colon = text.find(':');
    // The colon at index 4 makes "file" the whole scheme; the comparison is case-sensitive, so
    // "FILE:" is taken as a plain path.
    if (colon == 4 && text.compare(0, 4, "file") == 0) {
        std::string rest = text.substr(colon + 1);
        size_t slashes = rest.find_first_not_of('/');
        if (slashes == std::string::npos) slashes = rest.size();
        if (slashes > 1) rest.erase(0, slashes - 1);
        return new LocalFileTransport(wideFromSystem(rest.c_str()));
    }
    return new LocalFileTransport(path);
}

awFileResult& localLongPath(awFileResult& result, const awWideString& path, awWideString& out)
{
    const std::string text = systemPath(path);
    if (!text.empty() && text[0] == '/') {
        out = path;
        return result = awFileResult();
    }
    // With a null buffer getcwd allocates the text itself, so it has to be released with free.
    char* current = ::getcwd(nullptr, 0);
    if (current == nullptr) {
        awWideString reason;
        localErrorText(reason, errno);
        // The system text goes in as a value, not as the format, so a percent sign in it is not
        // interpreted.
        return result = awFileResult(awFileResult::ErrSyscall, u"%S", reason.wideText());
    }
    std::string absolute(current);
    std::free(current);
    // Under "/home" the path "a" becomes "/home/a"; under the root no second "/" is added. "." and
    // ".." are not resolved.
    if (absolute.empty() || absolute.back() != '/') absolute.push_back('/');
    absolute += text;
    out = wideFromSystem(absolute.c_str());
    return result = awFileResult();
}

awWideString& localErrorText(awWideString& out, int errorNumber)
{
    char buffer[256];
    // This is the GNU form, which may return a fixed text and leave buffer unused, so the returned
    // pointer is what counts.
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    if (text == nullptr || text[0] == '\0') {
        std::snprintf(buffer, sizeof buffer, "An unknown system error occurred: %d", errorNumber);
        text = buffer;
    }
    return out = awWideString(text, awEncoding::SystemMultiByte);
}

} // namespace Tessarine::fbx
