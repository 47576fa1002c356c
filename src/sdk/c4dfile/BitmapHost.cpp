/*
 * Takes bitmap memory from the C heap, so blocks from BitmapAllocClear go back through BitmapFree;
 * reported failure lines are discarded.
 */
#include "sdk/c4dfile/BitmapHost.h"

#include <cstdlib>

namespace Tessarine::c4dfile
{

uint8_t* BitmapAllocClear(int64_t size)
{
    if (size < 1 || uint64_t(size) > uint64_t(SIZE_MAX)) return nullptr;
    return static_cast<uint8_t*>(std::calloc(size_t(size), 1));
}

void BitmapFree(void* block)
{
    std::free(block);
}

void ReportBitmapFailure(int32_t line)
{
    (void)line;
}

} // namespace Tessarine::c4dfile
