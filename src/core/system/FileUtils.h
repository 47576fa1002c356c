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
bool CopyFileTo(const std::string& source, const std::string& target, bool overwrite);
void ToBackslashes(std::string& path);
bool GetFullPath(std::string& out, const std::string& path);
bool IsNotOlderThan(const std::string& first, const std::string& second);

} // namespace Tessarine::Core
