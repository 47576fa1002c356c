#include "sdk/c4dfile/ToolMemory.h"

#include <cstdlib>

namespace Tessarine::c4dfile
{

void* ToolAllocClear(size_t size)
{
    return std::calloc(size == 0 ? 1 : size, 1);
}

void ToolFree(void* block)
{
    std::free(block);
}

} // namespace Tessarine::c4dfile
