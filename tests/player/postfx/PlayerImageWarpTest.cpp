// Image warps in played documents: a layer (a box over a blue background)
// bent by one warp node. The twirl (stored or keyframed) and the four-point warp are checked
// against the same layer's plain frame remapped
// on the CPU (the plain frame: a twirl that turns nothing), at pixels
// whose source lies in a flat area; the Bezier warp
// reproduces the frame with its default points and draws its cage only
// when asked; "Water Ripples" lights the water a linked scene node pushes;
// "Field Position-Based Warp" without a field leaves the frame as it is.
// No document logs a warning.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The played frame: 64 x 36 (the project's aspect at a width of 64).
constexpr int kWarpFrameWidth = 64, kWarpFrameHeight = 36;
constexpr const char* kTwirlGuid = "DF7B9D48-5EC8-48FF-A78A-419A4B730BDC";
constexpr const char* kFourPointGuid = "C2F94674-9EED-4B07-8992-BFBFB9A041CB";
constexpr const char* kBezierGuid = "8FEBC908-AE07-42B6-8467-CC0847D82CC6";
constexpr const char* kWaterGuid = "1507FBE7-C4BB-42F4-8B01-15F3C461DC45";
constexpr const char* kFieldPositionGuid = "3A20BA58-16C0-41CE-97B8-B69285D3E2AE";

std::string WarpGroup(const char* name, const std::string& properties)
{
    return std::string("<GRP name=\"") + name + "\">\n" + properties + "</GRP>\n";
}

std::string WarpDocument(const char* classId, const std::string& groups, const std::string& links = "")
{
    std::string text = Replace(ReadPlayerData("image-warp-box.script"), "WARP_CLASS_ID", classId);
    text = Replace(text, "WARP_LINKS", links);
    return Replace(text, "WARP_GROUPS", groups);
}

// A frame as rows of colours.
struct WarpFrame {
    std::vector<Rgb> pixels;
    const Rgb& At(int x, int y) const
    {
        return pixels[size_t(std::clamp(y, 0, kWarpFrameHeight - 1)) * kWarpFrameWidth +
                      size_t(std::clamp(x, 0, kWarpFrameWidth - 1))];
    }
};

// The plain frame at texture coordinate (u, v) when the four texels around
// it share one colour (the sample is then exact); none otherwise.
std::optional<Rgb> WarpFlatSample(const WarpFrame& frame, float u, float v)
{
    const float x = u * kWarpFrameWidth - 0.5f, y = v * kWarpFrameHeight - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const Rgb& c = frame.At(x0, y0);
    for (int k = 1; k < 4; ++k)
        if (!RgbNear(frame.At(x0 + (k & 1), y0 + (k >> 1)), c, 1)) return std::nullopt;
    return c;
}

class PlayerImageWarpPeerGpuTest : public ::testing::Test {
protected:
    WarpFrame Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        WarpFrame frame;
        for (const FramePixel& p : png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png))
            frame.pixels.push_back(p.colour);
        const size_t count = size_t(kWarpFrameWidth) * kWarpFrameHeight;
        EXPECT_EQ(frame.pixels.size(), count);
        if (frame.pixels.size() != count) frame.pixels.assign(count, Rgb{});
        return frame;
    }
    // The layer's frame through a twirl that turns nothing.
    WarpFrame PlayPlain()
    {
        return Play("plain", WarpDocument(kTwirlGuid, WarpGroup("Attributes", NumberSetting("Radial Scale", "0"))));
    }
    // The warped frame against what `expect` answers for each output pixel
    // centre (texture space): none leaves the pixel out. How many pixels
    // were compared.
    int ExpectFrame(const WarpFrame& warped, const std::function<std::optional<Rgb>(float, float)>& expect)
    {
        int compared = 0, wrong = 0;
        for (int y = 0; y < kWarpFrameHeight; ++y)
            for (int x = 0; x < kWarpFrameWidth; ++x) {
                const std::optional<Rgb> expected = expect((x + 0.5f) / kWarpFrameWidth, (y + 0.5f) / kWarpFrameHeight);
                if (!expected) continue;
                ++compared;
                if (!RgbNear(warped.At(x, y), *expected, 3) && ++wrong < 5)
                    ADD_FAILURE() << x << ", " << y << ": " << warped.At(x, y) << " expected " << *expected;
            }
        EXPECT_EQ(wrong, 0);
        return compared;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    Rgb m_uncovered{0, 0, 0};
};

