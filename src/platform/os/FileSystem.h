#pragma once
// Files and folders on the disk. Every path handed to these functions is an
// engine path (a Windows path); it is mapped onto the disk here and nowhere
// else:
//   - '\' becomes '/';
//   - a leading drive ("C:") is dropped: "C:\data\x" is "/data/x" and a
//     relative "C:dir" is "dir";
//   - when the mapped path does not exist, it is looked up again component by
//     component without regard to ASCII case. Opening, querying, listing and
//     deleting use the path found that way; creating a file or a folder
//     resolves its existing parent folders the same way and keeps the new
//     name as given.
// There is no length limit beyond the system's own (PATH_MAX). Offsets and
// sizes are 64-bit throughout.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform {

// The mapped path, without any look-up on the disk.
std::string MapPath(const std::string& enginePath);
// The disk path of an existing file or folder, found without regard to case
// when the mapped path does not exist; the mapped path when nothing matches.
std::string ResolvePath(const std::string& enginePath);
// The disk path for something about to be created: the existing file or
// folder when there is one (found as above), otherwise the existing parent
// folders resolved as above and the last component kept as given.
std::string ResolveNewPath(const std::string& enginePath);

struct FileInfo {
    bool isFolder = false;
    uint64_t size = 0;
    int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
};

// False when the path does not exist.
bool GetFileInfo(const std::string& enginePath, FileInfo& info);
// True when both paths name one existing file (same device and inode).
bool IsSameFile(const std::string& first, const std::string& second);
// Creates one folder level; false when it cannot (it exists, no parent...).
bool CreateFolder(const std::string& enginePath);
// Deletes a file (not a folder).
bool DeleteFile(const std::string& enginePath);
// Moves a file onto the target name in one step, replacing an existing one.
bool RenameFile(const std::string& source, const std::string& target);
// Copies contents, permission bits and last-write time. With failIfExists an
// existing target makes it fail; otherwise the target is replaced. A target
// left incomplete by a failed transfer is removed.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);
// The absolute disk path of the mapped path ('/' separators), formed from the
// current folder without touching the disk further: "." and ".." components
// are folded, links are not followed, the path need not exist. False for an
// empty path or when the current folder is unknown.
bool GetFullPath(const std::string& enginePath, std::string& out);
bool SetLastWriteTime(const std::string& enginePath, int64_t seconds);
bool GetLastWriteTime(const std::string& enginePath, int64_t& seconds);

// Windows wildcards: '*' any run, '?' one character, ASCII case ignored; a
// pattern ending in ".*" also matches a name without an extension (so "*.*"
// matches every name).
bool MatchWildcard(const std::string& pattern, const std::string& name);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Appends the entries of the folder whose names match the pattern, in the
// order the file system reports them, without "." and "..". False when the
// folder cannot be read.
bool ListFolder(const std::string& enginePath, const std::string& pattern,
                std::vector<FolderEntry>& out);

// Descriptors: -1 on failure. Opening never creates; creating opens an
// existing file with its contents (position 0) or makes a new one; with
// truncate an existing file is replaced by a new empty one of the same name
// (write only).
int OpenFile(const std::string& enginePath, bool readOnly);
int CreateFile(const std::string& enginePath, bool truncate);
void CloseFile(int handle);
// Whole transfers: they carry on after partial ones and stop at the end of
// the file or at an error; the result is the count moved.
uint64_t ReadFile(int handle, void* buffer, uint64_t size);
uint64_t WriteFile(int handle, const void* data, uint64_t size);
// The same at an explicit offset, leaving the file position alone.
uint64_t ReadFileAt(int handle, void* buffer, uint64_t size, uint64_t offset);
uint64_t WriteFileAt(int handle, const void* data, uint64_t size, uint64_t offset);
// Origins 0, 1, 2 are start, current and end. False (position unchanged) on
// a bad origin or a position before the start.
bool SeekFile(int handle, int64_t offset, int32_t origin);
// 0 on failure.
uint64_t TellFile(int handle);
uint64_t GetFileSize(int handle);

} // namespace Tessarine::Platform
