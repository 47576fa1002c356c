// Loads a sound's analysis file and a spectrum file given as bytes.
#include "core/sound/AudioAnalysisBuffer.h"
#include "core/sound/SoundSpectrumData.h"
#include "core/system/LogMessage.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <string>

using namespace Tessarine::Core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TessFuzz::WriteInputFile("analysis_file", data, size);
    if (path.empty()) return 0;

    AudioAnalysisBuffer analysis;
    if (analysis.LoadCache(path)) {
        // Every stored value is readable, with wrap or without.
        for (int32_t c = 0; c < analysis.GetAnalysedChannels(); ++c)
            for (int32_t b = 0; b < analysis.GetTrackLength(); ++b)
                for (int32_t j = -1; j < analysis.GetBandCount(); ++j) (void)analysis.GetBand(c, j, b);
        (void)analysis.GetLevel(0, 8, 0.5f, 0, 3, 3u, true);
        (void)analysis.GetLevel(-1, 8, 0.5f, 0, 3, 3u, false);
        // Reads by time, before the start and far past the end.
        float weights[16], bands[16];
        for (float& w : weights) w = 1.0f;
        for (const int64_t t : {int64_t(-100000), int64_t(0), int64_t(99), int64_t(1) << 40}) {
            for (int32_t c = -1; c < 3; ++c) {
                (void)analysis.GetLevelAtTime(c, t, true);
                (void)analysis.GetBandAtTime(int32_t(t % 17), c, t, false);
            }
            analysis.GetSmoothedBands(bands, 4, 0.2f, int32_t(t % 1000), int32_t(t % 100000), 3u, weights);
        }
    }
    SoundSpectrumData spectrum;
    if (spectrum.Load(path)) {
        for (int32_t c = -1; c < 3; ++c)
            for (int32_t t = -1; t < 1000; t += 7) (void)spectrum.GetBand(c, t % 70 - 2, t);
    }
    return 0;
}
