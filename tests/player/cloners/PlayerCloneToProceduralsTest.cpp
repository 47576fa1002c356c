// "Clone To Procedurals" played by the program
// (cloners/clone-to-procedurals.script): a lit cube (half-extent 1) cloned
// into the cells of a 16 x 16 x 16 grid over the cube -1..1 whose lowest
// corners lie within 0.1 of the surface of a procedural sphere (radius 0.5)
// below the cloner, each clone scaled by the cell's coverage times 0.8 / 16;
// seen from (0, 0, -2.2) down z at zoom 3.2 over magenta.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kCpZoom = 3.2f, kCpDistance = 2.2f;
constexpr int kCpCells = 16;

struct CpBox {
    float centre[3];
    float half;
};

float CpSaturate(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// The clones a CPU band test of the sphere's distance places: each cell's
// lowest corner p, the band's coverage there, the clone's half-extent.
std::vector<CpBox> CpClones(float radius, float outer, float inner)
{
    std::vector<CpBox> boxes;
    for (int k = 0; k < kCpCells; ++k)
        for (int j = 0; j < kCpCells; ++j)
            for (int i = 0; i < kCpCells; ++i) {
                const float p[3] = {float(i) / kCpCells * 2.0f - 1.0f, float(j) / kCpCells * 2.0f - 1.0f,
                                    float(k) / kCpCells * 2.0f - 1.0f};
                const float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - radius;
                const float coverage = CpSaturate((outer - d) * 100.0f) * CpSaturate((d - inner) * 100.0f);
                if (coverage > 0.0f) boxes.push_back({{p[0], p[1], p[2]}, coverage * 0.8f / kCpCells});
            }
    return boxes;
}

// Whether the ray from the camera through the frame point (u, v) in pixels
// meets one of the boxes.
bool CpHits(const std::vector<CpBox>& boxes, float u, float v, int width, int height)
{
    const float nx = u / float(width) * 2.0f - 1.0f, ny = 1.0f - v / float(height) * 2.0f;
    const float dir[3] = {nx * float(width) / float(height) / kCpZoom, ny / kCpZoom, 1.0f};
    const float origin[3] = {0.0f, 0.0f, -kCpDistance};
    for (const CpBox& b : boxes) {
        float near = -1e30f, far = 1e30f;
        for (int a = 0; a < 3; ++a) {
            const float t0 = (b.centre[a] - b.half - origin[a]) / dir[a];
            const float t1 = (b.centre[a] + b.half - origin[a]) / dir[a];
            near = std::max(near, std::min(t0, t1));
            far = std::min(far, std::max(t0, t1));
        }
        if (near <= far && far > 0.0f) return true;
    }
    return false;
}

// Pixels whose coverage differs from the boxes' where the pixel's centre
// and its four corners agree on it.
int CpMisses(const PlayedFrame& frame, const std::vector<CpBox>& boxes)
{
    int misses = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = CpHits(boxes, x + 0.5f, y + 0.5f, frame.width, frame.height);
            bool edge = false;
            for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
                edge = edge || CpHits(boxes, x + u, y + v, frame.width, frame.height) != expected;
            if (edge) continue;
            if (!RgbNear(frame.At(x, y), Rgb{255, 0, 255}, 24) != expected) ++misses;
        }
    return misses;
}

TEST(PlayerCloneToProceduralsGpuTest, ClonesFillTheCellsOfTheSpheresBand)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayToFrame(folder, "shell", ReadPlayerData("cloners/clone-to-procedurals.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("procedural meshing is not available"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const std::vector<CpBox> band = CpClones(0.5f, 0.1f, -0.1f);
    ASSERT_GT(band.size(), 50u);
    int covered = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) covered += RgbNear(frame.At(x, y), Rgb{255, 0, 255}, 24) ? 0 : 1;
    EXPECT_GT(covered, 50) << "clones are drawn";
    EXPECT_EQ(CpMisses(frame, band), 0);
    // Another band (a sphere a cell larger) places other clones.
    EXPECT_GT(CpMisses(frame, CpClones(0.625f, 0.1f, -0.1f)), 10);
}

} // namespace
