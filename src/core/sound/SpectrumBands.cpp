/*
 * Copies one window of samples, transforms the copy and folds the bins into bands, so the caller's
 * samples stay unchanged.
 */
#include "core/sound/SpectrumBands.h"

#include "core/math/FFT.h"

#include <cmath>

namespace Tessarine::Core {

void ComputeSpectrumBands(float* bands, const float* samples)
{
    float re[kSpectrumWindow];
    float im[kSpectrumWindow];
    for (int i = 0; i < kSpectrumWindow; ++i) re[i] = samples[i];
    // 2 to the power 11 is 2,048: this argument and kSpectrumWindow change together.
    FFTReal(11, re, im);

    for (int b = 0; b < kSpectrumBands; ++b) bands[b] = 0.0f;
    // Band 0 sums 15 bins, the others 16; bin 1,023 lands in band 63.
    for (int i = 1; i < kSpectrumWindow / 2; ++i)
        bands[i / 16] += std::sqrt(re[i] * re[i] + im[i] * im[i]);
}

} // namespace Tessarine::Core
