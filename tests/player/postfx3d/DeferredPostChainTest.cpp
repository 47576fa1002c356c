// The deferred pass's post chain played end to end: an orange box standing
// on a green floor that reflects (specular colour magenta), lit by a sun,
// with "Screen Space Ambient Occlusion", "Screen Space Reflections", an
// "Environment Map" from an equirectangular picture in the archive (blue
// above the horizon, made by ImageMagick) and a "Grid" on the floor alone.
// The camera stands at (0, 0, -6) looking along +z (zoom 3.2, 64 x 36), so
// every pixel's surface is known here: the floor's plane y = -1.1 and the
// box [-0.5, 0.5] x [-1.1, -0.1] x [-0.2, 0.8]. Each effect shows in its own
// channels of the floor: the occlusion and the grid in the green of its
// diffuse light, the box's reflection in the red (the box has no blue), the
// sky in the blue. One play; the facts are checked against CPU models of
// the occlusion, the mirror and the grid at those surfaces.
#include "PlayerTestSupport.h"

#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kWidth = 64, kHeight = 36;
constexpr double kZoom = 3.2, kAspect = double(kWidth) / kHeight, kEyeZ = -6.0, kFar = 100.0;
constexpr double kFloorY = -1.1, kBoxMin[3] = {-0.5, -1.1, -0.2}, kBoxMax[3] = {0.5, -0.1, 0.8};
// The document's occlusion: "Blur Size", "Max Ray Distance", "Z Bias".
constexpr float kRadius = 0.8f, kMaxRayDistance = 2.0f, kZBias = 0.02f;
// The grid's "Line Width" (contrast 1: black lines).
constexpr double kLineWidth = 0.1;

struct Vec {
    double x, y, z;
};

// The eye ray's direction (view space, z = 1) through a point of the frame
// given in pixels.
Vec ChainRay(double px, double py)
{
    return {(2.0 * px / kWidth - 1.0) * kAspect / kZoom, (1.0 - 2.0 * py / kHeight) / kZoom, 1.0};
}

// What the eye sees along a ray: the distance t along it (its view depth,
// as the ray's z is 1) and whether that is the floor (kFar: nothing).
struct Hit {
    double t = kFar;
    bool floor = false;
};

Hit ChainTrace(const Vec& d)
{
    Hit hit;
    if (d.y < 0.0) hit = {kFloorY / d.y, true};
    const double origin[3] = {0.0, 0.0, kEyeZ}, dir[3] = {d.x, d.y, d.z};
    double t0 = 0.0, t1 = 1e30;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dir[a]) < 1e-12) {
            if (origin[a] < kBoxMin[a] || origin[a] > kBoxMax[a]) return hit;
            continue;
        }
        double u = (kBoxMin[a] - origin[a]) / dir[a], v = (kBoxMax[a] - origin[a]) / dir[a];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    if (t0 <= t1 && t0 < hit.t) hit = {t0, false};
    return hit;
}

// The world point the pixel's centre shows.
Vec ChainPoint(int i, int j, Hit* out = nullptr)
{
    const Vec d = ChainRay(i + 0.5, j + 0.5);
    const Hit h = ChainTrace(d);
    if (out) *out = h;
    return {d.x * h.t, d.y * h.t, h.t + kEyeZ};
}

