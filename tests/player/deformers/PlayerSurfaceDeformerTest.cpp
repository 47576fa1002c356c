// Deformers that reshape or paint a subdivided sphere (radius 1, orange,
// under a directional light, on a blue background), played by the program.
// Each document puts one deformer below the sphere; the frame's covered
// area and pixels show what it did:
//   "3D Plasma Deformer"  with "Spikiness" 0 every wave counts 1, so every
//                         vertex moves out along its normal by 1.2 x the
//                         amount: the sphere's silhouette grows by that
//                         factor.
//   "Colour Ramp Deformer" and "Colour Map Deformer" paint the vertex
//                         colours, which multiply the material's: on a
//                         white unlit sphere the frame shows them as the
//                         CPU predicts them (see the test).
//   "Ocean Wave Deformer" heaves the sphere; locked to the timecode the
//                         same frame plays the same sea twice.
//   "Curl Noise Deformer" swirls the surface: the frame differs from the
//                         still sphere's, and an amount of 0 leaves it as
//                         it was.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        if (m_whiteUnlit)
            document = ReplaceAll(document, "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0.5,0,1\"/>",
                                  "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,1,1,1\"/>\n" +
                                      std::string("\t\t\t\t\t\t") + NumberSetting("Lit", "0"));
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
    bool m_whiteUnlit = false; // the sphere's material white and unlit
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

// A two-colour ramp node (red, then green) the deformer links to as its
// "Colour Ramp" or "Image".
std::string SurfaceRedGreenRamp()
{
    return "\t\t\t<Effect classId=\"12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7\" name=\"Ramp\" "
           "guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f6071a0\" rect=\"0 260 130 62\">\n"
           "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>\n\t\t\t\t</Time>\n"
           "\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Attributes\">\n\t\t\t\t\t\t" +
           NumberSetting("Num Control Points", "2") + "\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Colours\">\n"
           "\t\t\t\t\t\t<PRP name=\"Colour 0\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,0,1\"/>\n"
           "\t\t\t\t\t\t<PRP name=\"Colour 1\" propertyType=\"1\" numChannels=\"4\" value=\"0,1,0,1\"/>\n"
           "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
}

std::string SurfaceRampLink(const char* input)
{
    return std::string("\t\t\t\t<InputLinks>\n\t\t\t\t\t<InputLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f6071a0\" "
                       "inputName=\"") +
           input + "\"/>\n\t\t\t\t</InputLinks>\n";
}

// The frame's colour at the sphere's centre row, at about the given share
// of its on-screen radius from its centre (negative: to the left); the
// share of the pixel's centre goes into `at`.
Rgb SurfaceSphereColourAt(const std::string& png, double share, double* at = nullptr)
{
    const FrameBounds b = TrimBounds(png);
    const PlayedFrame frame = ReadPlayedFrame(png);
    const double centreX = (double(b.x) + double(b.width) / 2.0), radius = double(b.width) / 2.0;
    const int x = int(std::floor(centreX + share * radius));
    if (at) *at = (double(x) + 0.5 - centreX) / radius;
    return frame.At(x, b.y + b.height / 2);
}

// The x of the unit sphere's point seen at that share of its on-screen
// radius along its centre row, from the camera 6 units away on -z.
double SurfaceSphereXAt(double share)
{
    const double t = share * std::tan(std::asin(1.0 / 6.0));
    const double c = 1.0 / std::sqrt(1.0 + t * t);
    const double distance = 6.0 * c - std::sqrt(std::max(0.0, 36.0 * c * c - 35.0));
    return distance * t * c;
}

// The sphere's points run by meridian: 2 + 32 i + j for meridian i (at the
// angle 2 pi i / 32 from +x towards +z) and ring j, after the two poles.
// A ramp by vertex index scaled by 100 and offset by -769 reads 0 (red)
// up to point 769, the end of meridian 23, and 1 (green) from meridian 24
// (at 3 pi / 2: the one facing the camera) on. The camera at -6 on z sees
// meridians 16 to 31: those before 24 lie at x < -0.19, to its left, and
// those from 24 on at x >= 0, to its right.
//
// The colour map reads each point's colour from the image at
// u = x / 2 + 1/2: here the ramp, red to green with a quintic smooth step
// between them, across the sphere.
TEST_F(PlayerSurfaceDeformerPeerGpuTest, ColourDeformersPaintTheVertexColours)
{
    m_whiteUnlit = true;
    const std::string settings = "\t\t\t\t\t\t" + NumberSetting("Source Channel", "7") + "\t\t\t\t\t\t" +
                                 NumberSetting("Source Scale", "100") + "\t\t\t\t\t\t" +
                                 NumberSetting("Source Offset", "-769");
    const std::string painted =
        PlaySphere("ramp-index", kColourRampClass, settings, SurfaceRampLink("Colour Ramp"), SurfaceRedGreenRamp());
    const std::string mapped = PlaySphere("map", kColourMapClass, "\t\t\t\t\t\t" + NumberSetting("Blend Amount", "1"),
                                          SurfaceRampLink("Image"), SurfaceRedGreenRamp());
    const std::string plain =
        PlaySphere("paint-none", kPlasmaClass, "\t\t\t\t\t\t" + NumberSetting("Displacement Amount", "0"));
    ASSERT_FALSE(painted.empty());
    ASSERT_FALSE(mapped.empty());
    ASSERT_FALSE(plain.empty());
    ASSERT_GT(TrimBounds(plain).width, 16);
    EXPECT_EQ(TrimBounds(painted).width, TrimBounds(plain).width) << "painted, not moved";

    const struct {
        const char* what;
        const std::string& png;
        double share;
        Rgb expected;
        int tolerance;
    } cases[] = {
        {"plain sphere: white", plain, 0.0, Rgb{255, 255, 255}, 2},
        {"ramp, left: red", painted, -0.6, Rgb{255, 0, 0}, 2},
        {"ramp, right: green", painted, 0.5, Rgb{0, 255, 0}, 2},
    };
    for (const auto& c : cases) ExpectRgbNear(SurfaceSphereColourAt(c.png, c.share), c.expected, c.tolerance, c.what);
    for (const double share : {-0.5, 0.0, 0.5}) {
        double at = 0.0;
        const Rgb seen = SurfaceSphereColourAt(mapped, share, &at);
        const double u = SurfaceSphereXAt(at) * 0.5 + 0.5;
        const double q = u * u * u * (u * (u * 6.0 - 15.0) + 10.0);
        ExpectRgbNear(seen, Rgb{int(std::lround(255.0 * (1.0 - q))), int(std::lround(255.0 * q)), 0}, 12,
                      "map at " + std::to_string(at));
    }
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
