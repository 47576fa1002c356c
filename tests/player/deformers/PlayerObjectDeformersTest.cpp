// Object deformers below a lit sphere ("Shape 3D", radius 1, 32 x 32
// segments), played by the program at 64 x 64 (deformer-sphere.script:
// the test puts the deformer's class and properties in).
//   - "Displacement Deformer": a constant push (the fractal term at scale 0
//     and threshold -1 is 1 everywhere) of 0.5 along the normals grows the
//     silhouette as a sphere of radius 1.5 would be; the per-point noise
//     roughens it into the golden frame, the same at two frames.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kObjectDeformersDisplacement = "77389B50-F424-4cb6-A80B-AC8A17246723";
const Rgb kObjectDeformersBackground{51, 102, 204};

struct ObjectDeformersProperty {
    const char* group;
    const char* name;
    std::string value;
};

// The sphere document with the deformer's class and properties.
std::string ObjectDeformersDocument(const char* classId, const std::vector<ObjectDeformersProperty>& properties)
{
    std::string groups;
    std::string open;
    for (const ObjectDeformersProperty& p : properties) {
        if (open != p.group) {
            if (!open.empty()) groups += "\t\t\t\t\t</GRP>\n";
            groups += std::string("\t\t\t\t\t<GRP name=\"") + p.group + "\">\n";
            open = p.group;
        }
        groups += std::string("\t\t\t\t\t\t<PRP name=\"") + p.name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" +
                  p.value + "\"/>\n";
    }
    if (!open.empty()) groups += "\t\t\t\t\t</GRP>\n";
    const std::string document = ReadPlayerData("deformer-sphere.script");
    return ReplaceAll(ReplaceAll(document, "@CLASS@", classId), "@PROPERTIES@", groups);
}

// The displacement deformer with every term but the given ones at 0.
std::vector<ObjectDeformersProperty> ObjectDeformersDisplacement(std::vector<ObjectDeformersProperty> own)
{
    std::vector<ObjectDeformersProperty> all = {{"Attributes", "Noise Amount", "0"},
                                                {"Attributes", "Fractal Noise Amount", "0"}};
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

class PlayerObjectDeformersPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document, int frame = 3)
    {
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_FALSE(png.empty()) << m_output;
        return png;
    }
    // The width of the part of the frame that is not the background.
    static int CoveredWidth(const std::string& png)
    {
        int lo = 1000, hi = -1;
        for (const auto& [x, y] : CoveredPixels(png, kObjectDeformersBackground, 2)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return hi >= lo ? hi - lo + 1 : 0;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectDeformersPeerGpuTest, DisplacementGrowsAndRoughensTheSphere)
{
    const std::string still = Play(
        "displacement-none",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0"}})));
    const std::string grown = Play(
        "displacement-grown",
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0.5"},
                                                             {"Attributes", "Fractal Noise Amount", "1"},
                                                             {"Attributes", "Fractal Noise Scale", "0"},
                                                             {"Attributes", "Fractal Noise Threshold", "-1"}})));
    const int before = CoveredWidth(still), after = CoveredWidth(grown);
    ASSERT_GT(before, 10) << m_output;
    // Seen from 6 units away, radius 1.5 against 1: tan(asin(1.5 / 6)) /
    // tan(asin(1 / 6)) = 1.53.
    EXPECT_NEAR(double(after) / double(before), 1.53, 0.12) << before << " -> " << after;

    // The noise term: every point pushed by its own fixed random amount.
    const std::string document =
        ObjectDeformersDocument(kObjectDeformersDisplacement,
                                ObjectDeformersDisplacement({{"Attributes", "Displacement Amount", "0.4"},
                                                             {"Attributes", "Noise Amount", "1"}}));
    const std::string rough = Play("displacement-rough", document);
    EXPECT_TRUE(PngMatchesGolden("golden/player-displaced-sphere", rough, {.tolerance = 3, .allowedPixels = 12}))
        << m_output;
    const std::string later = Play("displacement-rough-later", document, 9);
    EXPECT_TRUE(PngMatchesGolden("golden/player-displaced-sphere", later, {.tolerance = 3, .allowedPixels = 12}))
        << "the noise does not change from frame to frame";
}

} // namespace
