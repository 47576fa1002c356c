#pragma once
// The coarse spectrum of one window of sound: 64 bands of summed magnitudes.

namespace Tessarine::Core {

const int kSpectrumWindow = 2048;
const int kSpectrumBands = 64;

// Forward transform of 2,048 real samples (scaled by 1/2048), then the
// magnitude of bins 1 to 1,023 summed into band bin / 16. The DC bin and the
// mirrored upper half are left out.
void ComputeSpectrumBands(float* bands, const float* samples);

} // namespace Tessarine::Core
