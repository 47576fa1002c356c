// "Trail Emitter" whose source emitter belongs to another system, in a
// played document: the first "Particle Root" holds the flying source (a
// point "Primitive Emitter" turned to face +x) and draws nothing; the
// second holds the trail emitter linked to that source and a "Point
// Renderer". Its dots, read by ImageMagick, can only come from the first
// system's particles: with the link a row of them follows the source's
// path, without it the frame stays empty.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace TessTest;

namespace {

TEST(PlayerTrailEmitterOtherSystemPeerGpuTest, TrailsFollowASourceOfAnotherSystem)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string link =
        "\t\t\t\t\t<InputLink guid=\"5c9f2d37-6e80-4ba4-8d13-7f809b0c1d23\" nodeInputName=\"Out\" "
        "inputName=\"Source Particle Node\"/>\n";
    constexpr int kOtherWidth = 128;
    for (int linked = 0; linked < 2; ++linked) {
        SCOPED_TRACE(linked);
        const std::string document =
            ReplaceAll(ReadPlayerData("trail-emitter-other-system.script"), "@LINK@", linked ? link : "");
        std::string output;
        const std::string png = PlayFilesToFrame(folder, linked ? "linked" : "alone", {{"Tessarine.script", document}},
                                                 16, output,
                                                 " +width " + std::to_string(kOtherWidth) + " +height " +
                                                     std::to_string(kOtherWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        if (!linked) {
            EXPECT_TRUE(lit.empty()) << output;
            continue;
        }
        std::set<int> columns, rows;
        for (const auto& [x, y] : lit) {
            columns.insert(x);
            rows.insert(y);
        }
        EXPECT_GT(lit.size(), 4u) << output;
        EXPECT_GT(columns.size(), 4u) << "spread along the sideways path";
        EXPECT_LE(rows.size(), 2u) << "on the source's row";
    }
}

} // namespace
