/*
 * Does path arithmetic on text and carries out the matching disk operations. Two forms meet here:
 * the engine form with a drive and backslashes ("C:\tmp\x") and the disk form ("/tmp/x");
 * EngineForm turns the second into the first, and Platform calls resolve paths for the disk. The
 * public methods mostly turn null into an empty string and pass the work to the file-local string
 * helpers. The temp folder override and the process's current folder are shared state, and neither
 * is guarded by a lock here.
 */
#include "sdk/fbx/core/FbxPathTools.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/FileSystem.h"

namespace Tessarine::fbx {

namespace {

// An empty first character means no override is set. The extra byte holds the terminator.
char gTempFolder[FbxPathTools::MaxTempFolderLength + 1] = {};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

FbxText ToText(const std::string& s) { return FbxText(s.c_str(), int(s.size())); }

std::string Chars(const char* s) { return s ? std::string(s) : std::string(); }

// A disk path ("/tmp/x") in the form the text rules take as absolute ("C:\tmp\x").
std::string EngineForm(const std::string& disk)
{
    std::string out = "C:" + disk;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// Both characters must be the same separator; a mixed pair such as "/\" does not count.
bool IsNetworkStart(const std::string& s)
{
    return s.size() >= 2 && ((s[0] == '\\' && s[1] == '\\') || (s[0] == '/' && s[1] == '/'));
}

// A backslash counts only when the text has no '/' at all: "a/b\c" splits after "a", leaving "b\c"
// as the name.
size_t LastSeparator(const std::string& s)
{
    const size_t slash = s.rfind('/');
    return slash != std::string::npos ? slash : s.rfind('\\');
}

// Both a bare name and a file directly under the root ("/x") give an empty folder.
std::string FolderOf(const std::string& s)
{
    const size_t at = LastSeparator(s);
    return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string FileNameOf(const std::string& s, bool keepExtension)
{
    const size_t at = LastSeparator(s);
    std::string name = at == std::string::npos ? s : s.substr(at + 1);
    if (!keepExtension) {
        // Only the last extension goes: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

std::string ExtensionOf(const std::string& s)
{
    const size_t dot = s.rfind('.');
    if (dot == std::string::npos) return {};
    const size_t at = LastSeparator(s);
    // A dot inside a folder name is no extension: "dir.v1/file" has none.
    if (at != std::string::npos && dot < at) return {};
    return s.substr(dot + 1);
}

// Splits at both separators, folds the dots and joins with backslashes: "C:/a/./b/../c" becomes
// "C:\a\c". A single leading separator is not kept, so "/tmp/x" comes out as "tmp\x"; callers
// holding disk paths must allow for that.
std::string CleanText(const std::string& path)
{
    // A ':' anywhere marks the path as having a drive, and the first piece is then taken as its
    // name.
    const bool drive = path.find(':') != std::string::npos;
    const bool network = !drive && IsNetworkStart(path);

    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") pieces.push_back(std::move(piece));
        start = end + 1;
    }

    std::string driveName;
    size_t first = 0;
    if (drive && !pieces.empty()) {
        driveName = pieces[0];
        first = 1;
    }
    std::vector<std::string> stack;
    // Counts the ".." that found nothing to remove. They all belong in front of the remaining
    // pieces: "a/../../b" leaves one, giving "..\b".
    size_t leadingUps = 0;
    for (size_t i = first; i < pieces.size(); ++i) {
        if (pieces[i] == "..") {
            if (!stack.empty()) stack.pop_back();
            else ++leadingUps;
        } else {
            stack.push_back(pieces[i]);
        }
    }

    std::string out;
    if (drive || network) {
        // Climbing above a drive or a network root has no meaning, so the whole result is empty.
        if (leadingUps > 0) return {};
        out = drive ? driveName + '\\' : std::string("\\\\");
        // Returning here keeps the separator of a bare root ("C:\"), which the trimming at the end
        // would remove.
        if (stack.empty()) return out;
    }
    for (size_t i = 0; i < leadingUps; ++i) out += "..\\";
    for (const std::string& piece : stack) out += piece + '\\';
    if (!out.empty()) out.pop_back();
    return out;
}

std::string CurrentFolderDisk()
{
    std::string out;
    return Platform::GetFullPath(".", out) ? out : std::string();
}

std::string UpperCase(std::string s)
{
    // The cast matters because toupper is undefined for negative char values, which bytes above
    // 0x7F can be.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The root of a path: up to its last ':', or a network root "//server/share"; else empty.
std::string RootOf(const std::string& s)
{
    const size_t colon = s.rfind(':');
    if (colon != std::string::npos) return UpperCase(s.substr(0, colon + 1));
    // The fourth separator ends the share name: "//srv/share/x" gives "//SRV/SHARE". With exactly
    // three the whole text is the root, with two there is none. Upper case lets roots compare
    // without regard to case, and the length stays that of the original text.
    if (s.size() >= 3 && IsSeparator(s[0]) && s[1] == s[0]) {
        int separators = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (IsSeparator(s[i]) && ++separators == 4) return UpperCase(s.substr(0, i));
        }
        return separators == 3 ? UpperCase(s) : std::string();
    }
    return {};
}

// The pieces of a folder text: each text after a separator, without the empty one after the last.
std::vector<std::string> FolderPieces(const std::string& folder)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    // Text before the first separator is skipped, so "/a/b/" gives "a" and "b" but "a/b/" gives
    // only "b".
    while ((at = folder.find_first_of("/\\", at)) != std::string::npos) {
        const size_t end = folder.find_first_of("/\\", at + 1);
        std::string piece = folder.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!(end == std::string::npos && piece.empty())) pieces.push_back(std::move(piece));
        at = at + 1;
    }
    return pieces;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The absolute disk path, keeping a separator at the end when the text had one.
std::string AbsoluteDisk(const std::string& path)
{
    std::string out;
    if (!Platform::GetFullPath(path, out)) return {};
    // The ending separator carries meaning: GetRelativePath takes everything up to the last
    // separator as the folder, so "/a/b" names a file in "/a" and "/a/b/" a folder.
    if (!path.empty() && IsSeparator(path.back()) && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

size_t Utf16Length(const std::string& s)
{
    size_t units = 0;
    for (unsigned char c : s) {
        // Every byte that is not a UTF-8 continuation starts a character. One starting at 0xF0 or
        // above needs a surrogate pair, so its four bytes count as two units.
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units;
}

// Removes everything inside the open folder without following links; takes the descriptor.
void RemoveContents(int folder)
{
    DIR* dir = ::fdopendir(folder);
    // A successful fdopendir owns the descriptor and closedir closes it; after a failure it still
    // has to be closed by hand.
    if (!dir) {
        ::close(folder);
        return;
    }
    // Names are gathered before anything is deleted, because what readdir returns while entries
    // disappear is unspecified.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    // Working relative to the open descriptor keeps the deletions in this folder even if its path
    // is renamed meanwhile.
    const int at = ::dirfd(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW repeats the link test, as the entry may have been replaced since fstatat.
            // Failures are not reported here; they show when the parent folder cannot be removed.
            const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) RemoveContents(sub);
            ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(at, name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

} // namespace

FbxText FbxPathTools::GetEnvironmentVariable(const char* name)
{
    const char* value = name ? std::getenv(name) : nullptr;
    return FbxText(value);
}

FbxText FbxPathTools::GetApplicationFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the text is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return FbxText();
    std::string folder = EngineForm(FolderOf(std::string(path, size_t(n))));
    // The text starts with "C:" and so is not empty, which back() requires. A program directly in
    // the root gives "C:\".
    if (folder.back() != '\\') folder += '\\';
    return ToText(folder);
}

bool FbxPathTools::SetTempFolder(const char* folder)
{
    if (!folder || !*folder) {
        gTempFolder[0] = '\0';
        return true;
    }
    const size_t length = std::strlen(folder);
    // A folder that is too long is refused and the previous override stays in force. Null or empty
    // removes the override instead.
    if (length > size_t(MaxTempFolderLength)) return false;
    std::memcpy(gTempFolder, folder, length + 1);
    return true;
}

FbxText FbxPathTools::GetTempFolder()
{
    // The override is returned exactly as it was set, so only the system folder is sure to end in
    // a separator: "/var/tmp" becomes "C:\var\tmp\".
    if (gTempFolder[0]) return FbxText(gTempFolder);
    const char* system = std::getenv("TMPDIR");
    std::string folder = EngineForm(system && *system ? system : "/tmp");
    if (folder.back() != '\\') folder += '\\';
    return ToText(folder);
}

FbxText FbxPathTools::FromSystemPath(const char* diskPath)
{
    if (!diskPath || !*diskPath) return FbxText();
    return ToText(EngineForm(diskPath));
}

FbxText FbxPathTools::GetCurrentFolder()
{
    const std::string disk = CurrentFolderDisk();
    return disk.empty() ? FbxText() : ToText(EngineForm(disk));
}

bool FbxPathTools::SetCurrentFolder(const char* folder)
{
    // The path is taken whole or not at all: a shortened one would name another folder.
    if (!folder || !*folder || Utf16Length(folder) > size_t(MaxCurrentFolderLength)) return false;
    return ::chdir(Platform::ResolvePath(folder).c_str()) == 0;
}

// Follows the engine's rules, not the disk's: "/tmp/x" counts as relative because it has neither a
// drive nor a double separator. Null counts as not relative, so callers that get true may use the
// pointer.
bool FbxPathTools::IsRelative(const char* path)
{
    if (!path) return false;
    const std::string s(path);
    return s.find(':') == std::string::npos && !IsNetworkStart(s);
}

bool FbxPathTools::IsDiskPath(const char* path)
{
    return path && path[0] == '/' && !IsNetworkStart(path);
}

// An absolute name replaces the folder altogether, and a null name gives an empty text. With an
// empty folder the name gets a leading '/', which cleaning takes off again: "" and "x" give "x",
// or "/x" when clean is false.
FbxText FbxPathTools::Join(const char* folder, const char* name, bool clean)
{
    std::string out;
    if (IsRelative(name)) {
        out = Chars(folder);
        if (out.empty() || !IsSeparator(out.back())) out += '/';
        out += name;
    } else {
        out = Chars(name);
    }
    return ToText(clean ? CleanText(out) : out);
}

FbxText FbxPathTools::GetFolderName(const char* path) { return ToText(FolderOf(Chars(path))); }

FbxText FbxPathTools::GetFileName(const char* path, bool keepExtension)
{
    return ToText(FileNameOf(Chars(path), keepExtension));
}

FbxText FbxPathTools::GetExtension(const char* path) { return ToText(ExtensionOf(Chars(path))); }

// The old extension is replaced together with its dot, so the new one must bring its own:
// "a/b.png" with ".tga" gives "a/b.tga". A name without an extension gets the new one appended.
FbxText FbxPathTools::ChangeExtension(const char* path, const char* extension)
{
    const std::string s = Chars(path);
    const std::string added = Chars(extension);
    const std::string old = "." + ExtensionOf(s);
    const std::string name = FileNameOf(s, true);
    std::string renamed = name;
    const size_t at = renamed.find(old);
    if (at != std::string::npos) renamed.replace(at, old.size(), added);
    else renamed += added;
    // The name is the end of the path: replacing it there leaves a folder of the same name alone.
    return ToText(s.substr(0, s.size() - name.size()) + renamed);
}

FbxText FbxPathTools::Clean(const char* path) { return ToText(CleanText(Chars(path))); }

FbxText FbxPathTools::CleanFileName(const char* path)
{
    // Disk paths bypass Clean, which would strip the leading '/' and turn them into relative ones.
    if (IsDiskPath(path)) return FbxText(path);
    return Clean(path);
}

FbxText FbxPathTools::GetFullPath(const char* path)
{
    if (!IsRelative(path)) return Clean(path);
    // The temp folder is only the fallback for when the current folder cannot be determined.
    std::string base = GetTempFolder().GetChars();
    const std::string current = CurrentFolderDisk();
    if (!current.empty()) base = EngineForm(current);
    if (!base.empty() && !IsSeparator(base.back())) base += '\\';
    return ToText(CleanText(base + path));
}

// Climbs from the folder of the first path to the common ancestor, then descends to the second.
// From "/a/b/" to "/a/c/x.png" one piece is shared, giving "../c/x.png". Both paths are made
// absolute first, and an empty text means that one of them could not be.
FbxText FbxPathTools::GetRelativePath(const char* from, const char* to)
{
    const std::string fromPath = AbsoluteDisk(Chars(from));
    const std::string toPath = AbsoluteDisk(Chars(to));
    if (fromPath.empty() || toPath.empty()) return FbxText();
    const std::string fromRoot = RootOf(fromPath);
    const std::string toRoot = RootOf(toPath);
    // No relative path leads from one root to another, so the absolute target is returned.
    if (fromRoot != toRoot) return ToText(toPath);

    const auto folderWithoutRoot = [](const std::string& s, size_t rootLength) {
        const size_t at = LastSeparator(s);
        const std::string folder = at == std::string::npos ? CurrentFolderDisk() + '/' : s.substr(0, at + 1);
        return folder.size() > rootLength ? folder.substr(rootLength) : std::string();
    };
    const std::vector<std::string> fromPieces = FolderPieces(folderWithoutRoot(fromPath, fromRoot.size()));
    const std::vector<std::string> toPieces = FolderPieces(folderWithoutRoot(toPath, toRoot.size()));
    size_t common = 0;
    // Pieces are compared without regard to case, so folders differing only in case count as
    // shared.
    while (common < fromPieces.size() && common < toPieces.size() && EqualNoCase(fromPieces[common], toPieces[common]))
        ++common;
    std::string out;
    for (size_t i = common; i < fromPieces.size(); ++i) out += "../";
    for (size_t i = common; i < toPieces.size(); ++i) out += toPieces[i] + '/';
    out += FileNameOf(toPath, true);
    return ToText(out);
}

FbxText FbxPathTools::GetRelativeFilePath(const char* baseFolder, const char* filePath)
{
    const std::string file = Chars(filePath);
    std::string folder = FolderOf(file);
    // The added '/' makes GetRelativePath treat the last piece as a folder, not as a file name.
    folder = folder.empty() ? std::string(GetCurrentFolder().GetChars()) : folder + '/';
    const FbxText relative = GetRelativePath(baseFolder, folder.c_str());
    // Cleaning is needed when both folders are the same: the relative part is then empty and Join
    // puts a '/' before the name.
    return Join(relative.GetChars(), FileNameOf(file, true).c_str(), true);
}

// On success the caller owns the returned descriptor and must close it. On failure the result is
// -1 and path is empty.
int FbxPathTools::CreateTempFile(const char* folder, const char* prefix, FbxText& path)
{
    path = FbxText();
    const std::string given = Chars(folder);
    const std::string start = Chars(prefix);
    // A separator in the prefix would place the file in a different folder from the one given.
    if (given.empty() || start.find_first_of("/\\") != std::string::npos) return -1;
    std::string disk = Platform::ResolvePath(given);
    if (disk.empty()) return -1;
    if (disk.back() != '/') disk += '/';
    // Marks where the name begins, since mkstemps rewrites the six X in place and the finished
    // name is cut out of the pattern afterwards.
    const size_t nameStart = disk.size();
    std::string pattern = disk + start + "XXXXXX.tmp";
    // mkstemps creates the file with O_EXCL: a name another process took in between is never
    // shared.
    const int handle = ::mkstemps(pattern.data(), 4);
    if (handle < 0) return -1;
    ::fcntl(handle, F_SETFD, FD_CLOEXEC);
    // The path is reported in the form the caller gave the folder, not in the resolved disk form.
    std::string out = given;
    if (!IsSeparator(out.back())) out += '\\';
    out += pattern.substr(nameStart);
    path = ToText(out);
    return handle;
}

// The empty file stays on disk, which keeps the name reserved; removing it is up to the caller.
FbxText FbxPathTools::GenerateTempFileName(const char* folder, const char* prefix)
{
    FbxText path;
    const int handle = CreateTempFile(folder, prefix, path);
    if (handle < 0) return FbxText();
    Platform::CloseFile(handle);
    return path;
}

bool FbxPathTools::FolderExists(const char* path)
{
    std::string disk;
    Platform::FileInfo info;
    return path && Platform::GetFullPath(path, disk) && Platform::GetFileInfo(disk, info) && info.isFolder;
}

bool FbxPathTools::CreateFolder(const char* path)
{
    if (!path || !*path) return false;
    std::string disk;
    if (!Platform::GetFullPath(path, disk)) return false;
    Platform::FileInfo info;
    // Something already at the path settles the answer: true for a folder, false for a file.
    if (Platform::GetFileInfo(disk, info)) return info.isFolder;
    // The search starts at 1 to skip the root. For "/a/b/c" the loop handles "/a" and "/a/b", and
    // the last level is created after it.
    for (size_t at = disk.find('/', 1); at != std::string::npos; at = disk.find('/', at + 1)) {
        const std::string prefix = disk.substr(0, at);
        // The final FolderExists accepts a folder that another process created between the first
        // two calls.
        if (!Platform::GetFileInfo(prefix, info) && !Platform::CreateFolder(prefix) && !FolderExists(prefix.c_str()))
            return false;
    }
    // The result is ignored because the check that follows decides, whoever created the folder.
    Platform::CreateFolder(disk);
    return FolderExists(disk.c_str());
}

bool FbxPathTools::DeleteFolderTree(const char* path)
{
    const size_t length = path ? std::strlen(path) : 0;
    // The lower bound refuses one-character paths such as "/" and ".", whose contents would
    // otherwise be emptied.
    if (length < 2 || length > 1000) return false;
    const std::string disk = Platform::ResolvePath(path);
    if (disk.empty()) return false;
    // O_NOFOLLOW: a link given as the folder is not a folder to empty.
    const int folder = ::open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    RemoveContents(folder);
    // rmdir succeeds only on an empty folder, so anything RemoveContents could not delete makes
    // the whole call false. By then the other entries are already gone.
    return ::rmdir(disk.c_str()) == 0;
}

bool FbxPathTools::IsFolderEmpty(const char* path)
{
    std::vector<Platform::FolderEntry> entries;
    // A null path or a folder that cannot be listed also counts as empty, so true does not prove
    // that the folder exists.
    if (!path || !Platform::ListFolder(path, "*.*", entries)) return true;
    return entries.empty();
}

} // namespace Tessarine::fbx
