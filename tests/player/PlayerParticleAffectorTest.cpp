// A velocity affector in a played document: a "Particle Root" of one
// particle, emitted by a point "Primitive Emitter" at the origin and never
// dying, with a "Velocity Affector" beside the emitter; a "Parent To
// Vertex" node follows particle 0 with a small orange box (the camera 10
// units back, zoom 3.2). Repelled by an affector on its left, or attracted
// by one on its right, the particle (and the box) moves right; attracted
// by one on its left it moves left; with no amount it stays at the centre.
// The box's covered pixels are read back by ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kWidth = 128, kHeight = 72; // the player's 16:9 frame of a 128-wide request

class PlayerParticleAffectorPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& affectorX, const std::string& amount,
                     const std::string& mode, int frame)
    {
        std::string document = ReadPlayerData("particle-velocity-affector.script");
        document = ReplaceAll(document, "@AFFECTORX@", affectorX);
        document = ReplaceAll(document, "@AMOUNT@", amount);
        document = ReplaceAll(document, "@MODE@", mode);
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", {{"Tessarine.script", document}});
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " TESS_PLAYER_PROGRAM " +nosetup 1 +document " +
                               ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " " +
                               ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kWidth) + " +height " +
                               std::to_string(kWidth) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleAffectorPeerGpuTest, TheAffectorMovesTheParticleTheBoxFollows)
{
    struct Case {
        const char* name;
        const char* affectorX;
        const char* amount;
        const char* mode; // 1 repel, 2 attract
        int side;         // -1 left of the centre, 0 at it, 1 right of it
    };
    const Case cases[] = {
        {"still", "-1", "0", "1", 0},
        {"repelled", "-1", "2", "1", 1},
        {"attracted-left", "-1", "2", "2", -1},
        {"attracted-right", "1", "2", "2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.affectorX, c.amount, c.mode, 12);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0;
        int count = 0;
        for (const auto& [px, py] : CoveredPixels(png)) {
            x += float(px) + 0.5f;
            ++count;
        }
        ASSERT_GT(count, 4) << m_output;
        ASSERT_LT(count, 300) << "only the box is drawn";
        const float offset = x / float(count) - 0.5f * float(kWidth);
        if (c.side == 0) EXPECT_NEAR(offset, 0.0f, 1.5f);
        else EXPECT_GT(offset * float(c.side), 4.0f) << "offset " << offset;
    }
}

} // namespace
