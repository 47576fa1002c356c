#pragma once

// What the bitmap classes need of the library's host: zero-filled blocks and
// their release, and the failure hook. Kept in one place so that pixel stores,
// bitmaps and codecs take their memory and report their refusals alike.
#include <cstdint>

namespace Tessarine::c4dfile
{

// A zero-filled block of size bytes, or null (size below 1 or beyond what the
// host gives).
uint8_t* BitmapAllocClear(int64_t size);
void BitmapFree(void* block);

// Records a refusal of the bitmap code at a line of its source.
void ReportBitmapFailure(int32_t line);

} // namespace Tessarine::c4dfile
