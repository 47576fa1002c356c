#include "sdk/fbx/core/FbxMemory.h"

#include "platform/os/DeferredRelease.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarine::fbx {

namespace {

FbxAllocateHandler gAllocate = &MemDefaultAllocate;
FbxAllocateZeroedHandler gAllocateZeroed = &MemDefaultAllocateZeroed;
FbxReallocateHandler gReallocate = &MemDefaultReallocate;
FbxReleaseHandler gRelease = &MemDefaultRelease;

} // namespace

void MemAdviseLargeBlock(void* block, size_t byteCount)
{
    if (block == nullptr || byteCount < kMemLargeBlock) return;
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + byteCount) & ~(kHugePage - 1);
    // Advice only: a system without huge pages refuses it and the block stays as it is.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* MemDefaultAllocate(size_t byteCount)
{
    void* block = std::malloc(byteCount);
    MemAdviseLargeBlock(block, byteCount);
    return block;
}
void* MemDefaultAllocateZeroed(size_t elementCount, size_t elementSize)
{
    void* block = std::calloc(elementCount, elementSize);
    size_t bytes = 0;
    if (!__builtin_mul_overflow(elementCount, elementSize, &bytes)) MemAdviseLargeBlock(block, bytes);
    return block;
}
void* MemDefaultReallocate(void* block, size_t byteCount)
{
    void* moved = std::realloc(block, byteCount);
    MemAdviseLargeBlock(moved, byteCount);
    return moved;
}
void MemDefaultRelease(void* block)
{
    if (block != nullptr && malloc_usable_size(block) >= Platform::kDeferredReleaseSize) {
        Platform::ReleaseLater(block, [](void* large) { std::free(large); });
        return;
    }
    std::free(block);
}

void MemOutOfMemory(size_t byteCount)
{
    std::fprintf(stderr, "FBX: out of memory allocating %zu bytes\n", byteCount);
    std::fflush(stderr);
    std::abort();
}

void* MemAllocate(size_t byteCount)
{
    void* block = gAllocate ? gAllocate(byteCount) : std::malloc(byteCount);
    // A zero-byte request may legitimately answer null from malloc; callers
    // still get a block they can release.
    if (!block && byteCount == 0) block = gAllocate ? gAllocate(1) : std::malloc(1);
    if (!block) MemOutOfMemory(byteCount);
    return block;
}

void* MemAllocateZeroed(size_t elementCount, size_t elementSize)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(elementCount, elementSize, &bytes)) MemOutOfMemory(SIZE_MAX);
    void* block = gAllocateZeroed ? gAllocateZeroed(elementCount, elementSize) : std::calloc(elementCount, elementSize);
    if (!block && bytes == 0) block = gAllocateZeroed ? gAllocateZeroed(1, 1) : std::calloc(1, 1);
    if (!block) MemOutOfMemory(bytes);
    return block;
}

void* MemReallocate(void* block, size_t byteCount)
{
    return gReallocate ? gReallocate(block, byteCount) : std::realloc(block, byteCount);
}

void* MemReallocateArray(void* block, size_t count, size_t elementSize)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, elementSize, &bytes)) return nullptr;
    return MemReallocate(block, bytes);
}

void MemRelease(void* block)
{
    if (gRelease) {
        gRelease(block);
    } else {
        std::free(block);
    }
}

char* MemDuplicateChars(const char* chars)
{
    if (!chars) return nullptr;
    const size_t size = std::strlen(chars) + 1;
    auto* copy = static_cast<char*>(MemAllocate(size));
    std::memcpy(copy, chars, size);
    return copy;
}

char16_t* MemDuplicateWideChars(const char16_t* chars)
{
    if (!chars) return nullptr;
    size_t length = 0;
    while (chars[length]) ++length;
    // length + 1 code units of 2 bytes: no overflow is possible for a string
    // that already sits in memory.
    const size_t bytes = (length + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(MemAllocate(bytes));
    std::memcpy(copy, chars, bytes);
    return copy;
}

void MemSetAllocateHandler(FbxAllocateHandler handler) { gAllocate = handler; }
void MemSetAllocateZeroedHandler(FbxAllocateZeroedHandler handler) { gAllocateZeroed = handler; }
void MemSetReallocateHandler(FbxReallocateHandler handler) { gReallocate = handler; }
void MemSetReleaseHandler(FbxReleaseHandler handler) { gRelease = handler; }

FbxAllocateHandler MemGetAllocateHandler() { return gAllocate; }
FbxAllocateZeroedHandler MemGetAllocateZeroedHandler() { return gAllocateZeroed; }
FbxReallocateHandler MemGetReallocateHandler() { return gReallocate; }
FbxReleaseHandler MemGetReleaseHandler() { return gRelease; }

FbxAllocateHandler MemGetDefaultAllocateHandler() { return &MemDefaultAllocate; }
FbxAllocateZeroedHandler MemGetDefaultAllocateZeroedHandler() { return &MemDefaultAllocateZeroed; }
FbxReallocateHandler MemGetDefaultReallocateHandler() { return &MemDefaultReallocate; }
FbxReleaseHandler MemGetDefaultReleaseHandler() { return &MemDefaultRelease; }

} // namespace Tessarine::fbx
