#pragma once
// The parts of a time shown by the time texts. Counts are 64-bit, so times
// of 2^31 seconds and more print their real digits; magnitudes beyond any
// displayable time (and NaN) are limited first.

#include <cstdint>

namespace Tessarine::Scenegraph::TimeText {

struct Parts {
    int64_t totalSeconds = 0; // whole seconds of |t|
    int64_t totalMinutes = 0; // totalSeconds / 60
    int64_t hundredths = 0;   // (|t| x 100) mod 100
};

// Magnitudes are limited to this many seconds (NaN reads as 0).
constexpr double kLargestSeconds = 9.0e15;

Parts Split(double t);

} // namespace Tessarine::Scenegraph::TimeText
