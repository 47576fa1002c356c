/*
 * Splits a time's magnitude into counts, truncating instead of rounding.
 */
#include "scenegraph/time/TimeText.h"

#include <cmath>

namespace Tessarine::Scenegraph::TimeText {

Parts Split(double t)
{
    double a = std::fabs(t);
    if (!(a <= kLargestSeconds)) // also NaN
        a = std::isnan(a) ? 0.0 : kLargestSeconds;
    Parts parts;
    parts.totalSeconds = static_cast<int64_t>(a);
    parts.totalMinutes = parts.totalSeconds / 60;
    // The limit keeps the product at 9.0e17 or less, which fits 64 bits.
    parts.hundredths = static_cast<int64_t>(a * 100.0) % 100;
    return parts;
}

} // namespace Tessarine::Scenegraph::TimeText