// The occlusion's visibility at a floor pixel, as the deferred pass works
// it out: the half-resolution view depth (texel (i, j) from pixel (2i, 2j)),
// read bilinearly where each of the 36 hemisphere points projects.
double ChainVisibility(int i, int j)
{
    constexpr int hw = kWidth / 2, hh = kHeight / 2;
    static const std::vector<double> half = [] {
        std::vector<double> depths(size_t(hw) * hh);
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < hw; ++x) depths[size_t(y) * hw + x] = ChainTrace(ChainRay(2 * x + 0.5, 2 * y + 0.5)).t;
        return depths;
    }();
    auto texel = [&](int x, int y) {
        return half[size_t(std::clamp(y, 0, hh - 1)) * hw + size_t(std::clamp(x, 0, hw - 1))];
    };
    auto depthAt = [&](double u, double v) {
        const double tx = u * hw - 0.5, ty = v * hh - 0.5;
        const int x = int(std::floor(tx)), y = int(std::floor(ty));
        const double fx = tx - x, fy = ty - y;
        const double top = texel(x, y) + (texel(x + 1, y) - texel(x, y)) * fx;
        const double bottom = texel(x, y + 1) + (texel(x + 1, y + 1) - texel(x, y + 1)) * fx;
        return top + (bottom - top) * fy;
    };
    float samples[Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode::kSamples][4];
    Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode::MakeHemisphereSamples(0, kRadius, samples);
    const double rayLength = Tessarine::Fwd::ScreenSpaceAmbientOcclusionNode::RayLength(kMaxRayDistance);
    // The floor's frame: normal +y; the tangent frame of a normal along y
    // starts at (0, 0, 1) and (1, 0, 0) and turns by the pixel's angle.
    uint32_t m = (uint32_t(j) * kWidth + uint32_t(i)) * 32u;
    m = m ^ (m << 13);
    m = m * (m * m * 15731u + 789221u) + 1376312589u;
    const double theta = double(float(m & 0x7FFFFFFFu) * 2.8917566e-9f);
    const Vec t = {std::sin(theta), 0.0, std::cos(theta)}, b = {std::cos(theta), 0.0, -std::sin(theta)};
    const Vec d = ChainRay(i + 0.5, j + 0.5);
    const double depth = ChainTrace(d).t;
    const Vec origin = {d.x * depth, d.y * depth + kZBias, depth};
    double occluded = 0.0004, weights = 0.0004;
    for (const auto& s : samples) {
        const Vec q = {origin.x + t.x * s[0] + b.x * s[1], origin.y + s[2], origin.z + t.z * s[0] + b.z * s[1]};
        const double u = q.x / q.z * kZoom / kAspect * 0.5 + 0.5, v = 0.5 - q.y / q.z * kZoom * 0.5;
        if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0 || std::fabs(s[2]) < 1e-8) continue;
        const double h = q.y * (depthAt(u, v) / q.z) - origin.y;
        const double r = (s[2] - h) / s[2];
        const double w = std::clamp(1.0 + r * rayLength, 0.0, 1.0);
        occluded += std::clamp(1.0 - r, 0.0, 1.0) * w;
        weights += w;
    }
    return std::clamp(1.0 - std::min(occluded / weights, 1.0), 0.0, 1.0);
}

// The grid's factor at a floor point (lines along whole x and z; the floor
// lies between whole y); -1 within a ramp's reach of its ends.
double ChainGridFactor(const Vec& p)
{
    double m = 1.0;
    for (const double g : {p.x, p.z}) {
        const double f = 2.0 * (g - std::floor(g)) - 1.0;
        const double edge = (1.0 - kLineWidth) - std::fabs(f);
        if (std::fabs(edge) < 0.03 || std::fabs(edge - kLineWidth / 10.0) < 0.03) return -1.0;
        m = std::min(m, std::clamp(10.0 / kLineWidth * edge, 0.0, 1.0));
    }
    return m;
}

class DeferredPostChainGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(DeferredPostChainGpuTest, OcclusionReflectionsEnvironmentAndGridInOneFrame)
{
    const std::string sky = MagickPicture(m_folder, "sky", "-size 64x16 xc:blue -size 64x16 xc:black -append");
    ASSERT_GT(sky.size(), 8u) << "ImageMagick made no picture";
    std::string output;
    const std::string png = PlayFilesToFrame(
            m_folder, "deferred-post-chain",
            {{"Tessarine.script", ReadPlayerData("deferred-post-chain.script")}, {"images/sky.png", sky}}, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(WithoutDriverNotes(output).find("arning"), std::string::npos) << output;
    const PlayedFrame& frame = ReadPlayedFrame(png);
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    // The floor far from the box, off the grid's lines: the green of its
    // light, which nothing else on the floor changes.
    const int farGreen = frame.At(6, 29).g;
    ASSERT_GT(farGreen, 60) << "the floor is not lit";
    ASSERT_NEAR(ChainGridFactor(ChainPoint(6, 29)), 1.0, 1e-9);
    ASSERT_NEAR(ChainVisibility(6, 29), 1.0, 1e-3);

    // The occlusion: the floor at the box's foot (the first floor row below
    // it) keeps the part of its light that the CPU leaves open.
    int foot = 0, dark = 0;
    for (int i = 27; i <= 37; ++i) {
        Hit hit;
        const Vec p = ChainPoint(i, 29, &hit);
        if (!hit.floor || ChainGridFactor(p) != 1.0) continue;
        ++foot;
        const double visibility = ChainVisibility(i, 29);
        dark += visibility < 0.5 ? 1 : 0;
        EXPECT_NEAR(frame.At(i, 29).g, farGreen * visibility, 3.0) << "the foot at column " << i;
    }
    EXPECT_GE(foot, 6);
    EXPECT_GE(dark, 4);

    // The reflections: below the box the floor's red is the box's colour
    // where the mirrored eye ray meets its front face (the march stops
    // within a pixel of it, so the pixel above and below bound it), faded
    // towards the frame's edges and weighed by the floor's Fresnel term.
    int reflected = 0;
    for (int j = 29; j < kHeight; ++j)
        for (int i = 29; i <= 35; ++i) {
            const Vec d = ChainRay(i + 0.5, j + 0.5);
            const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const Vec r = {d.x / length, -d.y / length, d.z / length};
            const double floorT = kFloorY / d.y;
            const Vec start = {d.x * floorT, kFloorY, floorT};
            const double face = kBoxMin[2] - kEyeZ, s = (face - start.z) / r.z;
            const Vec hitPoint = {start.x + r.x * s, start.y + r.y * s, face};
            if (std::fabs(hitPoint.x) > 0.45 || hitPoint.y < kBoxMin[1] || hitPoint.y > kBoxMax[1]) continue;
            const double u = hitPoint.x / face * kZoom / kAspect * 0.5 + 0.5;
            const double v = 0.5 - hitPoint.y / face * kZoom * 0.5;
            const int hi = int(u * kWidth), hj = int(v * kHeight);
            const double fadeEdge = std::max(std::pow(std::min(2.0 * std::fabs(u - 0.5), 1.0), 2.0),
                                             std::pow(std::min(2.0 * std::fabs(v - 0.5), 1.0), 2.0));
            const double weight = (1.0 - std::max(1.0 - r.z, fadeEdge)) * std::pow(1.0 + d.y / length, 4.0);
            int lo = 255, high = 0;
            for (int k = hj - 1; k <= hj + 1; ++k) {
                lo = std::min(lo, frame.At(hi, k).r);
                high = std::max(high, frame.At(hi, k).r);
            }
            const int red = frame.At(i, j).r;
            ++reflected;
            EXPECT_GE(red, int(std::floor(lo * weight)) - 3)
                    << "floor " << i << "," << j << " mirrors " << hi << "," << hj;
            EXPECT_LE(red, int(std::ceil(high * weight)) + 3)
                    << "floor " << i << "," << j << " mirrors " << hi << "," << hj;
        }
    EXPECT_GE(reflected, 30);
    // Beside the box the rays find nothing: no red, the sky's blue.
    for (const int i : {4, 60}) {
        EXPECT_EQ(frame.At(i, 33).r, 0) << "column " << i;
        EXPECT_GT(frame.At(i, 33).b, 60) << "column " << i;
    }

    // The grid: away from the box the floor's green is its light times the
    // grid's factor at the point each pixel shows, the lines (factor 0)
    // black where the camera projects whole x and z (on rows near enough
    // for a pixel to show less than a third of a cell).
    int lines = 0, compared = 0;
    for (int j = 21; j < kHeight; ++j)
        for (int i = 0; i < kWidth; ++i) {
            Hit hit;
            const Vec p = ChainPoint(i, j, &hit);
            if (!hit.floor || std::fabs(p.x) < 2.0) continue;
            const double factor = ChainGridFactor(p);
            if (factor < 0.0) continue;
            ++compared;
            lines += factor < 0.5 ? 1 : 0;
            EXPECT_NEAR(frame.At(i, j).g, farGreen * factor, 3.0) << "floor " << i << "," << j;
        }
    EXPECT_GT(compared, 300);
    EXPECT_GT(lines, 40);
}

} // namespace
