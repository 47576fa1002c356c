#pragma once

// Block memory of the library's tool containers: zero-filled blocks with
// 64-bit sizes; null when the heap has no room.

#include <cstddef>

namespace Tessarine::c4dfile
{

void* ToolAllocClear(size_t size);
void ToolFree(void* block);

} // namespace Tessarine::c4dfile
