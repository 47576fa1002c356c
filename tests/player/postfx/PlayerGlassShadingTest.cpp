// "Glass Shading" in a played deferred document (64 x 36, camera at z = -10
// looking along +z, zoom 3.2, one omni lamp of brightness 4). Left: a
// refractive slab turned 50 degrees about y hides a white stripe behind it;
// the glass shows the stripe where rays bent by Snell's law at the slab's
// faces reach it. Right: a black metallic mirror plane tilted 45 degrees
// about x reflects the lit undersides of two boxes above the frame, side by
// side, of one material but for their textures (ImageMagick's red and
// green pictures): each shows its own texture's colour in the mirror. Both
// are checked against a CPU trace of the same rays.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kGlassWidth = 64, kGlassHeight = 36, kGlassRow = 18;
// Pixels per unit of the view plane: half the width times the projection's
// x scale (zoom 3.2 over the 16:9 aspect).
constexpr double kGlassFocal = 32.0 * 3.2 * 36.0 / 64.0;

struct GlassVec {
    double x = 0, y = 0, z = 0;
};
GlassVec operator+(GlassVec a, GlassVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GlassVec operator-(GlassVec a, GlassVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GlassVec operator*(GlassVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(GlassVec a, GlassVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GlassVec Unit(GlassVec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

// The eye ray through a pixel's centre of the frame.
GlassVec EyeRay(int x, int y)
{
    return Unit({(x + 0.5 - kGlassWidth / 2.0) / kGlassFocal, -(y + 0.5 - kGlassHeight / 2.0) / kGlassFocal, 1.0});
}

// Snell's law: 1 / eta into the glass, eta out of it; total internal
// reflection keeps the ray.
GlassVec Refract(GlassVec d, GlassVec n, double eta, bool entering)
{
    if (Dot(n, d) > 0) n = n * -1.0;
    const double k = entering ? 1.0 / eta : eta, c = Dot(n, d), s = 1.0 - k * k * (1.0 - c * c);
    return s < 0 ? d : Unit(d * k - n * (k * c + std::sqrt(s)));
}

// Whether the eye ray of a pixel on the middle row sees the stripe (the
// box of x -2.8 to -2.2 whose front lies at z 2.95): through the slab
// (centre (-2.5, -2), half extents 2.5 along its x axis and 0.8 along its
// z axis, turned by `heading` about y), bent at each face it crosses, or
// directly beside it.
bool SeesStripe(int x, double eta)
{
    const double heading = 0.8727;
    const GlassVec axes[2] = {{std::cos(heading), 0, -std::sin(heading)}, {std::sin(heading), 0, std::cos(heading)}};
    const double half[2] = {2.5, 0.8};
    const GlassVec centre{-2.5, 0, -2};
    GlassVec o{0, 0, -10}, d = EyeRay(x, kGlassRow);
    d.y = 0;
    d = Unit(d);
    bool inside = false;
    for (int face = 0; face < 8; ++face) {
        const GlassVec rel = o - centre;
        double enter = -1e9, leave = 1e9;
        int enterAxis = 0, leaveAxis = 0;
        for (int a = 0; a < 2; ++a) {
            const double p = Dot(rel, axes[a]), v = Dot(d, axes[a]);
            if (std::fabs(v) < 1e-12) {
                if (std::fabs(p) > half[a]) enter = 1e9;
                continue;
            }
            const double t0 = (-half[a] - p) / v, t1 = (half[a] - p) / v;
            if (std::min(t0, t1) > enter) enter = std::min(t0, t1), enterAxis = a;
            if (std::max(t0, t1) < leave) leave = std::max(t0, t1), leaveAxis = a;
        }
        double t = -1;
        int axis = 0;
        if (!inside && enter < leave && enter > 1e-6) t = enter, axis = enterAxis;
        else if (inside && leave > 1e-6) t = leave, axis = leaveAxis;
        if (t < 0) break;
        o = o + d * t;
        d = Refract(d, axes[axis], eta, !inside);
        inside = !inside;
        o = o + d * 1e-6;
    }
    if (d.z <= 0) return false;
    const double hitX = o.x + d.x * (2.95 - o.z) / d.z;
    return hitX >= -2.8 && hitX <= -2.2;
}

// What the mirror (the plane y = z through (2.5, 0, 0), x 1 to 4) shows at
// a pixel of the middle row: the reflected ray reaches the underside
// (y = 4, z -1.5 to 1.5) of the red box above (x 1 to 1.95) or of the
// green one (x 1.95 to 2.5), lit by the lamp at (2, 0, -4), weighted by
// metalness x reflectivity x (1 - |cos|)^2; else nothing. In 8-bit levels
// of the box's channel; `green` tells which box.
double MirrorLevel(int x, bool* green = nullptr)
{
    const GlassVec eye{0, 0, -10}, d = EyeRay(x, kGlassRow), n = Unit({0, 1, -1});
    const double t = -Dot(n, eye - GlassVec{2.5, 0, 0}) / Dot(n, d);
    const GlassVec p = eye + d * t;
    if (p.x < 1 || p.x > 4) return 0;
    const GlassVec r = d - n * (2 * Dot(d, n));
    const GlassVec h = p + r * ((4 - p.y) / r.y);
    if (h.x < 1 || h.x > 2.5 || h.z < -1.5 || h.z > 1.5) return 0;
    if (green) *green = h.x > 1.95;
    const GlassVec toLamp = Unit(GlassVec{2, 0, -4} - h);
    const double grazing = 1 - std::fabs(Dot(n, d));
    return grazing * grazing * 4 * std::max(-toLamp.y, 0.0) * 255;
}

class PlayerGlassShadingGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& index)
    {
        std::string output;
        const std::string document = ReplaceAll(ReadPlayerData("postfx3d/glass-slab-mirror.script"), "@INDEX@", index);
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document},
                                                  {"images/red.png", MagickPicture(m_folder, "red", "-size 8x8 xc:red")},
                                                  {"images/green.png", MagickPicture(m_folder, "green", "-size 8x8 xc:lime")}},
                                                 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }
    // The stripe's columns of the middle row, left of the mirror, against
    // the CPU trace; a column may differ only at an edge of the expected
    // stripe (one pixel).
    static void ExpectStripe(const PlayedFrame& frame, double eta)
    {
        std::vector<bool> expected(32);
        for (int x = 0; x < 32; ++x) expected[size_t(x)] = SeesStripe(x, eta);
        int seen = 0;
        for (int x = 0; x < 32; ++x) {
            const Rgb c = frame.At(x, kGlassRow);
            const bool bright = c.r + c.g + c.b > 600;
            seen += bright;
            if (bright == expected[size_t(x)]) continue;
            const bool edge = (x > 0 && expected[size_t(x - 1)] != expected[size_t(x)]) ||
                              (x < 31 && expected[size_t(x + 1)] != expected[size_t(x)]);
            EXPECT_TRUE(edge) << "column " << x << " at index " << eta << (bright ? " shows" : " misses")
                              << " the stripe";
        }
        EXPECT_GT(seen, 0) << "index " << eta;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerGlassShadingGpuTest, TheSlabBendsTheStripeAndTheMirrorShowsTheLitBox)
{
    // Index 1: the glass is clear and the stripe shows where it stands.
    const PlayedFrame clear = Play("glass-clear", "1.0");
    ASSERT_EQ(clear.width, kGlassWidth);
    ExpectStripe(clear, 1.0);
    // Index 1.5: the stripe moves to where the bent rays find it (the CPU
    // trace puts it elsewhere than at index 1).
    const PlayedFrame bent = Play("glass-bent", "1.5");
    ASSERT_EQ(bent.width, kGlassWidth);
    int moved = 0;
    for (int x = 0; x < 32; ++x) moved += SeesStripe(x, 1.5) != SeesStripe(x, 1.0);
    EXPECT_GT(moved, 2);
    ExpectStripe(bent, 1.5);
    // The mirror, pixel by pixel along the middle row: each box's texture
    // colour at the traced level, the other channels black.
    int seen[2] = {0, 0};
    for (int x = 36; x < 56; ++x) {
        const Rgb c = bent.At(x, kGlassRow);
        bool green = false;
        const double level = MirrorLevel(x, &green);
        const int lit = green ? c.g : c.r, other = green ? c.r : c.g;
        const bool edge = (MirrorLevel(x - 1) > 0) != (MirrorLevel(x + 1) > 0);
        if (edge && std::fabs(lit - level) > 3) continue; // a box edge falls inside this pixel
        EXPECT_NEAR(lit, level, 3) << "mirror column " << x << (green ? ", green box" : ", red box");
        EXPECT_LE(other, 1) << "mirror column " << x << (green ? ", green box" : ", red box");
        EXPECT_LE(c.b, 1) << "mirror column " << x;
        seen[green] += level > 10;
    }
    EXPECT_GE(seen[0], 2) << "columns that mirror the red box";
    EXPECT_GE(seen[1], 2) << "columns that mirror the green box";
}

} // namespace
