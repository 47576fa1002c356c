#pragma once
// The analysis band of a sound: a tone made by sox is read back as mono
// float samples and analysed the way the engine analyses a sound's
// spectrum; the band holding most of it is the one sound-driven nodes
// should answer to.

#include "core/sound/AudioAnalysisBuffer.h"
#include "support/Command.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

// The band holding most of the analysis of the first channel from the
// block on.
inline int32_t LoudestAnalysisBand(const Tessarine::Core::AudioAnalysisBuffer& analysis, int32_t firstBlock = 0)
{
    std::vector<double> sums(16, 0.0);
    for (int32_t band = 0; band < 16; ++band)
        for (int32_t block = firstBlock; block < analysis.GetTrackLength(); ++block)
            sums[size_t(band)] += analysis.GetBand(0, band, block);
    return int32_t(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

// Makes "<name>.wav" (two channels, 16 bits, 44.1 kHz) of a sine of the
// frequency lasting seconds in the folder; the band in which the analysis
// puts most of it, -1 when sox or the analysis fails.
inline int32_t SoxToneBand(const TempFolder& folder, const std::string& name, int frequency, int seconds)
{
    const std::string wav = folder.Disk(name + ".wav"), raw = folder.Disk(name + ".raw");
    if (RunCommand("sox -r 44100 -n -c 2 -b 16 " + ShellQuote(wav) + " synth " + std::to_string(seconds) + " sine " +
                   std::to_string(frequency) + " gain -1") != 0 ||
        RunCommand("sox " + ShellQuote(wav) + " -t f32 -c 1 " + ShellQuote(raw)) != 0)
        return -1;
    const std::string bytes = folder.Read(name + ".raw");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    Tessarine::Core::AudioAnalysisBuffer analysis;
    if (!analysis.AnalyseSound(samples.data(), 1, int32_t(samples.size() * sizeof(float)), 44100, 16)) return -1;
    return LoudestAnalysisBand(analysis);
}

// The document's resource list holding the sound file as resource 1.
inline std::string SoundResourceList(const std::string& file)
{
    return "<ResourceManager><Resource id=\"1\" classId=\"423E2EAE-BCC0-463a-8D5B-E7D2C2399C7C\"><PropertyManager>"
           "<GRP name=\"\"><PRP name=\"Filename\" value=\"" + file + "\"/><PRP name=\"Resource Offline\" value=\"0\"/>"
           "<PRP name=\"Markers\" value=\"\"/></GRP></PropertyManager></Resource></ResourceManager>";
}

} // namespace TessTest
