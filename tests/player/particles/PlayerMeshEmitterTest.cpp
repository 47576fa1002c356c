// "Mesh Emitter" in played documents: below a "Particle Root" of 64
// particles (deterministic, so that one step's births fill particles 0
// upwards), a mesh emitter linked to a loaded box (the cube of Debian's
// assimp test models, scaled to half-size 1.5, not drawn: "Visible" 0)
// places particles on it; a "Velocity Affector" beside it can push them,
// and a "Point Renderer" draws each as one white pixel over the magenta
// background. The root's camera looks 10 units down
// Z (zoom 3.2). ImageMagick reads the frame: on the vertices the dots lie
// where the box's corners project, on the triangles inside the box's
// projected outline.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kMeshDotsWidth = 128, kMeshDotsHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kMeshDotsZoom = 3.2f, kMeshDotsDistance = 10.0f, kMeshBoxHalf = 1.5f;

void MeshDotsProject(float x, float y, float z, float& px, float& py)
{
    const float aspect = float(kMeshDotsWidth) / float(kMeshDotsHeight);
    const float depth = kMeshDotsDistance + z;
    px = (x * kMeshDotsZoom / (depth * aspect) + 1.0f) * 0.5f * float(kMeshDotsWidth);
    py = (1.0f - y * kMeshDotsZoom / depth) * 0.5f * float(kMeshDotsHeight);
}

// The largest distance from a box corner (box centred at boxX, moved by
// dx), projected, to the nearest lit pixel centre.
float MeshDotsWorstMiss(const std::vector<std::pair<int, int>>& lit, float boxX)
{
    float worst = 0.0f;
    for (float z : {-kMeshBoxHalf, kMeshBoxHalf})
        for (float y : {-kMeshBoxHalf, kMeshBoxHalf})
            for (float x : {-kMeshBoxHalf, kMeshBoxHalf}) {
                float px = 0, py = 0;
                MeshDotsProject(boxX + x, y, z, px, py);
                float best = 1e9f;
                for (const auto& [lx, ly] : lit)
                    best = std::min(best, std::hypot(float(lx) + 0.5f - px, float(ly) + 0.5f - py));
                worst = std::max(worst, best);
            }
    return worst;
}

class PlayerMeshEmitterPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* spawnMode, const char* count, const char* boxX,
                     const char* amount, int frame)
    {
        std::string document = ReadPlayerData("mesh-emitter-box.script");
        document = ReplaceAll(document, "@SPAWNMODE@", spawnMode);
        document = ReplaceAll(document, "@COUNT@", count);
        document = ReplaceAll(document, "@BOXX@", boxX);
        document = ReplaceAll(document, "@AMOUNT@", amount);
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script", document},
                                 {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}},
                                frame, m_output,
                                " +width " + std::to_string(kMeshDotsWidth) + " +height " +
                                    std::to_string(kMeshDotsWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMeshEmitterPeerGpuTest, VertexBirthsLieOnTheBoxCornersWhereverTheBoxStands)
{
    for (const char* boxX : {"0", "1"}) {
        SCOPED_TRACE(boxX);
        const std::string png = Play(std::string("vertices-") + boxX, "0", "8", boxX, "0", 8);
        ASSERT_FALSE(png.empty()) << m_output;
        const auto lit = CoveredPixels(png);
        EXPECT_EQ(lit.size(), 8u) << "one dot a corner\n" << m_output;
        EXPECT_LT(MeshDotsWorstMiss(lit, std::stof(boxX)), 1.0f);
    }
}

TEST_F(PlayerMeshEmitterPeerGpuTest, TriangleBirthsCoverTheBoxAndTheAffectorMovesThem)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    // The outline: the near face's corners project furthest out.
    MeshDotsProject(-kMeshBoxHalf, kMeshBoxHalf, -kMeshBoxHalf, left, top);
    MeshDotsProject(kMeshBoxHalf, -kMeshBoxHalf, -kMeshBoxHalf, right, bottom);
    double columns[2] = {0, 0};
    for (int pushed = 0; pushed < 2; ++pushed) {
        SCOPED_TRACE(pushed);
        const std::string png = Play(std::string("polygons-") + char('0' + pushed), "1", "64", "0",
                                     pushed ? "3" : "0", 12);
        ASSERT_FALSE(png.empty()) << m_output;
        const auto lit = CoveredPixels(png);
        ASSERT_GT(lit.size(), 30u) << m_output;
        for (const auto& [x, y] : lit) {
            columns[pushed] += x;
            if (pushed) continue;
            EXPECT_GE(float(x) + 1.0f, left);
            EXPECT_LE(float(x), right + 1.0f);
            EXPECT_GE(float(y) + 1.0f, top);
            EXPECT_LE(float(y), bottom + 1.0f);
        }
        columns[pushed] /= double(lit.size());
    }
    EXPECT_NEAR(columns[0], kMeshDotsWidth / 2.0, 4.0) << "spread over the whole box";
    EXPECT_GT(std::fabs(columns[1] - columns[0]), 2.0) << "the pushed particles moved";
}

} // namespace
