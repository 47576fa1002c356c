/*
 * Picks the next capacity and reallocates raw storage by byte count, so the array template keeps
 * only the typed work.
 */
#include "sdk/fbx/core/FbxDynArray.h"

#include <limits>

namespace Tessarine::fbx {

int32_t FbxDynArrayGrownCapacity(int32_t capacity, bool growByOne)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (capacity < 0 || capacity >= kMax) return 0;
    // Widened to 64 bits so that doubling cannot overflow: 1,500,000,000 becomes 3,000,000,000 and
    // is then clamped to 2,147,483,647.
    int64_t grown = growByOne ? int64_t{capacity} + 1 : int64_t{capacity} * 2;
    if (grown < 1) grown = 1;
    if (grown > kMax) grown = kMax;
    return static_cast<int32_t>(grown);
}

bool FbxDynArrayReallocate(void*& data, int32_t capacity, std::size_t elementSize)
{
    if (capacity <= 0 || elementSize == 0) return false;
    // Refuse sizes that do not fit ptrdiff_t (the largest object size).
    const auto limit = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
    // Dividing the limit avoids the overflow that multiplying first could cause.
    if (static_cast<std::size_t>(capacity) > limit / elementSize) return false;
    void* grown = MemReallocate(data, static_cast<std::size_t>(capacity) * elementSize);
    if (!grown) return false;
    data = grown;
    return true;
}

} // namespace Tessarine::fbx