TEST_F(PlayerImageWarpPeerGpuTest, TwirlMatchesTheCpuRemapOfThePlainFrame)
{
    const WarpFrame plain = PlayPlain();
    // "keyframed": the scale's keyframes (not its stored value, 0) drive
    // the twirl, so a scale whose envelope is not bound leaves it at 1.
    struct Case {
        const char* name;
        float radialScale, angleOffset;
        bool keyframed;
    } cases[] = {{"twirl", 1.5f, 0.0f, false}, {"turned", 0.0f, 0.4f, false}, {"keyframed", 0.6f, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scale = std::to_string(c.radialScale);
        const std::string scaleSetting =
            c.keyframed ? "<PRP name=\"Radial Scale\" propertyType=\"1\" numChannels=\"1\" value=\"0\"><Keyframe pre=\"1\" "
                          "post=\"1\"><Key time=\"0\" value=\"" + scale + "\" interp=\"3\"/><Key time=\"1000\" value=\"" +
                              scale + "\" interp=\"3\"/></Keyframe></PRP>\n"
                        : NumberSetting("Radial Scale", scale);
        const WarpFrame warped = Play(c.name, WarpDocument(kTwirlGuid, WarpGroup("Attributes",
                scaleSetting + NumberSetting("Angle Offset", std::to_string(c.angleOffset)))));
        const int compared = ExpectFrame(warped, [&](float u, float v) {
            const float px = 2 * u - 1, py = 2 * v - 1, rho = std::sqrt(px * px + py * py);
            const float phi = std::atan2(px, py) + c.angleOffset + rho * c.radialScale;
            return WarpFlatSample(plain, std::clamp(rho * std::sin(phi) * 0.5f + 0.5f, 0.0f, 1.0f),
                                  std::clamp(rho * std::cos(phi) * 0.5f + 0.5f, 0.0f, 1.0f));
        });
        EXPECT_GT(compared, 1200);
    }
}

TEST_F(PlayerImageWarpPeerGpuTest, FourPointWarpMapsTheFrameOntoTwoAffineTriangles)
{
    const WarpFrame plain = PlayPlain();
    // P0 .. P3 (output space, y up).
    const float p[4][2] = {{0.1f, 0.05f}, {0.85f, 0.2f}, {0.0f, 0.9f}, {0.95f, 0.8f}};
    std::string points;
    const char* names[8] = {"Point 0 X", "Point 0 Y", "Point 1 X", "Point 1 Y", "Point 2 X", "Point 2 Y", "Point 3 X", "Point 3 Y"};
    for (int k = 0; k < 8; ++k) points += NumberSetting(names[k], std::to_string(p[k / 2][k % 2]));
    const WarpFrame warped = Play("four-point", WarpDocument(kFourPointGuid, WarpGroup("Control Points", points)));
    // Triangles (0,0)-(0,1)-(1,0) and (1,0)-(0,1)-(1,1) of the corner grid.
    const float corners[2][3][2] = {{{0, 0}, {0, 1}, {1, 0}}, {{1, 0}, {0, 1}, {1, 1}}};
    auto place = [&](float a, float b, int axis) {
        const float bottom = p[0][axis] + (p[1][axis] - p[0][axis]) * a, top = p[2][axis] + (p[3][axis] - p[2][axis]) * a;
        return bottom + (top - bottom) * b;
    };
    const int compared = ExpectFrame(warped, [&](float u, float v) -> std::optional<Rgb> {
        const float qx = u, qy = 1.0f - v;
        bool nearEdge = false;
        for (const auto& t : corners) {
            float x[3], y[3];
            for (int i = 0; i < 3; ++i) {
                x[i] = place(t[i][0], t[i][1], 0);
                y[i] = place(t[i][0], t[i][1], 1);
            }
            const float d = (y[1] - y[2]) * (x[0] - x[2]) + (x[2] - x[1]) * (y[0] - y[2]);
            const float w0 = ((y[1] - y[2]) * (qx - x[2]) + (x[2] - x[1]) * (qy - y[2])) / d;
            const float w1 = ((y[2] - y[0]) * (qx - x[2]) + (x[0] - x[2]) * (qy - y[2])) / d;
            const float w2 = 1 - w0 - w1;
            const float least = std::min({w0, w1, w2});
            // Pixels about a pixel from a triangle's edge are left out.
            if (std::fabs(least) < 0.03f) nearEdge = true;
            if (least < 0.0f) continue;
            const float a = w0 * t[0][0] + w1 * t[1][0] + w2 * t[2][0], b = w0 * t[0][1] + w1 * t[1][1] + w2 * t[2][1];
            if (nearEdge) return std::nullopt;
            return WarpFlatSample(plain, a, 1 - b);
        }
        // Outside the quadrilateral the target keeps its clear.
        if (nearEdge) return std::nullopt;
        return m_uncovered;
    });
    EXPECT_GT(compared, 1500);
}

TEST_F(PlayerImageWarpPeerGpuTest, BezierWarpReproducesTheFrameAndShowsItsCageWhenAsked)
{
    const WarpFrame plain = PlayPlain();
    // The document's default grid (0, 0.33, 0.66, 1) is nearly the regular
    // one: the frame comes back within a pixel's shift (each channel within
    // the range of the plain pixel's neighbours).
    const WarpFrame bezier = Play("bezier", WarpDocument(kBezierGuid, ""));
    int far = 0;
    for (int y = 1; y < kWarpFrameHeight - 1; ++y)
        for (int x = 1; x < kWarpFrameWidth - 1; ++x) {
            const Rgb& c = bezier.At(x, y);
            Rgb low{255, 255, 255}, high{0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgb& n = plain.At(x + dx, y + dy);
                    low = {std::min(low.r, n.r), std::min(low.g, n.g), std::min(low.b, n.b)};
                    high = {std::max(high.r, n.r), std::max(high.g, n.g), std::max(high.b, n.b)};
                }
            far += (c.r < low.r - 3 || c.r > high.r + 3 || c.g < low.g - 3 || c.g > high.g + 3 || c.b < low.b - 3 ||
                    c.b > high.b + 3) ? 1 : 0;
        }
    EXPECT_EQ(far, 0);
    // Corners pulled in: the rim is transparent black, the cage lights
    // pixels along the patch.
    const std::string corners = NumberSetting("Point 0 X", "0.2") + NumberSetting("Point 0 Y", "0.2") + NumberSetting("Point 1 X", "0.8") +
                                NumberSetting("Point 1 Y", "0.2") + NumberSetting("Point 2 X", "0.2") + NumberSetting("Point 2 Y", "0.8") +
                                NumberSetting("Point 3 X", "0.8") + NumberSetting("Point 3 Y", "0.8");
    const WarpFrame shrunk = Play("bezier-shrunk", WarpDocument(kBezierGuid, WarpGroup("Corner Control Points", corners)));
    ExpectRgbNear(shrunk.At(2, 2), m_uncovered, 1, "outside the patch");
    ExpectRgbNear(shrunk.At(61, 33), m_uncovered, 1, "outside the patch");
    const WarpFrame caged = Play("bezier-cage", WarpDocument(kBezierGuid, WarpGroup("Attributes", NumberSetting("Show Control Points", "1")) +
                                                                            WarpGroup("Corner Control Points", corners)));
    int greener = 0;
    for (size_t i = 0; i < caged.pixels.size(); ++i) greener += caged.pixels[i].g > shrunk.pixels[i].g + 10 ? 1 : 0;
    EXPECT_GT(greener, 50);
}

TEST_F(PlayerImageWarpPeerGpuTest, WaterRipplesLightTheWaterALinkedNodePushes)
{
    const WarpFrame plain = PlayPlain();
    // The box (linked as a force) drops an impulse at its screen position;
    // "Brightness" (keyed over a stored 0) lights the raised water.
    const std::string link = "<InputLinks>\n<InputLink guid=\"3f6b2a71-5c4e-4d8a-9b1c-2d3e4f5a6b72\" "
                             "nodeInputName=\"Out\" inputName=\"Force Input Field\"/>\n</InputLinks>\n";
    const WarpFrame water = Play("water", WarpDocument(kWaterGuid, WarpGroup("Attributes", KeyedNumberSetting("Brightness", "0", "3") +
                                                                                   NumberSetting("Displacement Scale", "0")),
                                                       link));
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < water.pixels.size(); ++i) {
        brighter += water.pixels[i].b > plain.pixels[i].b + 3 ? 1 : 0;
        darker += water.pixels[i].b + 3 < plain.pixels[i].b ? 1 : 0;
    }
    EXPECT_GT(brighter + darker, 0);
    // The far corners stay as they were.
    ExpectRgbNear(water.At(0, 0), plain.At(0, 0), 1, "corner");
    ExpectRgbNear(water.At(63, 35), plain.At(63, 35), 1, "corner");
}

