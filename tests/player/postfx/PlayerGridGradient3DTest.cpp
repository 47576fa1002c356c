// "Grid", "Gradient 3D" and "Deferred Decal" in played documents: a lit
// grey wall facing the camera (its face on the plane z = -0.5, the camera
// 10 units in front of it with zoom 5, so that on the 64 x 36 frame one
// world unit is 9 pixels and the origin lies between pixels 31 and 32 of
// row 18). Each frame is checked pixel by pixel against the same wall
// without the effect, through the effect's formula evaluated on the CPU at
// the world point each pixel shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kWallWidth = 64, kWallHeight = 36;
constexpr double kPixelsPerUnit = 9.0, kWallZ = -0.5;

struct WallPoint {
    double x, y, z;
};

// The world point at the centre of pixel (i, j).
WallPoint GgPointAt(int i, int j)
{
    return {(i + 0.5 - kWallWidth / 2) / kPixelsPerUnit, (kWallHeight / 2 - (j + 0.5)) / kPixelsPerUnit, kWallZ};
}

std::string GgFragment(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fills)
{
    std::string text = ReadPlayerData("postfx3d/" + name + ".fragment");
    for (const auto& [token, value] : fills) text = ReplaceAll(text, "@" + token + "@", value);
    return text;
}

std::string GgSetting(const char* name, const std::string& value)
{
    return NumberSetting(name, value);
}

// The wall document with the nodes (fragments) and the root's children
// (the last two hex digits of their guids).
std::string GgWallDocument(const std::vector<std::string>& nodes, const std::vector<std::string>& children)
{
    std::string links, text;
    for (const std::string& c : children)
        links += "\t\t\t\t\t<ChildLink guid=\"4e7a2c10-5b3d-4f81-9c2e-6a7b8c9d0e" + c + "\" subNodeId=\"\"/>\n";
    for (const std::string& n : nodes) text += n;
    return Replace(Replace(ReadPlayerData("postfx3d/wall.script"), "@CHILDREN@", links), "@NODES@", text);
}

// A "Space" null scaled evenly, for the grid's and the decal's links.
std::string GgScaledSpace(const std::string& scale)
{
    return GgFragment("space",
                    {{"SETTINGS", GgSetting("Scale X", scale) + GgSetting("Scale Y", scale) + GgSetting("Scale Z", scale)}});
}

std::string GgLinkTo(const char* guidEnd, const char* input)
{
    return std::string("<InputLinks><InputLink guid=\"4e7a2c10-5b3d-4f81-9c2e-6a7b8c9d0e") + guidEnd +
           "\" inputName=\"" + input + "\"/></InputLinks>";
}

