// "Deterministic" particle systems through the real program: the masked
// mesh-emitter document (particles of 0.05 s born again every few frames,
// in random order and with random offsets) played twice gives the same
// frame, pixel for pixel, as ImageMagick compares them; so does the
// document whose trails follow another system's particles.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerParticleDeterminismPeerGpuTest, ADocumentPlayedTwiceGivesTheSameFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string masked = ReadPlayerData("mesh-emitter-field-mask.script");
    masked = ReplaceAll(masked, "@SPAWNMODE@", "1");
    masked = ReplaceAll(masked, "@COUNT@", "64");
    masked = ReplaceAll(masked, "@BOXX@", "0");
    masked = ReplaceAll(masked, "@AMOUNT@", "0.5");
    masked = ReplaceAll(masked, "@MASK@", "");
    masked = ReplaceAll(masked, "name=\"Randomise Order\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                        "name=\"Randomise Order\" propertyType=\"1\" numChannels=\"1\" value=\"1\"");
    masked = ReplaceAll(masked, "name=\"Randomness\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                        "name=\"Randomness\" propertyType=\"1\" numChannels=\"1\" value=\"0.3\"");
    const std::string trails = ReplaceAll(
        ReadPlayerData("trail-emitter-other-system.script"), "@LINK@",
        "<InputLink guid=\"5c9f2d37-6e80-4ba4-8d13-7f809b0c1d23\" nodeInputName=\"Out\" inputName=\"Source Particle Node\"/>");
    const std::string box = ReadFile("/usr/share/assimp/models/OBJ/box.obj");
    for (const auto& [name, document] : {std::pair<std::string, std::string>{"masked", masked}, {"trails", trails}}) {
        SCOPED_TRACE(name);
        std::string pngs[2];
        for (int run = 0; run < 2; ++run) {
            std::string output;
            pngs[run] = PlayFilesToFrame(folder, name + std::to_string(run),
                                         {{"Tessarine.script", document}, {"box.obj", box}}, 12, output,
                                         " +width 64 +height 64");
            ASSERT_FALSE(pngs[run].empty()) << output;
        }
        EXPECT_FALSE(CoveredPixels(pngs[0]).empty()) << "particles show";
        const std::string differing =
            ShellOutput("(compare -metric AE " + ShellQuote(pngs[0]) + " " + ShellQuote(pngs[1]) + " null: 2>&1)");
        EXPECT_EQ(differing.substr(0, 1), "0") << differing;
    }
}

} // namespace