TEST_F(PlayerImageWarpPeerGpuTest, FieldPositionWarpWithoutAFieldLeavesTheFrame)
{
    const WarpFrame plain = PlayPlain();
    const WarpFrame warped = Play("field-position", WarpDocument(kFieldPositionGuid, ""));
    const int compared = ExpectFrame(warped, [&](float u, float v) { return std::optional<Rgb>(plain.At(int(u * kWarpFrameWidth), int(v * kWarpFrameHeight))); });
    EXPECT_EQ(compared, kWarpFrameWidth * kWarpFrameHeight);
}

// The field document of the fields family with a "Field Position-Based
// Warp" below its Field Root (which runs its post-process children over
// its 2D output); with the root linked as "Source Field" the field's own
// velocities smear its picture.
std::string FieldWarpDocument(const std::string& links)
{
    std::string text = ReadPlayerData("fields/field-2d.script");
    text = Replace(text, "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000006\" subNodeId=\"\"/>",
                   "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000006\" subNodeId=\"\"/>\n"
                   "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000007\" subNodeId=\"\"/>");
    const std::string warp =
            "<Effect classId=\"" + std::string(kFieldPositionGuid) +
            "\" name=\"Smear\" guid=\"f1e1d000-0000-4000-8000-000000000007\" rect=\"160 120 290 142\">\n"
            "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" + links +
            "<PropertyManager>\n" + WarpGroup("Attributes", NumberSetting("Displacement Scale", "3")) + "</PropertyManager>\n</Effect>\n";
    return Replace(text, "</Layer>", warp + "</Layer>");
}

TEST_F(PlayerImageWarpPeerGpuTest, FieldPositionWarpSmearsARealFieldByItsVelocities)
{
    const std::string link = "<InputLinks>\n<InputLink guid=\"f1e1d000-0000-4000-8000-000000000002\" "
                             "nodeInputName=\"Out\" inputName=\"Source Field\"/>\n</InputLinks>\n";
    const WarpFrame still = Play("field-unlinked", FieldWarpDocument(""));
    const WarpFrame smeared = Play("field-smeared", FieldWarpDocument(link));
    // Unlinked, the grid rests and the field shows its circle unchanged.
    ExpectRgbNear(still.At(32, 18), Rgb{255, 128, 64}, 3, "the circle's middle");
    int moved = 0;
    for (size_t i = 0; i < still.pixels.size(); ++i) moved += RgbNear(still.pixels[i], smeared.pixels[i], 3) ? 0 : 1;
    EXPECT_GT(moved, 20);
}

} // namespace
