#pragma once
// The analysis block that the sound followers (the sound texture generator,
// the spectrum lookup of the FFT effector and deformer) read at a time, and
// the channel mask of their channel setting.

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Tessarine::Fwd {

// The block of a time in hundredths of a second for a sound of the sample
// rate: the time rounded (a fraction from 0.49998998641967773 up goes up)
// times rate / 51,200, plus 4. False for NaN, a rate of 0 or less, times
// beyond any track and blocks past the int range above; blocks below it
// are the caller's to refuse.
inline bool SpectrumBlockAt(double hundredths, int64_t rate, int64_t& block)
{
    if (rate <= 0 || !(std::fabs(hundredths) < 9.0e15)) return false;
    const double whole = std::floor(hundredths);
    const int64_t h = int64_t(whole) + (hundredths - whole >= 0.49998998641967773 ? 1 : 0);
    // Beyond this the block leaves the int range (and h x rate could
    // overflow).
    if (std::llabs(h) > int64_t(INT32_MAX) * 51200 / rate) return false;
    block = h * rate / 51200 + 4;
    return block <= INT32_MAX;
}

// 0 both channels, 1 the first, anything else the second.
inline uint32_t SpectrumChannelMask(int32_t channel)
{
    return channel == 0 ? 3u : channel == 1 ? 1u : 2u;
}

} // namespace Tessarine::Fwd
