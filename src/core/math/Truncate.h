#pragma once

#include <cstdint>

namespace Tessarine::Core {

// float or double to int32 by truncation towards zero, saturating outside the
// int32 range; NaN gives 0. A plain cast of such values is undefined.
inline int32_t TruncateToInt(double v)
{
    if (v != v)
        return 0;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return int32_t(v);
}

inline int32_t TruncateToInt(float v) { return TruncateToInt(double(v)); }

} // namespace Tessarine::Core
