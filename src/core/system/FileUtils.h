#pragma once
// Plain disk work outside the stream classes. Paths are the engine's Windows
// paths; they never look at the search folders or the project archive.

#include "core/system/DynamicArray.h"

#include <string>

namespace Tessarine::Core {

struct FileListEntry {
    std::string path;     // the folder as passed followed by the entry's name
    bool isFolder = false;
};

bool FileExists(const std::string& path);
// True when the path is missing or a folder; false only for an existing file.
bool IsFolderPath(const std::string& path);
// Creates every level of the path ('\' separated); always true.
bool CreateDirectoryPath(const std::string& path);
void MakeFolderPath(std::string& out, const std::string& path);
// Windows wildcard pattern ("*.*", "*.png"); appends to the list; always true.
bool ListFiles(const std::string& folder, const std::string& pattern,
               DynamicArray<FileListEntry>& list, bool recursive);
// Creates the target's folders first. False (with a log record) when the
// source is missing, names the same file as the target, or the copy fails
// (with overwrite false, an existing target makes it fail).
bool CopyFileTo(const std::string& source, const std::string& target, bool overwrite);
void ToBackslashes(std::string& path);
// The absolute disk path of the path (drive dropped, "." and ".." folded,
// the current folder in front of a relative path; it need not exist),
// written with '\' separators: "C:\a\..\b" gives "\b". False for an
// empty path, leaving out unchanged.
bool GetFullPath(std::string& out, const std::string& path);
// True when either path is missing or the first was modified no earlier
// than the second (whole seconds).
bool IsNotOlderThan(const std::string& first, const std::string& second);

} // namespace Tessarine::Core
