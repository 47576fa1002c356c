// The "FFT Deformer" below the lit sphere of deformer-sphere.script, its
// "Sound" a 1 kHz tone made by sox (the lookup placed so that the sphere's
// top at x = +0.5 reads the tone's band, newest row). The spectrum pushes
// the sphere up along the deformer's Y axis only: its top silhouette rises
// and its lowest row never sinks. Without a sound the sphere stays round.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/SoundToneBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const Rgb kFFTDeformerBackground{51, 102, 204};

class PlayerFFTDeformerPeerGpuTest : public ::testing::Test {
protected:
    // The topmost covered row of each column (-1 for none).
    std::vector<int> Tops(const std::string& png)
    {
        std::vector<int> tops(256, -1);
        for (const auto& [x, y] : CoveredPixels(png, kFFTDeformerBackground, 2))
            if (x >= 0 && x < 256 && (tops[size_t(x)] < 0 || y < tops[size_t(x)])) tops[size_t(x)] = y;
        return tops;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerFFTDeformerPeerGpuTest, TheSphereRisesWithTheSpectrumOfASoxTone)
{
    const int32_t band = SoxToneBand(m_folder, "tone", 1000, 3);
    ASSERT_GE(band, 0);
    const double scale = (band + 0.5) / 16.0 / 0.5;
    const std::string deformer = "<GRP name=\"Transform\"><PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" "
                                 "value=\"" + std::to_string(-(0.5 / 32.0) / scale) + "\"/></GRP>"
                                 "<GRP name=\"Attributes\"><PRP name=\"Sound\" propertyType=\"2\" value=\"@SOUND@\"/>"
                                 "<PRP name=\"FFT Sample Scale\" propertyType=\"1\" numChannels=\"1\" value=\"" +
                                 std::to_string(scale) + "\"/>"
                                 "<PRP name=\"Displacement Amount\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/></GRP>";
    std::string document = ReplaceAll(ReadPlayerData("deformer-sphere.script"), "@CLASS@",
                                      "874CD171-B17D-4020-9F48-731D7255E286");
    document = ReplaceAll(document, "@PROPERTIES@", deformer);
    document = Replace(document, "\t<Scene ", SoundResourceList("tone.wav") + "\n\t<Scene ");
    std::string output;
    const std::string sounding = PlayFilesToFrame(
        m_folder, "sounding", {{"Tessarine.script", ReplaceAll(document, "@SOUND@", "1")}, {"tone.wav", m_folder.Read("tone.wav")}},
        20, output);
    ASSERT_FALSE(sounding.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
    const std::string silent = PlayFilesToFrame(
        m_folder, "silent", {{"Tessarine.script", ReplaceAll(document, "@SOUND@", "0")}, {"tone.wav", m_folder.Read("tone.wav")}},
        20, output);
    ASSERT_FALSE(silent.empty()) << output;

    const std::vector<int> plain = Tops(silent), lifted = Tops(sounding);
    int left = -1, right = -1, rise = 0;
    for (int x = 0; x < 256; ++x) {
        if (plain[size_t(x)] < 0) continue;
        if (left < 0) left = x;
        right = x;
        if (lifted[size_t(x)] >= 0) rise = std::max(rise, plain[size_t(x)] - lifted[size_t(x)]);
    }
    ASSERT_GT(right - left, 6);
    EXPECT_GE(rise, 3) << "band " << band;
    // The still sphere is round: its top is highest at the middle.
    const int centre = (left + right) / 2;
    EXPECT_LE(plain[size_t(centre)], plain[size_t(left)] - 3);
    EXPECT_LE(std::abs(plain[size_t(left + 2)] - plain[size_t(right - 2)]), 1);
    // Pushed along +Y only: no covered row below the still sphere's lowest.
    const auto lowest = [](const std::string& png) {
        int y = -1;
        for (const auto& p : CoveredPixels(png, kFFTDeformerBackground, 2)) y = std::max(y, p.second);
        return y;
    };
    EXPECT_LE(lowest(sounding), lowest(silent));
}

} // namespace
