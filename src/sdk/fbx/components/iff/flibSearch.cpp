/*
 * Finds files, commands and drivers along lists of directories, and also makes temporary files and
 * takes file names apart. flibFindFile does the searching on the current list; the command and
 * driver lookups swap their own list in for one call and then restore the previous one. A search
 * returns the directory that holds the file, ending in a slash, or an empty string when the name
 * was used as it stands, so callers join the result and the name. The current list, the PATH list
 * and the cached environment values are process-wide and have no lock, so calls from several
 * threads must be serialised by the caller.
 */
#include "sdk/fbx/components/iff/flibSearch.h"

#include "sdk/fbx/components/iff/flibFile.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

flibSearchList* g_currentSearchList = nullptr;
// Built from PATH by the first flibFindCommand that needs it and then kept, so later changes to
// PATH are not seen.
flibSearchList* g_pathSearchList = nullptr;
std::string g_tempDirectory;
bool g_tempDirectoryChosen = false;
std::string g_graph;
bool g_graphRead = false;
std::string g_project;
bool g_projectRead = false;
// Holds flibFindDriver's result, because the list it was found in is freed before that method
// returns. The next successful lookup overwrites it.
std::string g_driverDirectory;
// Move a search directory to the front of its list when a file is found in it.
bool g_moveToFront = false;

// The fallback stands in only for an unset variable; one that is set but empty gives "".
const char* environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

// Appends one directory to the list: trailing slashes become one, a missing
// one is added; directories that would exceed the limit are refused.
void addDirectory(flibSearchList* list, std::string_view piece)
{
    // Doubled or trailing separators produce empty pieces, which add nothing. A piece of only
    // slashes is not empty: "/" is trimmed to "" and becomes "/" again below.
    if (piece.empty()) return;
    size_t end = piece.size();
    while (end > 0 && piece[end - 1] == '/') --end;
    std::string directory(piece.substr(0, end));
    directory.push_back('/');
    if (directory.size() > kFlibMaxSearchDirectory) {
        flibSetSystemError(ENAMETOOLONG);
        return;
    }
    flibNode* entry = flibNodeNew(directory.c_str(), 0, sizeof(flibNode));
    if (entry == nullptr) return;
    flibListAddTail(&list->entries, entry);
}

void addPieces(flibSearchList* list, const char* text, const char* separators)
{
    if (list == nullptr || text == nullptr) return;
    // Initialises only a list that was never set up; on any other list the new directories go
    // behind the existing ones.
    if (list->entries.head.successor == nullptr) flibListInit(&list->entries);
    std::string_view all(text, strnlen(text, kFlibMaxSearchText));
    size_t start = 0;
    // The bound is inclusive so that the last piece ends the loop itself. For "/a;;/b", of size 6,
    // the pieces start at 0, 3 and 4; then stop is 6 and start becomes 7.
    while (start <= all.size()) {
        size_t stop = all.find_first_of(separators, start);
        if (stop == std::string_view::npos) stop = all.size();
        addDirectory(list, all.substr(start, stop - start));
        start = stop + 1;
    }
    list->flags &= ~kFlibSearchListChanged;
}

// The list is built in memory from MemReallocate, so it must end through flibFreeSearchList, not
// delete. With flags 0 flibUseSearchList frees it once another list replaces it;
// kFlibSearchListNotOwned prevents that.
flibSearchList* newList(int32_t flags)
{
    void* memory = MemReallocate(nullptr, sizeof(flibSearchList));
    if (memory == nullptr) {
        flibSetError(flibErrMemory);
        return nullptr;
    }
    auto* list = new (memory) flibSearchList;
    flibListInit(&list->entries);
    list->flags = flags;
    return list;
}

// A regular-enough file (not a directory) that allows the access.
bool fileMatches(const char* candidate, int access)
{
    struct stat status;
    // For a directory both calls succeed and errno stays as it was. flibFindFile sets errno to 0
    // first and so can tell this case from a failed call.
    return flibAccess(candidate, access) == 0 && flibStat(candidate, &status) == 0 && !S_ISDIR(status.st_mode);
}

