#pragma once
// Blocks for objects. While the library's heap runs on the C run-time's own
// functions, objects of up to a few kilobytes are placed side by side in 2 MB
// regions, each block on a 64-byte boundary (a region made while another of
// its size is full advised for huge pages): objects
// made one after another lie one after another, so walking a large scene
// misses the translation buffer and the caches far less than with blocks
// scattered over the heap. A region goes back to the system when its last
// block is released. With replaced heap handlers (and under the address
// sanitizer) every object goes through MemAllocate and MemRelease, as any
// other block.

#include <cstddef>

namespace Tessarine::fbx {

// A block of at least byteCount bytes for an object; never null (as MemAllocate).
void* ObjectBlockAllocate(size_t byteCount);
// Releases a block from ObjectBlockAllocate (a block from MemAllocate is passed to MemRelease).
void ObjectBlockRelease(void* block);
// The bytes the pooled blocks now in use occupy (their slots), for measurements.
size_t ObjectBlockBytesInUse();

} // namespace Tessarine::fbx
