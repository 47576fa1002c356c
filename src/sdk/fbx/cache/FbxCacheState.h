#pragma once
// The private state of an FbxCache: the open mode, the PC2 conversion buffer, the write bracket and the one
// back-end object of each format.

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxMayaCacheFile.h"
#include "sdk/fbx/cache/FbxPC2File.h"
#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

// A growable area of values that reports a failed allocation instead of ending the process.
template <typename T>
struct FbxCacheArea {
    T* data = nullptr;
    uint64_t capacity = 0;

    FbxCacheArea() = default;
    FbxCacheArea(const FbxCacheArea&) = delete;
    FbxCacheArea& operator=(const FbxCacheArea&) = delete;
    ~FbxCacheArea() { Free(); }
    // At least count values (a larger area is kept); false when the allocation fails.
    bool Reserve(uint64_t count)
    {
        if (count <= capacity && data != nullptr) return true;
        if (count == 0 || count > SIZE_MAX / sizeof(T)) return false;
        T* grown = static_cast<T*>(MemReallocate(nullptr, static_cast<size_t>(count * sizeof(T))));
        if (grown == nullptr) return false;
        Free();
        data = grown;
        capacity = count;
        return true;
    }
    void Free()
    {
        if (data != nullptr) MemRelease(data);
        data = nullptr;
        capacity = 0;
    }
};

struct FbxCacheState {
    int32_t openMode = 0;
    FbxCacheArea<float> pc2Buffer;
    // The names the open file was opened from: a later open under other names opens that file instead.
    FbxText openedRelative;
    FbxText openedAbsolute;
    bool writeInProgress = false;
    std::unique_ptr<FbxMayaCacheFile> maya;
    std::unique_ptr<FbxPC2File> pc2;
    std::unique_ptr<FbxAlembicReaderCore> alembic;

    // Drops every back-end object without finishing a write, and the PC2 buffer.
    void Release()
    {
        maya.reset();
        pc2.reset();
        alembic.reset();
        pc2Buffer.Free();
        writeInProgress = false;
    }
};

// Status helpers shared by the cache's files.
inline void FbxCacheClear(FbxErrorState* status)
{
    if (status != nullptr) status->Clear();
}
inline void FbxCacheFail(FbxErrorState* status, const char* message)
{
    if (status != nullptr) status->SetError(FbxErrorState::UnknownError, "%s", message);
}
inline void FbxCacheFailCode(FbxErrorState* status, int32_t code)
{
    if (status != nullptr) status->SetCode(code);
}

// A folder for the Maya cache and Alembic back ends, which open disk paths: the engine path ("C:\\x\\y" or
// "/x/y", either separator, any letter case) as the disk names it, with a '/' at its end.
inline FbxText FbxCacheDiskFolder(const FbxText& folder)
{
    std::string disk = Platform::ResolveNewPath(folder.GetChars());
    if (disk.empty() || disk.back() != '/') disk += '/';
    return FbxText(disk.c_str());
}
inline FbxText FbxCacheDiskFile(const FbxText& path) { return FbxText(Platform::ResolvePath(path.GetChars()).c_str()); }

// A name the Maya cache copied out (freed here) into a text.
inline bool FbxCacheTakeName(bool found, char* name, FbxText& out)
{
    if (found && name != nullptr) out = name;
    if (name != nullptr) MemRelease(name);
    return found && name != nullptr;
}

inline constexpr const char* kCacheBadFormat = "Invalid/unspecified cache format";
inline constexpr const char* kCacheNotOpened = "Cache file not opened";
inline constexpr const char* kCacheNotOpen = "Cache file not open!";
inline constexpr const char* kCacheBadOpenFlag = "Invalid open flag";
inline constexpr const char* kCacheBadRate = "Invalid sampling rate";

// The Maya cache of an object whose format is 2, else null with the message of what is missing (notOpened: the
// message when no Maya cache is open).
inline FbxMayaCacheFile* MayaOf(const FbxCache& cache, FbxCacheState* state, FbxErrorState* status,
                                const char* notOpened = kCacheNotOpened)
{
    if (cache.GetCacheFileFormat() != FbxCache::eMayaCache) {
        FbxCacheFail(status, kCacheBadFormat);
        return nullptr;
    }
    if (state == nullptr || !state->maya) {
        FbxCacheFail(status, notOpened);
        return nullptr;
    }
    return state->maya.get();
}

} // namespace Tessarine::fbx
