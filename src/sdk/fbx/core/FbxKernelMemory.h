// Allocation of the property kernel (tables, entries, endpoints, value
// blocks): the SDK heap, so that the application's memory handlers see it.
#pragma once

#include "sdk/fbx/core/FbxMemory.h"

#include <cstddef>

namespace Tessarine::fbx {

inline void* KernelAllocate(size_t size) { return MemAllocate(size); }
inline void* KernelReallocate(void* memory, size_t size) { return MemReallocate(memory, size); }
inline void KernelRelease(void* memory) { MemRelease(memory); }

} // namespace Tessarine::fbx
