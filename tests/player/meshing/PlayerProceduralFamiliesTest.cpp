// Procedural trees and GPU-counted meshes reaching other families, played
// by the program from one document (meshing/procedural-families.script),
// one layer after the other, each seen from (0, 0, -4) down z at zoom 3.2:
//   - frame 3: a "Procedural Shading Node" subtracts the negated distance of
//     a meshed sphere (radius 0.5) from a black plane at z = -0.6 in front
//     of it, so each pixel shows the sphere's distance at its point;
//   - frame 9: a "Plain Deformer" below "Procedural Meshing" moves the
//     meshed sphere 0.5 along x;
//   - frames 15 and 21: a "Displacement Map" whose image is a "Fractal Noise
//     Shading Node" (3 octaves; scale 0.25, threshold 0, amount 8, then
//     scale 1, threshold 0.05, amount 4) pushes a plane at z = 0 along z by
//     the amount times the fractal value above the threshold; a "Null
//     Shading Node" colours it by its z. Without a mapping node the
//     deformer maps each vertex's texture coordinate (the plane's u and v
//     run across its 12 units), so the pattern follows the surface, not
//     the vertex grid;
//   - frame 27: the scale-0.25 noise through a planar "Mapping" node of the
//     vertex position, which the deformer's kernel takes as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

using namespace TessTest;

namespace {

constexpr float kPfZoom = 3.2f, kPfDistance = 4.0f, kPfRadius = 0.5f;
constexpr int kPfShadingFrame = 3, kPfMovedFrame = 9, kPfFractalFrame = 15, kPfLargeFractalFrame = 21,
              kPfMappedFractalFrame = 27;

// The direction (dx, dy, 1) of the ray through the pixel's centre.
void PfRay(int px, int py, int width, int height, float& dx, float& dy)
{
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    dx = nx * float(width) / float(height) / kPfZoom;
    dy = ny / kPfZoom;
}

// Whether the pixel's ray meets the sphere of radius 0.5 centred at (cx, 0, 0).
bool PfHitsSphere(int px, int py, int width, int height, float cx)
{
    float dx, dy;
    PfRay(px, py, width, height, dx, dy);
    // |(-cx, 0, -4) + t (dx, dy, 1)|^2 = r^2.
    const float a = dx * dx + dy * dy + 1.0f, b = 2.0f * (-cx * dx - kPfDistance);
    const float c = cx * cx + kPfDistance * kPfDistance - kPfRadius * kPfRadius;
    return b * b - 4.0f * a * c >= 0.0f;
}

// Pixels away from the silhouette's edge whose coverage differs from the
// sphere's at (cx, 0, 0).
int PfSilhouetteMisses(const PlayedFrame& frame, float cx)
{
    int misses = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = PfHitsSphere(x, y, frame.width, frame.height, cx);
            if (!RgbNear(frame.At(x, y), Rgb{255, 0, 255}, 24) == expected) continue;
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox)
                    edge = edge || PfHitsSphere(x + ox, y + oy, frame.width, frame.height, cx) != expected;
            if (!edge) ++misses;
        }
    return misses;
}

// The integer lattice's value noise and the fractal sum a deformer maps.
int32_t PfHash(int32_t n)
{
    uint32_t u = uint32_t(n);
    u = (u << 13) ^ u;
    return int32_t((u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7fffffffu);
}

float PfLattice(int x, int y, int z) { return 1.0f - float(PfHash(x + 57 * y + 113 * z)) / 1073741824.0f; }

float PfNoise(float px, float py, float pz)
{
    const int ix = int(std::floor(px)), iy = int(std::floor(py)), iz = int(std::floor(pz));
    auto fade = [](float f) { return f * f * (3.0f - 2.0f * f); };
    const float ux = fade(px - std::floor(px)), uy = fade(py - std::floor(py)), uz = fade(pz - std::floor(pz));
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto row = [&](int j, int k) { return lerp(PfLattice(ix, iy + j, iz + k), PfLattice(ix + 1, iy + j, iz + k), ux); };
    return lerp(lerp(row(0, 0), row(1, 0), uy), lerp(row(0, 1), row(1, 1), uy), uz);
}

// The fractal value at a point of the plane (x, y, 0): without a mapping
// node its texture coordinate (u, v) = (x, y) / 12 + 0.5 is mapped to
// (u, v, 0.5); the planar mapping of the position maps (x, y) * 0.5 + 0.5
// instead. The pattern starts 0.5 further along z.
float PfFractal(float x, float y, int octaves, float scale, bool planar = false)
{
    const float k = planar ? 0.5f : 1.0f / 12.0f;
    const float mx = (x * k + 0.5f) * scale, my = (y * k + 0.5f) * scale, mz = (0.5f + 0.5f) * scale;
    float sum = 0.0f, amplitude = 0.5f, frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * PfNoise(mx * frequency, my * frequency, mz * frequency);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return std::fabs(0.5f * sum);
}

// Each fact reads its own frame of one run of the document.
void PfExpectDistanceShading(const PlayedFrame& frame)
{
    int compared = 0, wrong = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            float dx, dy;
            PfRay(x, y, frame.width, frame.height, dx, dy);
            const float t = kPfDistance - 0.6f, px = t * dx, py = t * dy;
            const float distance = std::sqrt(px * px + py * py + 0.36f) - kPfRadius;
            if (distance > 0.97f) continue;
            ++compared;
            // Eight bits a channel: within rounding of the distance.
            const Rgb c = frame.At(x, y);
            if (std::fabs(float(c.r) - distance * 255.0f) > 1.5f || c.g != c.r || c.b != c.r) {
                if (++wrong <= 5) ADD_FAILURE() << "(" << x << ", " << y << "): " << c << " for " << distance;
            }
        }
    EXPECT_GT(compared, frame.width * frame.height / 2);
    EXPECT_EQ(wrong, 0);
}

