#pragma once

#include <cstdint>

namespace Tessarine::Core {

// float to int32 by truncation towards zero, saturating outside the int32
// range; NaN gives 0. A plain cast of such values is undefined.
inline int32_t TruncateToInt(float v)
{
    if (v != v)
        return 0;
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return int32_t(v);
}

} // namespace Tessarine::Core
