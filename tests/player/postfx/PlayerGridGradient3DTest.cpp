// "Grid", "Gradient 3D" and "Deferred Decal" in played documents: a lit
// grey wall facing the camera (its face on the plane z = -0.5, the camera
// 10 units in front of it with zoom 5, so that on the 64 x 36 frame one
// world unit is 9 pixels and the origin lies between pixels 31 and 32 of
// row 18). Each frame is checked pixel by pixel against the same wall
// without the effect, through the effect's formula evaluated on the CPU at
// the world point each pixel shows. Two documents of several views: a
// multi camera of two views of the gridded wall, and a stereo panorama
// whose second eye sees every point moved sideways, with a gradient by
// |x| on a black wall; each view shows the effect at the world point its
// pixel shows.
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
        // The blend amount is keyed over a stored 0.
        const std::string settings =
            GgSetting("Mode", std::to_string(c.mode)) + GgSetting("Apply Mode", std::to_string(c.applyMode)) +
            GgSetting("Blend Mode", std::to_string(c.blendMode)) + GgSetting("Inner Range", std::to_string(c.inner)) +
            GgSetting("Outer Range", std::to_string(c.outer)) + GgSetting("Falloff Power", std::to_string(c.power)) +
            KeyedNumberSetting("Blend Amount", "0", std::to_string(c.amount)) +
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

// "Grid" on the wall seen through a multi camera of two views side by
// side (32 x 36 each): the far lens 10 units before the wall (9 pixels a
// unit), the near one 5 units before it and 0.5 to the right (18 pixels a
// unit, the lines half a cell aside). Each pixel against the same
// document with contrast 0 (no lines) through the grid's formula.
TEST_F(PlayerGridGradient3DGpuTest, GridLinesLieWhereEachViewOfAMultiCameraShowsWholeCoordinates)
{
    const std::string document = ReadPlayerData("postfx3d/multi-view-grid.script");
    const std::string contrast = GgSetting("Contrast", "0.5");
    ASSERT_NE(document.find(contrast), std::string::npos);
    const PlayedFrame frame = Play("multi-view-grid", document);
    const PlayedFrame base = Play("multi-view-no-lines", Replace(document, contrast, GgSetting("Contrast", "0")));
    ASSERT_EQ(frame.width, kWallWidth);
    ASSERT_EQ(frame.height, kWallHeight);
    ASSERT_EQ(base.width, kWallWidth);
    struct View {
        double x, distance;
    } views[2] = {{0.0, 10.0}, {0.5, 5.0}};
    constexpr int kCell = kWallWidth / 2;
    for (int v = 0; v < 2; ++v) {
        int lines = 0, wrong = 0;
        // Square pixels: 0.2 x the distance in units over half the height.
        const double perPixel = 0.2 * views[v].distance / (kWallHeight / 2.0);
        for (int j = 0; j < kWallHeight; ++j)
            for (int i = v * kCell; i < (v + 1) * kCell; ++i) {
                const WallPoint p{views[v].x + (i - v * kCell + 0.5 - kCell / 2.0) * perPixel,
                                  (kWallHeight / 2.0 - (j + 0.5)) * perPixel, kWallZ};
                const double factor = GgGridFactor(p, 1.0, 0.2, 0.5);
                if (factor < 0.0) continue;
                lines += factor < 0.999 ? 1 : 0;
                const Rgb want = GgScaled(base.At(i, j), factor);
                if (!RgbNear(frame.At(i, j), want, 2) && ++wrong <= 5)
                    ADD_FAILURE() << "view " << v << ": pixel " << i << "," << j << " is " << frame.At(i, j)
                                  << ", not " << want;
            }
        EXPECT_GT(lines, 60) << "view " << v;
    }
}

// "Gradient 3D" by |x| (0 to 12 units, added onto the lit colour of a
// black plane 4.5 units ahead) through a stereo panorama (interocular
// distance 2, convergence 10): the top half of the frame is the first
// eye's equirectangular image, the bottom half the second eye's, which
// draws each point p moved sideways by 2 x clamp((10 - |p|) x 0.1, -1, 1)
// (a unit here). The move is made at every vertex, so the plane is 100 x
// 100 quads for its image to follow it. Every pixel facing the plane shows
// the gradient of the world point the CPU finds for its direction in its
// eye.
TEST_F(PlayerGridGradient3DGpuTest, Gradient3DStaysInTheWorldInBothEyesOfAStereoPanorama)
{
    std::string output;
    const std::string png =
        PlayFilesToFrame(m_folder, "panorama-stereo-gradient",
                         {{"Tessarine.script", ReadPlayerData("postfx3d/panorama-stereo-gradient.script")}}, 3,
                         output, " +width 128 +height 64");
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    const PlayedFrame& frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const int eyeHeight = frame.height / 2;
    constexpr double kPi = 3.14159265358979323846, kWallFace = 4.5, kOuter = 12.0;
    constexpr double kInterocular = 2.0, kConvergence = 10.0;
    // The second eye's move of a point (the camera looks along +z, y up).
    auto offset = [&](const WallPoint& p) {
        const double d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const double sx = -p.z / d, sz = p.x / d, ls = std::sqrt(sx * sx + sz * sz);
        const double k = kInterocular * std::clamp((kConvergence - d) * 0.1, -1.0, 1.0) / ls;
        return WallPoint{sx * k, 0.0, sz * k};
    };
    int compared[2] = {0, 0}, moved = 0;
    for (int eye = 0; eye < 2; ++eye) {
        int wrong = 0;
        for (int y = 0; y < eyeHeight; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const double u = (x + 0.5) / frame.width, v = 1.0 - (y + 0.5) / eyeHeight;
                const double a = (0.5 - u) * 2.0 * kPi, phi = (v - 0.5) * kPi;
                // Inside the wall's part of the +z face, away from the kink at x = 0.
                if (std::fabs(a) > 0.6 || std::fabs(phi) > 0.55) continue;
                const WallPoint dir{-std::sin(a) * std::cos(phi), std::sin(phi), std::cos(a) * std::cos(phi)};
                WallPoint p{dir.x * kWallFace / dir.z, dir.y * kWallFace / dir.z, kWallFace};
                const double direct = std::fabs(p.x);
                if (eye == 1)
                    for (int step = 0; step < 40; ++step) {
                        // p + offset(p) lies along dir; p on the wall.
                        const WallPoint o = offset(p);
                        const double s = (kWallFace + o.z) / dir.z;
                        p = {s * dir.x - o.x, s * dir.y - o.y, kWallFace};
                    }
                if (std::fabs(p.x) < 0.3) continue;
                const int want = int(std::lround(255.0 * std::min(std::fabs(p.x) / kOuter, 1.0)));
                moved += eye == 1 && std::fabs(std::fabs(p.x) - direct) > 0.5 ? 1 : 0;
                ++compared[eye];
                const Rgb got = frame.At(x, eye * eyeHeight + y);
                if (!RgbNear(got, Rgb{want, want, want}, 4) && ++wrong <= 5)
                    ADD_FAILURE() << "eye " << eye << ": pixel " << x << "," << eye * eyeHeight + y << " is " << got
                                  << ", not " << want << " (x = " << p.x << ")";
            }
    }
    EXPECT_GT(compared[0], 150);
    EXPECT_GT(compared[1], 150);
    EXPECT_GT(moved, 100) << "the second eye's points are a unit aside";
}

} // namespace