class PlayerGridGradient3DGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }
    // The wall without effects, played once for the whole suite.
    const PlayedFrame& Base()
    {
        if (m_base.pixels.empty()) m_base = Play("wall", GgWallDocument({}, {}));
        return m_base;
    }
    // Every pixel that the expectation answers (others are skipped) against
    // the frame, within the tolerance; the number of pixels compared.
    int ExpectPixels(const PlayedFrame& frame, const std::string& what,
                     const std::function<bool(int, int, const Rgb&, Rgb&)>& expected, int tolerance)
    {
        const PlayedFrame& base = Base();
        EXPECT_EQ(frame.width, kWallWidth) << what;
        EXPECT_EQ(frame.height, kWallHeight) << what;
        int compared = 0, wrong = 0;
        for (int j = 0; j < frame.height; ++j)
            for (int i = 0; i < frame.width; ++i) {
                Rgb want;
                if (!expected(i, j, base.At(i, j), want)) continue;
                ++compared;
                if (!RgbNear(frame.At(i, j), want, tolerance) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel " << i << "," << j << " is " << frame.At(i, j) << ", not "
                                  << want;
            }
        return compared;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    PlayedFrame m_base;
};

Rgb GgScaled(const Rgb& c, double factor)
{
    auto s = [&](int v) { return int(std::lround(std::clamp(v * factor, 0.0, 255.0))); };
    return {s(c.r), s(c.g), s(c.b)};
}

// The grid's factor at a world point: per axis f = 2 frac(g) - 1 and the
// cell amount t; lines (the minimum) darkened by the contrast. Points too
// close to a ramp's ends for an exact answer give -1.
double GgGridFactor(const WallPoint& p, double scale, double width, double contrast)
{
    double m = 1.0;
    if (width > 0.0) {
        for (double g : {p.x / scale, p.y / scale, p.z / scale}) {
            const double f = 2.0 * (g - std::floor(g)) - 1.0;
            const double edge = (1.0 - width) - std::fabs(f);
            if (std::fabs(edge) < 0.02 || std::fabs(edge - width / 10.0) < 0.02) return -1.0;
            m = std::min(m, std::clamp(10.0 / width * edge, 0.0, 1.0));
        }
    }
    return m * std::clamp(contrast, 0.0, 1.0) + std::clamp(1.0 - contrast, 0.0, 1.0);
}

TEST_F(PlayerGridGradient3DGpuTest, GridLinesLieWhereTheCameraProjectsWholeCoordinates)
{
    struct Case {
        const char* name;
        double scale, width, contrast;
        int minLinePixels;
    } cases[] = {
        // Linked to a null scaled by 2: cells (and lines) twice as wide;
        // the lines at half contrast halve the lit colour.
        {"grid-scaled", 2.0, 0.2, 0.5, 150},
        // A zero line width draws no lines (and no division by it).
        {"grid-zero-width", 1.0, 0.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        const bool scaled = c.scale != 1.0;
        const std::string grid = GgFragment(
            "grid", {{"LINKS", scaled ? GgLinkTo("11", "Grid Transform") : ""},
                     {"SETTINGS", GgSetting("Line Width", std::to_string(c.width)) +
                                      GgSetting("Contrast", std::to_string(c.contrast))}});
        std::vector<std::string> nodes = {grid}, children = {"10"};
        if (scaled) {
            nodes.push_back(GgScaledSpace("2"));
            children.push_back("11");
        }
        const PlayedFrame frame = Play(c.name, GgWallDocument(nodes, children));
        int linePixels = 0;
        ExpectPixels(frame, c.name,
                     [&](int i, int j, const Rgb& base, Rgb& want) {
                         const double factor = GgGridFactor(GgPointAt(i, j), c.scale, c.width, c.contrast);
                         if (factor < 0.0) return false;
                         linePixels += factor < 0.999 ? 1 : 0;
                         want = GgScaled(base, factor);
                         return true;
                     },
                     2);
        EXPECT_GE(linePixels, c.minLinePixels) << c.name;
        if (c.minLinePixels == 0) {
            EXPECT_EQ(linePixels, 0) << c.name;
        }
    }
}

TEST_F(PlayerGridGradient3DGpuTest, Gradient3DFollowsItsRangesInWorldSpace)
{
    struct Case {
        const char* name;
        int mode, applyMode, blendMode;
        double inner, outer, power, amount;
        const char* heading; // radians
        double colour1;
    } cases[] = {
        // Linear, the gradient's XY plane turned onto the world's YZ plane:
        // by |x|, into the albedo before the light.
        {"gradient-linear-albedo", 0, 0, 0, 0.0, 3.0, 1.0, 1.0, "1.5707963", 1.0},
        // Radial from the origin (the wall lies 0.5 behind it), on the lit
        // colour, between the inner and outer ranges with a power.
        {"gradient-radial-lit", 1, 1, 0, 1.0, 3.0, 2.0, 1.0, "0", 1.0},
        // "Add" with a dim colour 1 and no blend amount: the image stays.
        {"gradient-no-amount", 1, 0, 1, 0.0, 3.0, 1.0, 0.0, "0", 0.25},
    };
    for (const Case& c : cases) {
        const std::string settings =
            GgSetting("Mode", std::to_string(c.mode)) + GgSetting("Apply Mode", std::to_string(c.applyMode)) +
            GgSetting("Blend Mode", std::to_string(c.blendMode)) + GgSetting("Inner Range", std::to_string(c.inner)) +
            GgSetting("Outer Range", std::to_string(c.outer)) + GgSetting("Falloff Power", std::to_string(c.power)) +
            GgSetting("Blend Amount", std::to_string(c.amount)) +
            "<PRP name=\"Colour 1\" propertyType=\"1\" numChannels=\"4\" value=\"" + std::to_string(c.colour1) + "," +
            std::to_string(c.colour1) + "," + std::to_string(c.colour1) + ",1\"/>\n";
        const std::string gradient =
            GgFragment("gradient", {{"TRANSFORM", GgSetting("Rotation Heading", c.heading)}, {"SETTINGS", settings}});
        const PlayedFrame frame = Play(c.name, GgWallDocument({gradient}, {"12"}));
        ExpectPixels(frame, c.name,
                     [&](int i, int j, const Rgb& base, Rgb& want) {
                         const WallPoint p = GgPointAt(i, j);
                         const double d = c.mode == 0 ? std::fabs(p.x) : std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                         const double t =
                             std::pow(std::clamp((d - c.inner) / (c.outer - c.inner), 0.0, 1.0), c.power);
                         const double g = t * c.colour1, a = c.amount;
                         if (c.blendMode == 0) {
                             want = GgScaled(base, 1.0 + a * (g - 1.0));
                         } else {
                             auto add = [&](int v) { return int(std::lround(std::min(v + a * g * 255.0, 255.0))); };
                             want = {add(base.r), add(base.g), add(base.b)};
                         }
                         return true;
                     },
                     2);
    }
}

TEST_F(PlayerGridGradient3DGpuTest, DeferredDecalLightsTheLatticeRed)
{
    // The controller scaled by 8 makes each lattice cell one unit wide;
    // the wall's plane runs through the cells' centres in depth.
    const std::string decal = GgFragment("decal", {{"LINKS", GgLinkTo("11", "Decal Controller")}});
    const PlayedFrame frame = Play("decal", GgWallDocument({decal, GgScaledSpace("8")}, {"13", "11"}));
    int red = 0, kept = 0;
    ExpectPixels(frame, "decal",
                 [&](int i, int j, const Rgb& base, Rgb& want) {
                     const WallPoint p = GgPointAt(i, j);
                     const double fx = p.x - std::floor(p.x) - 0.5, fy = p.y - std::floor(p.y) - 0.5;
                     const double length = std::sqrt(fx * fx + fy * fy);
                     if (std::fabs(length - 0.5) < 0.03) return false;
                     const bool onLattice = length >= 0.5;
                     (onLattice ? red : kept) += 1;
                     want = onLattice ? Rgb{255, 0, 0} : base;
                     return true;
                 },
                 2);
    EXPECT_GT(red, 100);
    EXPECT_GT(kept, 1000);
}

} // namespace
