// A "Subdivision Particle Deformer" in a played document: below the box of
// Debian's assimp test models, subdivided twice, it snaps the points of the
// box's top face onto a 3 x 3 grid of particles that a "Primitive Emitter"
// of a "Particle Root" keeps 0.4 above that face. The root's perspective
// camera looks 10 units down Z (zoom 3.2). Set before subdivision the
// deformer does nothing and the box's top edge projects where the plain box
// stands; after either level the top rises towards the particles' height
// (y = 0.9 at depth 9.6 and more), several rows higher in the frame, which
// ImageMagick reads.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

constexpr int kDeformerWidth = 128, kDeformerHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kDeformerZoom = 3.2f, kDeformerDistance = 10.0f;

float ProjectY(float y, float z)
{
    return (1.0f - y * kDeformerZoom / (kDeformerDistance + z)) * 0.5f * float(kDeformerHeight);
}

class PlayerSubdivisionParticleDeformerPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerSubdivisionParticleDeformerPeerGpuTest, TheBoxTopRisesToTheParticlesAfterTheLevelNamed)
{
    const std::vector<std::pair<std::string, std::string>> box = {
        {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}};
    const struct {
        const char* name;
        const char* order;
        const char* level;
        bool snapped;
    } cases[] = {
        {"before-subdivision", "0", "1", false},
        {"after-level-1", "1", "1", true},
        {"after-level-2", "1", "2", true},
    };
    // The plain box's top front edge (y = 0.5 at z = -0.5) and the lowest a
    // particle's height can project (y = 0.9 at z = 0.4).
    const float plainTop = ProjectY(0.5f, -0.5f), particleTop = ProjectY(0.9f, 0.4f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("subdivision-particle-deformer.script");
        document = ReplaceAll(ReplaceAll(document, "@ORDER@", c.order), "@LEVEL@", c.level);
        std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", document}};
        files.insert(files.end(), box.begin(), box.end());
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, c.name, files, 5, output,
                                                 " +width " + std::to_string(kDeformerWidth) + " +height " +
                                                     std::to_string(kDeformerWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto covered = CoveredPixels(png);
        ASSERT_GT(covered.size(), 100u) << output;
        int top = kDeformerHeight;
        for (const auto& [x, y] : covered) top = std::min(top, y);
        if (c.snapped) {
            EXPECT_LT(float(top), plainTop - 2.5f) << "the top rises above the plain box";
            EXPECT_GE(float(top), particleTop - 1.5f) << "but no higher than the particles";
        } else {
            EXPECT_NEAR(float(top), plainTop, 1.5f) << "the plain box";
        }
    }
}

} // namespace
