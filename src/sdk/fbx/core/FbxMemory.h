#pragma once
// The FBX library's heap. Every block the library allocates, resizes or frees
// goes through these entry points, which forward to four replaceable handlers
// (initially the C run-time's malloc, calloc, realloc and free). A block must
// go back to the family that made it.
//
// MemAllocate, MemAllocateZeroed and the duplicators never return null: when
// the handler fails (or the byte count cannot be represented) the process is
// stopped with a message. MemReallocate returns null on failure and leaves
// the old block valid; callers test its result.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessarine::fbx {

using FbxAllocateHandler = void* (*)(size_t byteCount);
using FbxAllocateZeroedHandler = void* (*)(size_t elementCount, size_t elementSize);
using FbxReallocateHandler = void* (*)(void* block, size_t byteCount);
using FbxReleaseHandler = void (*)(void* block);

void* MemAllocate(size_t byteCount);
void* MemAllocateZeroed(size_t elementCount, size_t elementSize);
void* MemReallocate(void* block, size_t byteCount);
void MemRelease(void* block);

// Resizes a block to count x elementSize bytes; null (old block untouched)
// when the product overflows or the handler fails.
void* MemReallocateArray(void* block, size_t count, size_t elementSize);

// Heap copies of NUL-terminated strings with their terminator; null for null.
char* MemDuplicateChars(const char* chars);
char16_t* MemDuplicateWideChars(const char16_t* chars);

void MemSetAllocateHandler(FbxAllocateHandler handler);
void MemSetAllocateZeroedHandler(FbxAllocateZeroedHandler handler);
void MemSetReallocateHandler(FbxReallocateHandler handler);
void MemSetReleaseHandler(FbxReleaseHandler handler);

FbxAllocateHandler MemGetAllocateHandler();
FbxAllocateZeroedHandler MemGetAllocateZeroedHandler();
FbxReallocateHandler MemGetReallocateHandler();
FbxReleaseHandler MemGetReleaseHandler();

// The run-time's own functions, to restore after a replacement.
FbxAllocateHandler MemGetDefaultAllocateHandler();
FbxAllocateZeroedHandler MemGetDefaultAllocateZeroedHandler();
FbxReallocateHandler MemGetDefaultReallocateHandler();
FbxReleaseHandler MemGetDefaultReleaseHandler();

// Blocks of kMemLargeBlock bytes or more are mappings of their own (grown and shrunk by remapping, given back to the
// system when released), whatever the C allocator's own policy; smaller ones are the run-time's.
void* MemDefaultAllocate(size_t byteCount);
void* MemDefaultAllocateZeroed(size_t elementCount, size_t elementSize);
void* MemDefaultReallocate(void* block, size_t byteCount);
// Large blocks are freed a moment later on the platform's releasing thread: their pages go back to the system
// without holding up the thread that dropped them.
void MemDefaultRelease(void* block);

// The size from which a block is large (see the default handlers above).
constexpr size_t kMemLargeBlock = size_t{4} << 20;

// Has the system hand over the pages of a large fresh block (kMemLargeBlock bytes or more) from its start onwards,
// on a few threads beside the caller's, while the caller writes the block from its start: each page is then at hand
// when the writer comes to it, and the system's work of clearing pages, which one thread does no faster than
// several, is shared out. The block's bytes are never written (pages already in use are left as they are), so the
// writer may pass the threads. The threads stop at the block's end, when the system cannot do it, or when the
// object goes (which waits for them): it must go before the block is freed.
class MemPagesAhead {
public:
    MemPagesAhead(void* block, size_t byteCount, int threads);
    ~MemPagesAhead();
    MemPagesAhead(const MemPagesAhead&) = delete;
    MemPagesAhead& operator=(const MemPagesAhead&) = delete;

private:
    struct Shared;
    Shared* mShared = nullptr;
};

// A block of bytes from the library's heap (a large one a mapping of its own, as above), released with MemRelease.
struct MemReleaser {
    void operator()(void* block) const { MemRelease(block); }
};
using MemBytes = std::unique_ptr<uint8_t[], MemReleaser>;
// A block of byteCount bytes (at least one) from the installed handler, or empty when the handler has none to give
// (a damaged file's claimed size, say): unlike MemAllocate, the process goes on.
MemBytes MemTryAllocateBytes(size_t byteCount);

// Stops the process after an allocation that cannot be satisfied.
[[noreturn]] void MemOutOfMemory(size_t byteCount);

} // namespace Tessarine::fbx
