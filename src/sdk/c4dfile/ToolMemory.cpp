#include "sdk/c4dfile/ToolMemory.h"

#include "sdk/c4dfile/Host.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

// Through the host's memory hooks, so that blocks handed out by HyperFile
// reads and blocks of the containers are one kind.
void* ToolAllocClear(size_t size)
{
    if (size > size_t(INT64_MAX)) return nullptr;
    return HostAllocClear(int64_t(size));
}

void ToolFree(void* block)
{
    HostFree(block);
}

} // namespace Tessarine::c4dfile
