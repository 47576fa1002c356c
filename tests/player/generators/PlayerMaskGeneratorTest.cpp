// The mask generators in a played document, previewed over the 64 x 36 view:
// the freehand mask's contour text and the curve mask's point properties
// give the frame their CPU twin predicts, and malformed contour text plays
// on with a clear log line and no fill. A tile sheet of three flat colours
// shows them on a 2 x 2 grid.
#include "PlayerTestSupport.h"

#include "fwd/generators/MaskReference.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kMaskContour =
    "-0.800000,-0.700000,0.700000,-0.500000,0.100000,0.800000;0.400000,0.400000,0.900000,0.400000,0.900000,0.900000";
const char* const kMaskFreehandPreview =
    "<PRP name=\"Preview In Viewport\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
// The curve mask's first property; its preview goes before it.
const char* const kMaskCurveFirst = "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>\n"
                                    "\t\t\t\t\t\t<PRP name=\"Height\" propertyType=\"1\" numChannels=\"1\" value=\"36\"/>\n"
                                    "\t\t\t\t\t\t<PRP name=\"Num Points\"";

class PlayerMaskGeneratorPeerGpuTest : public ::testing::Test {
protected:
    // Every frame pixel against the coverage times the colour; the count of
    // pixels further off than the tolerance.
    static size_t CountFar(const std::string& png, const std::vector<float>& coverage, const Rgb& colour,
                           const std::string& what)
    {
        const std::vector<FramePixel> pixels = ReadFramePixels(png);
        // The view is 64 x 36, as the generators' images.
        EXPECT_EQ(pixels.size(), size_t(64 * 36)) << what;
        size_t far = 0;
        for (const FramePixel& p : pixels) {
            const float m = coverage[size_t(p.y) * 64 + size_t(p.x)];
            const Rgb expected{int(std::lround(m * colour.r)), int(std::lround(m * colour.g)),
                               int(std::lround(m * colour.b))};
            // A few 256ths of coverage at the edges, and 8-bit rounding.
            if (!RgbNear(p.colour, expected, 8)) {
                if (far < 5) ADD_FAILURE() << what << ": pixel " << p.x << "," << p.y << " " << p.colour
                                           << " against " << expected;
                ++far;
            }
        }
        return far;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMaskGeneratorPeerGpuTest, TheMasksFillTheirOutlinesAsTheCpuTwinPredicts)
{
    const std::string document = ReadPlayerData("generators/mask-generators.script");
    ASSERT_NE(document.find(kMaskContour), std::string::npos);
    ASSERT_NE(document.find(kMaskCurveFirst), std::string::npos);

    // The curve mask, read after it, stores its preview off: that says only
    // that it is not the one previewing, and leaves the freehand mask's on.
    const std::string storedOff =
        Replace(document, kMaskCurveFirst,
                std::string("<PRP name=\"Preview In Viewport\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>\n") +
                    kMaskCurveFirst);
    const std::string freehand = PlayToFrame(m_folder, "freehand", storedOff, 3, m_output);
    ASSERT_FALSE(freehand.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const std::vector<MaskContour> contours{{{-0.8f, -0.7f}, {0.7f, -0.5f}, {0.1f, 0.8f}},
                                            {{0.4f, 0.4f}, {0.9f, 0.4f}, {0.9f, 0.9f}}};
    EXPECT_EQ(CountFar(freehand, MaskCoverage(contours, 64, 36), Rgb{255, 128, 64}, "freehand"), 0u);

    // The curve mask previewed instead: three points with zero tangents,
    // a triangle with straight edges, white. (A stored preview that is on
    // turns the other nodes' previews off: the freehand mask's goes.)
    const std::string curveDocument = Replace(Replace(document, kMaskFreehandPreview, ""), kMaskCurveFirst,
                                              std::string(kMaskFreehandPreview) + kMaskCurveFirst);
    const std::string curve = PlayToFrame(m_folder, "curve", curveDocument, 3, m_output);
    ASSERT_FALSE(curve.empty()) << m_output;
    EXPECT_EQ(CountFar(curve, MaskCoverage({{{0.5f, 0}, {0, 0.5f}, {-0.5f, 0}}}, 64, 36), Rgb{255, 255, 255}, "curve"),
              0u);
}

TEST_F(PlayerMaskGeneratorPeerGpuTest, MalformedContourTextPlaysWithALogLineAndNoFill)
{
    // The curve mask beside it (not previewed) asks for sizes no image can
    // have: each is named in the log and drawn at the nearest it can.
    std::string document = Replace(ReadPlayerData("generators/mask-generators.script"), kMaskContour,
                                   "0,0,abc,1;nan,0.5;,,;1e999,2,0.5");
    document = Replace(document, kMaskCurveFirst,
                       "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"-1\"/>\n"
                       "<PRP name=\"Height\" propertyType=\"1\" numChannels=\"1\" value=\"100000\"/>\n"
                       "<PRP name=\"Num Points\"");
    ASSERT_NE(document.find("value=\"100000\""), std::string::npos);
    const std::string png = PlayToFrame(m_folder, "malformed", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("of the contour text could not be read and count as 0"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("a width of -1 is outside 4 to 8192; the image is 8192 pixels wide"), std::string::npos)
        << m_output;
    EXPECT_NE(m_output.find("a height of 100000 is outside 4 to 8192; the image is 8192 pixels high"),
              std::string::npos)
        << m_output;
    // Whatever could be read has no area: the preview shows no mask.
    for (const FramePixel& p : ReadFramePixels(png))
        ASSERT_TRUE(RgbNear(p.colour, Rgb{0, 0, 0}, 1)) << p.x << "," << p.y << " " << p.colour;
}

TEST_F(PlayerMaskGeneratorPeerGpuTest, ATileSheetLaysItsLinkedImagesOnASquareGrid)
{
    // Three flat colours: a 2 x 2 grid of 32 x 18 cells, red and green on
    // top, blue below left, the last cell empty (black in the preview).
    const std::string png = PlayToFrame(m_folder, "tiles", ReadPlayerData("generators/tile-sheet.script"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const struct {
        int x, y;
        Rgb colour;
    } cells[] = {{16, 9, {255, 0, 0}}, {48, 9, {0, 255, 0}}, {16, 27, {0, 0, 255}}, {48, 27, {0, 0, 0}},
                 {0, 0, {255, 0, 0}},  {63, 17, {0, 255, 0}}, {31, 35, {0, 0, 255}}};
    for (const auto& c : cells)
        ExpectRgbNear(PixelRgb(png, c.x, c.y), c.colour, 1, "pixel " + std::to_string(c.x) + "," + std::to_string(c.y));
}

} // namespace
