/*
 * Wraps the platform layer's file calls in stateless helpers that work on backslash-separated
 * paths; each question goes to the disk again. Listing a folder normalises the search path through
 * MakeFolderPath and calls itself for subfolders. Copying checks the source, clears the way at the
 * target and creates the target's folders before the copy itself runs.
 */
#include "core/system/FileUtils.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "platform/os/FileSystem.h"

#include <vector>

namespace Tessarine::Core {

bool FileExists(const std::string& path)
{
    Platform::FileInfo info;
    return Platform::GetFileInfo(path, info);
}

bool IsFolderPath(const std::string& path)
{
    Platform::FileInfo info;
    return !Platform::GetFileInfo(path, info) || info.isFolder;
}

bool CreateDirectoryPath(const std::string& path)
{
    // Levels that exist already (and the drive) fail harmlessly.
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\') Platform::CreateFolder(path.substr(0, i));
    // The loop stops short of the last level when no backslash follows it, so that one is made
    // here: "C:\a\b" tries "C:", "C:\a" and then "C:\a\b".
    Platform::CreateFolder(path);
    return true;
}

void MakeFolderPath(std::string& out, const std::string& path)
{
    // Working on a copy lets out and path be the same string. "a/b" becomes "a\b\", and an empty
    // path becomes "\".
    std::string folder = path;
    ToBackslashes(folder);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    out = std::move(folder);
}

bool ListFiles(const std::string& folder, const std::string& pattern,
               DynamicArray<FileListEntry>& list, bool recursive)
{
    std::string search;
    MakeFolderPath(search, folder);
    std::vector<Platform::FolderEntry> entries;
    // A folder that cannot be listed adds nothing, so the caller sees it as an empty one.
    if (!Platform::ListFolder(search, pattern, entries)) return true;
    for (const Platform::FolderEntry& entry : entries) {
        FileListEntry item;
        // Built from folder as passed, not from search, which is why the recursive call adds the
        // backslash itself.
        item.path = folder + entry.name;
        item.isFolder = entry.isFolder;
        list.PushBack(item);
        // A subfolder's contents follow its own entry.
        if (entry.isFolder && recursive) ListFiles(item.path + "\\", pattern, list, true);
    }
    return true;
}

bool CopyFileTo(const std::string& source, const std::string& target, bool overwrite)
{
    // Opening the source first makes a missing one fail before the target is deleted.
    const int handle = Platform::OpenFile(source, true);
    if (handle < 0) {
        TESS_LOG(1, "System\\FileUtils", "") << "CopyFile: source file does not exist: " << source;
        return false;
    }
    Platform::CloseFile(handle);
    // The same file under another spelling counts as the same: deleting the
    // target would delete the source.
    if (source == target || Platform::IsSameFile(source, target)) {
        TESS_LOG(2, "System\\FileUtils", "false") << "invalid param";
        return false;
    }
    if (overwrite) Platform::DeleteFile(target);

    std::string drive, directory, fileName, extension;
    SplitPath(target, drive, directory, fileName, extension);
    CreateDirectoryPath(drive + directory);

    if (!Platform::CopyFile(source, target, !overwrite)) {
        TESS_LOG(1, "System\\FileUtils", "") << "CopyFile: unable to copy " << source << " to " << target;
        return false;
    }
    return true;
}

void ToBackslashes(std::string& path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
}

bool GetFullPath(std::string& out, const std::string& path)
{
    std::string full;
    if (!Platform::GetFullPath(path, full)) return false;
    ToBackslashes(full);
    out = std::move(full);
    return true;
}

bool IsNotOlderThan(const std::string& first, const std::string& second)
{
    Platform::FileInfo a, b;
    if (!Platform::GetFileInfo(first, a) || !Platform::GetFileInfo(second, b)) return true;
    return a.lastWriteTime >= b.lastWriteTime;
}

} // namespace Tessarine::Core
