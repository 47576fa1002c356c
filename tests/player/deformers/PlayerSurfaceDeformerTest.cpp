// Deformers that reshape or paint a subdivided sphere (radius 1, orange,
// under a directional light, on a blue background), played by the program.
// Each document puts one deformer below the sphere; the frame's covered
// area and pixels show what it did:
//   "3D Plasma Deformer"  with "Spikiness" 0 every wave counts 1, so every
//                         vertex moves out along its normal by 1.2 x the
//                         amount: the sphere's silhouette grows by that
//                         factor.
//   "Colour Ramp Deformer" (by vertex index, from a red, green, blue ramp)
//   and "Colour Map Deformer" paint the vertex colours and move nothing:
//                         the frame is the plain sphere's. (The lit
//                         material does not show vertex colours.)
//   "Ocean Wave Deformer" heaves the sphere; locked to the timecode the
//                         same frame plays the same sea twice.
//   "Curl Noise Deformer" swirls the surface: the frame differs from the
//                         still sphere's, and an amount of 0 leaves it as
//                         it was.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

const Rgb kSurfaceBackground{51, 102, 204};

class PlayerSurfaceDeformerPeerGpuTest : public ::testing::Test {
protected:
    // The played frame of the sphere with the deformer of that class and
    // those "Attributes" settings.
    std::string PlaySphere(const std::string& name, const char* classId, const std::string& settings,
                           const std::string& links = "", const std::string& extra = "",
                           std::vector<std::pair<std::string, std::string>> files = {}, int frame = 3)
    {
        std::string document = ReadPlayerData("surface-deformer-sphere.script");
        document = ReplaceAll(ReplaceAll(document, "@DEFORMER_CLASS@", classId), "@DEFORMER_SETTINGS@", settings);
        document = ReplaceAll(ReplaceAll(document, "@DEFORMER_LINKS@", links), "@EXTRA_EFFECTS@", extra);
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

const char* const kPlasmaClass = "D9E7C9D9-843C-4957-865F-C517389B7EF3";

TEST_F(PlayerSurfaceDeformerPeerGpuTest, PlasmaPushesTheSphereOutByItsCrest)
{
    const std::string flat = "\t\t\t\t\t\t" + NumberSetting("Spikiness", "0");
    const std::string still = PlaySphere("plasma-still", kPlasmaClass, flat + "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    const std::string pushed = PlaySphere("plasma-pushed", kPlasmaClass, flat + "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0.25"));
    ASSERT_FALSE(still.empty());
    ASSERT_FALSE(pushed.empty());
    const int before = TrimBounds(still).width, after = TrimBounds(pushed).width;
    ASSERT_GT(before, 10);
    // Radius 1 + 1.2 x 0.25 = 1.3.
    EXPECT_NEAR(double(after) / double(before), 1.3, 0.08) << before << " -> " << after;
}

const char* const kCurlClass = "A13E3238-40E3-4FAA-855F-1E3F63CB1C23";

// Pixels of the two frames that differ by more than a few levels.
int SurfaceFrameDifference(const std::string& a, const std::string& b)
{
    const PlayedFrame fa = ReadPlayedFrame(a), fb = ReadPlayedFrame(b);
    int differing = 0;
    for (int y = 0; y < fa.height; ++y)
        for (int x = 0; x < fa.width; ++x) differing += !RgbNear(fa.At(x, y), fb.At(x, y), 6);
    return differing;
}

TEST_F(PlayerSurfaceDeformerPeerGpuTest, CurlNoiseSwirlsTheSurface)
{
    const std::string plain = PlaySphere("curl-none", kPlasmaClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    const std::string still = PlaySphere("curl-still", kCurlClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    const std::string swirled = PlaySphere("curl-swirled", kCurlClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "20"));
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(still.empty());
    ASSERT_FALSE(swirled.empty());
    EXPECT_EQ(SurfaceFrameDifference(plain, still), 0);
    EXPECT_GT(SurfaceFrameDifference(still, swirled), 40);
}

const char* const kColourRampClass = "C2C618BA-A3CE-4C3D-A939-CD1C91BB952B";
const char* const kColourMapClass = "51C5074A-F9C1-40C8-9869-C50A04FCA70C";

TEST_F(PlayerSurfaceDeformerPeerGpuTest, ColourDeformersPaintWithoutMoving)
{
    const std::string ramp =
        "\t\t\t<Effect classId=\"12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7\" name=\"Ramp\" "
        "guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f6071a0\" rect=\"0 260 130 62\">\n"
        "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>\n\t\t\t\t</Time>\n"
        "\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Attributes\">\n\t\t\t\t\t\t" +
        NumberSetting("Num Control Points", "3") + "\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Colours\">\n"
        "\t\t\t\t\t\t<PRP name=\"Colour 0\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,0,1\"/>\n"
        "\t\t\t\t\t\t<PRP name=\"Colour 1\" propertyType=\"1\" numChannels=\"4\" value=\"0,1,0,1\"/>\n"
        "\t\t\t\t\t\t<PRP name=\"Colour 2\" propertyType=\"1\" numChannels=\"4\" value=\"0,0,1,1\"/>\n"
        "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
    const std::string link = "\t\t\t\t<InputLinks>\n\t\t\t\t\t<InputLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f6071a0\" "
                             "inputName=\"Colour Ramp\"/>\n\t\t\t\t</InputLinks>\n";
    const std::string settings = "\t\t\t\t\t\t" + NumberSetting("Source Channel", "7") + "\t\t\t\t\t\t" +
                                 NumberSetting("Source Scale", "0.09");
    const std::string painted = PlaySphere("ramp-index", kColourRampClass, settings, link, ramp);
    const std::string plain = PlaySphere("ramp-none", kPlasmaClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    const std::string mapped = PlaySphere("map", kColourMapClass, "\t\t\t\t\t\t" + NumberSetting("Blend Amount", "1"));
    ASSERT_FALSE(painted.empty());
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(mapped.empty());
    EXPECT_EQ(SurfaceFrameDifference(plain, painted), 0);
    EXPECT_EQ(SurfaceFrameDifference(plain, mapped), 0);
}

const char* const kOceanClass = "CA26CDCA-F2E8-490A-8E67-BE41CA1FEE26";

TEST_F(PlayerSurfaceDeformerPeerGpuTest, OceanLockedToTheTimecodeRepeats)
{
    const std::string settings = "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "1") + "\t\t\t\t\t\t" +
                                 NumberSetting("Choppy Displacement Amount", "0.5") + "\t\t\t\t\t\t" +
                                 NumberSetting("Update Time Mode", "0");
    const std::string still = PlaySphere("ocean-still", kOceanClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    const std::string first = PlaySphere("ocean-first", kOceanClass, settings);
    const std::string second = PlaySphere("ocean-second", kOceanClass, settings);
    ASSERT_FALSE(still.empty());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_GT(SurfaceFrameDifference(still, first), 40) << "the sea moves the surface";
    EXPECT_EQ(SurfaceFrameDifference(first, second), 0) << "the same frame, the same sea";
}

} // namespace
