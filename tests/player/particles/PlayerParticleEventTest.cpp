// "Particle Event" in played documents: below a "Particle Root" of 64
// particles (deterministic), a 3D grid "Primitive Emitter" emits its 8
// particles once (no respawn) on the corners of a cube of half-size 1.5; a
// "Particle Event" below it, caused by a high "Trigger Value", acts on them
// with a point "Primitive Emitter" below the event as its target. A "Point
// Renderer" draws single-pixel dots over the magenta background, read back
// by ImageMagick: no event leaves the 8 dots; killing without new particles
// leaves none; killing with one new particle each (static, or a static
// none keyframed to one) puts 8 dots of the target emitter where the
// originals were.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kEventWidth = 128; // a 128-wide request (the player makes the frame 16:9)

class PlayerParticleEventPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerParticleEventPeerGpuTest, EventsKillAndReplaceTheTriggeredParticles)
{
    const struct {
        const char* name;
        const char* event;
        const char* newParticles;
        bool keyed; // "Num New Particles" keyframed to one over the static value
        size_t dots;
    } cases[] = {
        {"none", "0", "1", false, 8u},
        {"kill", "4", "0", false, 0u},
        {"kill-and-replace", "4", "1", false, 8u},
        {"change-emitter", "1", "0", false, 8u},
        {"kill-and-keyed-replace", "4", "0", true, 8u},
    };
    const std::string keys = "><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" interp=\"3\"/>"
                             "<Key time=\"1000\" value=\"1\" interp=\"3\"/></Keyframe></PRP>";
    std::vector<std::pair<int, int>> untouched;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("particle-event.script");
        document = ReplaceAll(document, "@EVENT@", c.event);
        if (c.keyed) document = Replace(document, "value=\"@NEW@\"/>", "value=\"@NEW@\"" + keys);
        document = ReplaceAll(document, "@NEW@", c.newParticles);
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", document}}, 8, output,
                                                 " +width " + std::to_string(kEventWidth) + " +height " +
                                                     std::to_string(kEventWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        EXPECT_EQ(lit.size(), c.dots) << output;
        if (untouched.empty()) {
            untouched = lit;
        } else if (c.dots == untouched.size()) {
            EXPECT_EQ(lit, untouched) << "the dots stay where the grid put them";
        }
    }
}

} // namespace
