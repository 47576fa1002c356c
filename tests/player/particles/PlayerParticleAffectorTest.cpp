// A velocity affector in a played document: a "Particle Root" of one
// particle, emitted by a point "Primitive Emitter" at the origin and never
// dying, with a "Velocity Affector" beside the emitter; a "Parent To
// Vertex" node follows particle 0 with a small orange box (the camera 10
// units back, zoom 3.2). Repelled by an affector on its left, or attracted
// by one on its right, the particle (and the box) moves right; attracted
// by one on its left it moves left; with no amount it stays at the centre.
// An amount keyframed to full strength over a static value of none pushes
// as the static full amount does.
// The box's covered pixels are read back by ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace TessTest;

namespace {

constexpr int kWidth = 128; // a 128-wide request (the player makes the frame 16:9)

class PlayerParticleAffectorPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& affectorX, const std::string& amount,
                     const std::string& amountKeys, const std::string& mode, int frame)
    {
        std::string document = ReadPlayerData("particle-velocity-affector.script");
        document = ReplaceAll(document, "@AFFECTORX@", affectorX);
        document = ReplaceAll(document, "@AMOUNT@", amount);
        document = ReplaceAll(document, "@AMOUNTKEYS@", amountKeys);
        document = ReplaceAll(document, "@MODE@", mode);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, m_output,
                                " +width " + std::to_string(kWidth) + " +height " + std::to_string(kWidth));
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
        const char* amountKeys; // the keyframes of "Velocity Amount", if any
        const char* mode;       // 1 repel, 2 attract
        int side;         // -1 left of the centre, 0 at it, 1 right of it
    };
    const char* const fullKeys = "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"2\" interp=\"3\"/>"
                                 "<Key time=\"1000\" value=\"2\" interp=\"3\"/></Keyframe>";
    const Case cases[] = {
        {"still", "-1", "0", "", "1", 0},
        {"repelled", "-1", "2", "", "1", 1},
        {"attracted-left", "-1", "2", "", "2", -1},
        {"attracted-right", "1", "2", "", "2", 1},
        {"keyed", "-1", "0", fullKeys, "1", 1},
    };
    std::map<std::string, float> offsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.affectorX, c.amount, c.amountKeys, c.mode, 12);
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
        offsets[c.name] = offset;
    }
    // At full strength all three push alike, only the sense differs.
    EXPECT_NEAR(offsets["repelled"], -offsets["attracted-left"], 1.0f);
    EXPECT_NEAR(offsets["repelled"], offsets["attracted-right"], 1.0f);
    EXPECT_NEAR(offsets["keyed"], offsets["repelled"], 1.0f);
}

} // namespace
