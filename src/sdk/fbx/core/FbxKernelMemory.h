// Allocation of the property kernel (tables, entries, endpoints, value
// blocks): the SDK heap, so that the application's memory handlers see it.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace Tessarine::fbx {

inline void* KernelAllocate(size_t size) { return std::malloc(size); }
inline void* KernelReallocate(void* memory, size_t size) { return std::realloc(memory, size); }
inline void KernelRelease(void* memory) { std::free(memory); }

} // namespace Tessarine::fbx
