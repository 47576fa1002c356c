/*
 * Keeps times as fractions whose terms are divided by their greatest common divisor. The
 * constructor and SetSeconds first make both terms whole and then call Reduce, which also turns
 * unusable values into 0/1. SetRaw skips that step, so the conversions and IsEqual cope with a
 * zero denominator or unreduced terms themselves.
 */
#include "sdk/c4dfile/BaseTime.h"

#include "sdk/c4dfile/ValueSupport.h"

#include <cmath>

namespace Tessarine::c4dfile {

namespace {
constexpr double kIntegerLimit = 2147483520.0;
constexpr double kLargeLimit = 1e18;
} // namespace

BaseTime::BaseTime(double n, double d)
{
    numerator = std::floor(std::fabs(n) + 0.5);
    denominator = std::floor(std::fabs(d) + 0.5);
    // Written as a negation so that a NaN denominator is caught too.
    if (!(denominator >= 1.0)) {
        detail::ReportValueFailure(95, detail::kTimeSource);
        denominator = 1.0;
    }
    if ((n < 0.0) != (d < 0.0)) numerator = -numerator;
    Reduce();
}

BaseTime BaseTime::FromSeconds(double seconds)
{
    BaseTime time;
    time.SetSeconds(seconds);
    return time;
}

void BaseTime::SetSeconds(double seconds)
{
    if (!(seconds == seconds)) seconds = 0.0;
    if (seconds < -1e15) seconds = -1e15;
    if (seconds > 1e15) seconds = 1e15;
    // For example, 2.5 seconds gives 2500/1000, which Reduce turns into 5/2.
    numerator = std::floor(seconds * 1000.0 + 0.5);
    denominator = 1000.0;
    Reduce();
}

double BaseTime::ToSeconds() const { return denominator == 0.0 ? 0.0 : numerator / denominator; }

std::int32_t BaseTime::ToFrame(double frameRate) const
{
    const double whole = std::floor(denominator);
    if (whole == 0.0) return 0;
    // For example, 5/2 at 30 frames per second gives 150 / 2, frame 75.
    return detail::TruncateToInt32(std::floor(numerator * frameRate) / whole);
}

void BaseTime::Reduce()
{
    double n = numerator;
    double d = denominator;
    // A value that is no number (a damaged file) reads as no time.
    if (!std::isfinite(n) || !std::isfinite(d) || std::fabs(n) < 0.001 || std::fabs(d) < 0.001) {
        numerator = 0.0;
        denominator = 1.0;
        return;
    }
    // Below this limit both magnitudes fit an int32, so Euclid's algorithm runs on integers: 2500
    // and 1000 leave 500, then 0, so both are divided by 500.
    if (std::fabs(n) < kIntegerLimit && std::fabs(d) < kIntegerLimit) {
        std::int32_t a = static_cast<std::int32_t>(std::fabs(n));
        std::int32_t b = static_cast<std::int32_t>(std::fabs(d));
        if (b == 0) {
            numerator = 0.0;
            denominator = 1.0;
            return;
        }
        while (b != 0) {
            const std::int32_t r = a % b;
            a = b;
            b = r;
        }
        numerator = n / a;
        denominator = d / a;
        return;
    }
    const double larger = std::fmax(std::fabs(n), std::fabs(d));
    // Both terms shrink by one factor, which keeps their ratio.
    const double s = kLargeLimit / larger;
    if (s < 1.0) {
        n *= s;
        d *= s;
    }
    if (std::fabs(d) < 1.0) d = 1.0;
    double x = std::fabs(n);
    double y = std::fabs(d);
    double e = std::fmod(x, y);
    // Scaled terms need not be whole, so a remainder under 0.5 counts as zero.
    while (e >= 0.5) {
        x = y;
        y = e;
        e = std::fmod(x, y);
    }
    numerator = n / y;
    denominator = d / y;
}

bool BaseTime::IsEqual(const BaseTime& other) const
{
    if (numerator == other.numerator && denominator == other.denominator) return true;
    // Matches unreduced fractions: 1/2 and 2/4 both give 4.
    return std::floor(numerator * other.denominator) == std::floor(other.numerator * denominator);
}

} // namespace Tessarine::c4dfile