// Looks at name[1], so the name must not be empty; flibFindFile refuses that earlier. A name like
// "./x" is still looked up along the list, while "/x" and "c:x" are not.
bool isSearchable(const char* name) { return name[0] != '0' && name[0] != '/' && name[0] != '\\' && name[1] != ':'; }

// Tells a full stop before a frame number from one before an extension: ".0012", ".-5" and ".,"
// count, while ".rgb", ".-x" and a full stop at the very end do not.
bool isFrameDot(std::string_view s, size_t i)
{
    if (s[i] != '.' || i + 1 >= s.size()) return false;
    char next = s[i + 1];
    if (next >= '0' && next <= '9') return true;
    if (next == ',') return true;
    return next == '-' && i + 2 < s.size() && s[i + 2] >= '0' && s[i + 2] <= '9';
}

// Writes up to kFlibMaxSplitName characters and a terminator, so a buffer needs one byte more than
// that limit. A null buffer means the caller does not want this part.
void copyOut(char* out, std::string_view text)
{
    if (out == nullptr) return;
    size_t count = text.size() < kFlibMaxSplitName ? text.size() : kFlibMaxSplitName;
    if (count != 0) std::memcpy(out, text.data(), count);
    out[count] = '\0';
}

} // namespace

int flibAccess(const char* name, int accessMode)
{
    if (name == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return ::access(name, accessMode);
}

int flibStat(const char* name, struct stat* status)
{
    if (name == nullptr || status == nullptr) {
        errno = EINVAL;
        return -1;
    }
    size_t length = std::strlen(name);
    // One trailing slash is cut off before the stat, so "dir/" is asked for as "dir". The root "/"
    // and a drive root like "c:/" keep theirs, as they would name something else without it.
    if (length > 1 && (name[length - 1] == '/' || name[length - 1] == '\\') && name[length - 2] != ':') {
        std::string trimmed(name, length - 1);
        return ::stat(trimmed.c_str(), status);
    }
    return ::stat(name, status);
}

// The result points into the list's entry and lasts no longer than that entry. On failure the
// reason is in errno, or in the FLIB error when the arguments were refused.
const char* flibFindFile(const char* name, const char* mode)
{
    if (name == nullptr || name[0] == '\0') {
        flibSetError(flibErrNoName);
        return nullptr;
    }
    if (mode == nullptr || mode[0] != 'r') {
        flibSetError(flibErrArguments);
        return nullptr;
    }
    // A '+' right after the 'r' makes the search pass over files that cannot also be written.
    const int access = mode[1] == '+' ? (R_OK | W_OK) : R_OK;
    flibSearchList* list = g_currentSearchList;
    if (list != nullptr && isSearchable(name)) {
        int reported = 0;
        bool sawPermission = false;
        std::string candidate;
        for (flibNode* entry = flibListFirst(&list->entries); entry != nullptr; entry = flibNodeNext(entry)) {
            candidate.assign(entry->name != nullptr ? entry->name : "");
            candidate.append(name);
            // A directory that makes the path too long is skipped, and the search goes on with the
            // next one.
            if (candidate.size() > kFlibMaxPathName) {
                reported = ENAMETOOLONG;
                continue;
            }
            errno = 0;
            if (fileMatches(candidate.c_str(), access)) {
                errno = 0;
                // Relinking the entry is possible here only because the loop is left at once and
                // does not step on from it.
                if (g_moveToFront) flibListAddHead(&list->entries, entry);
                return entry->name;
            }
            reported = errno != 0 ? errno : ENOENT;
            if (reported == EPERM) sawPermission = true;
        }
        // An EPERM met in any directory outranks the rest; otherwise the last directory's error is
        // reported, and an empty list gives ENOENT.
        errno = sawPermission ? EPERM : (reported != 0 ? reported : ENOENT);
        return nullptr;
    }
    errno = 0;
    if (fileMatches(name, access)) {
        errno = 0;
        return "";
    }
    // errno is still 0 when both calls passed and only the directory test failed.
    if (errno == 0) errno = EISDIR;
    return nullptr;
}

// Blanks do not separate here, so directory names may contain them.
void flibSearchListAdd(flibSearchList* list, const char* text) { addPieces(list, text, "\t;"); }

// The list stays the caller's: flibUseSearchList will not free it on replacement, so the caller
// does so with flibFreeSearchList.
flibSearchList* flibNewSearchList(const char* text)
{
    flibSearchList* list = newList(kFlibSearchListNotOwned);
    if (list != nullptr) flibSearchListAdd(list, text);
    return list;
}

void flibFreeSearchList(flibSearchList* list)
{
    if (list == nullptr) return;
    // Keeps later searches from walking a freed list.
    if (list == g_currentSearchList) g_currentSearchList = nullptr;
    flibListFreeAll(&list->entries);
    list->~flibSearchList();
    MemRelease(list);
}

void flibUseSearchList(flibSearchList* list)
{
    flibSearchList* previous = g_currentSearchList;
    // Installed before the old list is freed, so flibFreeSearchList sees a different current list
    // and leaves it in place. Installing the same list again frees nothing.
    g_currentSearchList = list;
    if (previous != nullptr && previous != list && (previous->flags & kFlibSearchListNotOwned) == 0)
        flibFreeSearchList(previous);
}

// Frees nothing, whatever the flags say, which suits a temporary change: keep the returned list
// and swap it back afterwards.
flibSearchList* flibSwapSearchList(flibSearchList* list)
{
    flibSearchList* previous = g_currentSearchList;
    g_currentSearchList = list;
    return previous;
}

flibSearchList* flibCurrentSearchList() { return g_currentSearchList; }

// Null or empty text installs an empty list, under which plain names are not found at all. That
// differs from having no list, where names are tried as they stand. When memory runs out the old
// list stays.
void flibSetSearchPath(const char* text)
{
    flibSearchList* list = newList(0);
    if (list == nullptr) return;
    flibSearchListAdd(list, text);
    flibUseSearchList(list);
}

void flibAddSearchPath(const char* text)
{
    if (g_currentSearchList == nullptr) {
        flibSetSearchPath(text);
        return;
    }
    flibSearchListAdd(g_currentSearchList, text);
}

void flibSetMoveToFront(bool on) { g_moveToFront = on; }

bool flibMoveToFront() { return g_moveToFront; }

// Gives the directory of the command's first word: with PATH "/usr/bin:/bin" and zcat in the
// first, "zcat -f" gives "/usr/bin/". The arguments are ignored.
const char* flibFindCommand(const char* commandLine)
{
    if (commandLine == nullptr) {
        flibSetError(flibErrNoName);
        return nullptr;
    }
    std::string_view line(commandLine);
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        flibSetError(flibErrNoName);
        return nullptr;
    }
    size_t stop = line.find_first_of(" \t", start);
    std::string word(line.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
    if (word.size() > kFlibMaxPathName) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // A program named with a slash is used as it is, as execvp does.
    if (word.find('/') != std::string::npos) {
        // Without a current list flibFindFile tries the word directly; otherwise a relative
        // "bin/tool" would be looked up along the search path.
        flibSearchList* previous = flibSwapSearchList(nullptr);
        const char* found = flibFindFile(word.c_str(), "r");
        flibSwapSearchList(previous);
        return found;
    }
    if (g_pathSearchList == nullptr) {
        g_pathSearchList = newList(kFlibSearchListNotOwned);
        if (g_pathSearchList == nullptr) return nullptr;
        addPieces(g_pathSearchList, environmentOr("PATH", ""), ":");
    }
    flibSearchList* previous = flibSwapSearchList(g_pathSearchList);
    const char* found = flibFindFile(word.c_str(), "r");
    flibSwapSearchList(previous);
    // An empty result means the word was tried as it stands and not along PATH, so it counts as
    // not found.
    return found != nullptr && found[0] != '\0' ? found : nullptr;
}

bool flibDriversPath(char* buffer, size_t capacity, const char* subdirectory)
{
    if (buffer == nullptr || capacity == 0) return false;
    const char* s = subdirectory != nullptr ? subdirectory : "";
    const char* home = environmentOr("HOME", "");
    const char* flib = environmentOr("FLIB", "");
    const char* psoft = environmentOr("PSOFT", "");
    const char* graph = flibGetGraph(nullptr);
    // The order of the text is the order of the search, starting with the working directory.
    int written = std::snprintf(buffer, capacity,
                                ". %s/.flib/%s %s/.psoft/%s %s/flib/%s %s/psoft/%s %s/%s %s/%s /usr/lib/flib/%s "
                                "/usr/lib/psoft/%s /usr/local/psoft/lib/%s /usr/local/spi/lib/%s",
                                home, s, home, s, graph, s, graph, s, flib, s, psoft, s, s, s, s, s);
    // snprintf returns the length it needed, so a value equal to capacity already means the
    // terminator cut off a character. A shortened list is never handed out.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

const char* flibFindDriver(const char* driverName)
{
    if (driverName == nullptr || driverName[0] == '\0') {
        flibSetError(flibErrNoName);
        return nullptr;
    }
    if (std::strlen(driverName) > kFlibMaxDriverPrefix) {
        flibSetSystemError(ENAMETOOLONG);
        return nullptr;
    }
    // The drivers text lists its directories separated by blanks.
    char text[8192];
    if (!flibDriversPath(text, sizeof text, "drivers")) {
        flibSetSystemError(ENAMETOOLONG);
        return nullptr;
    }
    // Built anew for each call, so changed HOME, FLIB or PSOFT values take effect, unlike the kept
    // PATH list.
    flibSearchList* list = newList(kFlibSearchListNotOwned);
    if (list == nullptr) return nullptr;
    addPieces(list, text, " \t;");
    // From here to the swap back there must be no early return, or the temporary list would stay
    // current.
    flibSearchList* previous = flibSwapSearchList(list);
    const char* found = flibFindFile(driverName, "r");
    const char* result = nullptr;
    if (found != nullptr) {
        std::string full = std::string(found) + driverName;
        if (::access(full.c_str(), F_OK) == 0) {
            // Copied because found points into the list that is freed below.
            g_driverDirectory = found;
            result = g_driverDirectory.c_str();
        }
    }
    flibSwapSearchList(previous);
    flibFreeSearchList(list);
    return result;
}

// An empty variable counts as unset. The choice is made once, so later changes to the environment
// have no effect. Trailing slashes go, but "/" itself stays.
const char* flibTempDirectory()
{
    if (!g_tempDirectoryChosen) {
        const char* directory = std::getenv("FLTMPDIR");
        if (directory == nullptr || directory[0] == '\0') directory = std::getenv("TMPDIR");
        if (directory == nullptr || directory[0] == '\0') directory = "/tmp";
        g_tempDirectory = directory;
        while (g_tempDirectory.size() > 1 && g_tempDirectory.back() == '/') g_tempDirectory.pop_back();
        g_tempDirectoryChosen = true;
    }
    return g_tempDirectory.c_str();
}

int flibTempOpen(char* buffer, size_t capacity, const char* prefix)
{
    if (buffer != nullptr && capacity != 0) buffer[0] = '\0';
    const char* safePrefix = prefix != nullptr ? prefix : "";
    // A slash in the prefix would move the file out of the temporary directory.
    if (std::strchr(safePrefix, '/') != nullptr) {
        flibSetSystemError(EINVAL);
        return -1;
    }
    std::string pattern = flibTempDirectory();
    if (pattern != "/") pattern.push_back('/');
    pattern += safePrefix;
    pattern += "XXXXXX";
    // "/tmp" with the prefix "flib" gives "/tmp/flibXXXXXX", 15 characters, so capacity must be at
    // least 16.
    if (buffer == nullptr || pattern.size() + 1 > capacity || pattern.size() > kFlibMaxPathName) {
        flibSetSystemError(ENAMETOOLONG);
        return -1;
    }
    std::memcpy(buffer, pattern.c_str(), pattern.size() + 1);
    // mkostemp replaces the X characters in buffer and creates the file in the same step. The
    // caller owns both the descriptor and the file.
    int fd = ::mkostemp(buffer, O_CLOEXEC);
    if (fd < 0) {
        flibSetSystemError(errno);
        buffer[0] = '\0';
        return -1;
    }
    return fd;
}

// The empty file is left in place, which keeps the name taken; removing it is up to the caller.
bool flibTempName(char* buffer, size_t capacity, const char* prefix)
{
    int fd = flibTempOpen(buffer, capacity, prefix);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The pointers lead into cached strings and may go stale once flibSetGraphProject assigns new
// values.
const char* flibGetGraph(const char** project)
{
    if (!g_graphRead) {
        g_graph = environmentOr("GRAPH", ".");
        g_graphRead = true;
    }
    if (project != nullptr) {
        if (!g_projectRead) {
            g_project = environmentOr("PROJ", ".");
            g_projectRead = true;
        }
        *project = g_project.c_str();
    }
    return g_graph.c_str();
}

// A null argument leaves its value alone. The environment is updated too, so child commands
// started later inherit the new values.
void flibSetGraphProject(const char* graph, const char* project)
{
    if (graph != nullptr) {
        g_graph = graph;
        g_graphRead = true;
        ::setenv("GRAPH", graph, 1);
    }
    if (project != nullptr) {
        g_project = project;
        g_projectRead = true;
        ::setenv("PROJ", project, 1);
    }
}

// Both orders of frame and extension work: "img.0012.rgb" and "img.rgb.0012" each give base "img",
// extension "rgb" and frame "0012".
void flibSplitName(const char* path, char* base, char* extension, char* frame)
{
    copyOut(base, {});
    copyOut(extension, {});
    copyOut(frame, {});
    if (path == nullptr) return;
    std::string_view full(path);
    size_t slash = full.rfind('/');
    // A backslash separates directories only in a path without any slash.
    if (slash == std::string_view::npos) slash = full.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? full : full.substr(slash + 1);
    if (name.size() > kFlibMaxSplitName) name = name.substr(0, kFlibMaxSplitName);

    // From the end, frame-number pieces are cut off until a full stop that
    // starts the extension.
    size_t end = name.size();
    size_t extensionDot = std::string_view::npos;
    while (end > 0) {
        size_t dot = name.rfind('.', end - 1);
        if (dot == std::string_view::npos) break;
        if (isFrameDot(name, dot)) {
            // In "img.rgb.0012" the full stop at 7 sets end to 7, and the next round finds the one
            // at 3 as the extension's.
            end = dot;
            continue;
        }
        extensionDot = dot;
        break;
    }
    size_t firstFrameDot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (isFrameDot(name, i)) {
            firstFrameDot = i;
            break;
        }
    }
    // Without an extension the base stops where the frame pieces were cut off: "img.0012" leaves
    // end at 3.
    size_t baseEnd = extensionDot != std::string_view::npos ? extensionDot : end;
    if (firstFrameDot != std::string_view::npos && firstFrameDot < baseEnd) baseEnd = firstFrameDot;
    copyOut(base, name.substr(0, baseEnd));
    if (extensionDot != std::string_view::npos)
        copyOut(extension, name.substr(extensionDot + 1, end - extensionDot - 1));
    if (firstFrameDot != std::string_view::npos) {
        // A frame ahead of the extension stops at the extension's full stop; one behind it runs to
        // the end of the name.
        size_t frameEnd =
                extensionDot != std::string_view::npos && extensionDot > firstFrameDot ? extensionDot : name.size();
        copyOut(frame, name.substr(firstFrameDot + 1, frameEnd - firstFrameDot - 1));
    }
}

int flibHasComponent(const char* name, const char* suffix)
{
    if (name == nullptr || suffix == nullptr) return 0;
    // The text of a pipe name is a command, so a suffix in it says nothing about a file.
    if (name[0] == '|' || std::strncmp(name, "pipe:", 5) == 0) return 0;
    std::string needle = std::string(".") + suffix;
    std::string_view text(name);
    // The suffix must be a whole component, so "gz" matches "a.gz" and "a.gz,2" but not "a.gzip".
    // A failed match does not end the search: "a.Zoo.Z" still matches "Z" at its second place.
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        size_t after = at + needle.size();
        if (after == text.size() || text[after] == ',' || text[after] == '.') return 1;
    }
    return 0;
}

} // namespace Tessarine::fbx