void PfExpectMovedSphere(const PlayedFrame& frame)
{
    EXPECT_EQ(PfSilhouetteMisses(frame, 0.5f), 0);
    EXPECT_GT(PfSilhouetteMisses(frame, 0.0f), 20) << "the sphere stayed where it was built";
}

// The tolerance (8-bit levels) covers the mesh: the plane's edges are
// straight between vertices 0.125 apart, and the planar mapping of the
// position varies six times faster across them than the texture coordinate.
struct PfFractalRow {
    float scale, threshold, amount;
    bool planar;
    float tolerance;
};

void PfExpectFractalDisplacement(const PlayedFrame& frame, const PfFractalRow& row)
{
    int wrong = 0;
    float largest = 0.0f, smallest = 1.0f;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            float dx, dy;
            PfRay(x, y, frame.width, frame.height, dx, dy);
            // The ray meets the pushed plane where its z equals the push.
            float height = 0.0f;
            for (int i = 0; i < 12; ++i) {
                const float t = kPfDistance + height;
                height = row.amount * std::max(PfFractal(t * dx, t * dy, 3, row.scale, row.planar) - row.threshold, 0.0f) /
                         (1.0f - row.threshold);
            }
            largest = std::max(largest, height);
            smallest = std::min(smallest, height);
            const Rgb c = frame.At(x, y);
            if (std::fabs(float(c.r) - std::min(height, 1.0f) * 255.0f) > row.tolerance) {
                if (++wrong <= 5) ADD_FAILURE() << "(" << x << ", " << y << "): " << c << " for " << height;
            }
        }
    EXPECT_GT(largest - smallest, 0.1f) << "the noise pushes the plane unevenly";
    EXPECT_EQ(wrong, 0);
}

TEST(PlayerProceduralFamiliesGpuTest, DistanceShadingAMovedMeshAndFractalDisplacementMatchTheCpu)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(
            folder, "families", {{"Tessarine.script", ReadPlayerData("meshing/procedural-families.script")}},
            kPfMappedFractalFrame, output,
            " +automatedtestingalso " + std::to_string(kPfShadingFrame) + " +automatedtestingalso "
                    + std::to_string(kPfMovedFrame) + " +automatedtestingalso " + std::to_string(kPfFractalFrame)
                    + " +automatedtestingalso " + std::to_string(kPfLargeFractalFrame));
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string played = folder.Disk("out-families/families-");
    const struct {
        const char* what;
        std::string png;
        std::function<void(const PlayedFrame&)> check;
    } facts[] = {
        {"each pixel of the plane shows the sphere's distance", played + std::to_string(kPfShadingFrame) + ".png",
         PfExpectDistanceShading},
        {"a plain deformer moves the meshed sphere", played + std::to_string(kPfMovedFrame) + ".png",
         PfExpectMovedSphere},
        {"fractal noise at scale 0.25 displaces the plane as the CPU sum says",
         played + std::to_string(kPfFractalFrame) + ".png",
         [](const PlayedFrame& f) { PfExpectFractalDisplacement(f, {0.25f, 0.0f, 8.0f, false, 3.0f}); }},
        {"fractal noise at scale 1 displaces the plane as the CPU sum says",
         played + std::to_string(kPfLargeFractalFrame) + ".png",
         [](const PlayedFrame& f) { PfExpectFractalDisplacement(f, {1.0f, 0.05f, 4.0f, false, 3.0f}); }},
        {"a planar mapping node places the noise by the vertex positions", png,
         [](const PlayedFrame& f) { PfExpectFractalDisplacement(f, {0.25f, 0.0f, 8.0f, true, 12.0f}); }},
    };
    for (const auto& fact : facts) {
        SCOPED_TRACE(fact.what);
        const PlayedFrame frame = ReadPlayedFrame(fact.png);
        ASSERT_GT(frame.width, 0);
        fact.check(frame);
    }
}

} // namespace
