#pragma once
// File helpers on UTF-8 paths in the engine's form (see platform/os/FileSystem.h).

#include <cstdint>
#include <cstdio>

namespace Tessarine::fbx {

struct FbxFileStatus {
    bool isFolder = false;
    bool isWritable = false;
    uint64_t size = 0;
    int64_t accessTime = 0;       // seconds since 1970-01-01 UTC
    int64_t modificationTime = 0; // seconds since 1970-01-01 UTC
};

struct FbxFileTimes {
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
};

class FbxFileTools {
public:
    static bool Exists(const char* path);
    // Deletes a file.
    static bool Remove(const char* path);
    static bool Rename(const char* oldPath, const char* newPath);
    // Copies in 1 MiB blocks; true when every block was read and written whole (an empty source
    // included). False for a missing source (nothing is created) and when both paths name one
    // file (which stays as it was).
    static bool Copy(const char* destination, const char* source);
    // 0 when the query fails.
    static int64_t GetSize(const char* path);
    // True when the file exists and cannot be written.
    static bool IsReadOnly(const char* path);
    // Seconds since 1970-01-01 UTC; 0 when the query fails.
    static int64_t GetModificationTime(const char* path);
    // Sets access and modification times.
    static bool SetModificationTime(const char* path, int64_t time);
    static bool Stat(FbxFileStatus& status, const char* path);
    static bool SetTimes(const char* path, const FbxFileTimes& times);
    // The file opened with a mode text ("r", "r+", "w", "w+", "a", "a+", each optionally with
    // "b" or "t"), or null. "w" replaces an existing file by a new one of the same name.
    static FILE* OpenFile(const char* path, const char* mode);
};

} // namespace Tessarine::fbx
