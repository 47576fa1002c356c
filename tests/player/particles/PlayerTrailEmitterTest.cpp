// "Trail Emitter" in played documents: below a "Particle Root" of 64
// particles, a point "Primitive Emitter" turned to face +x gives one
// particle that flies sideways at its emission velocity (a "Velocity
// Affector" beside it pushes with an amount of 0); a trail emitter linked
// to that emitter leaves resting particles behind it, drawn with it by a
// "Point Renderer" as single white pixels over the magenta background.
// ImageMagick reads the frame: with the link, a row of dots lies along the
// source's straight path; without it, only the source's dot is drawn.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr int kTrailWidth = 128;

TEST(PlayerTrailEmitterPeerGpuTest, TrailDotsLieAlongTheSourcePath)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string link =
        "\t\t\t\t\t<InputLink guid=\"4b8e1c26-5d7f-4a93-9c02-6e7f8a9b0c13\" nodeInputName=\"Out\" "
        "inputName=\"Source Particle Node\"/>\n";
    size_t counts[2] = {0, 0};
    std::string outputs[2];
    for (int linked = 0; linked < 2; ++linked) {
        SCOPED_TRACE(linked);
        std::string document = ReplaceAll(ReadPlayerData("trail-emitter.script"), "@LINK@", linked ? link : "");
        std::string output;
        const std::string png = PlayFilesToFrame(folder, linked ? "linked" : "alone", {{"Tessarine.script", document}},
                                                 16, output,
                                                 " +width " + std::to_string(kTrailWidth) + " +height " +
                                                     std::to_string(kTrailWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        counts[linked] = lit.size();
        outputs[linked] = output;
        if (!linked || lit.size() < 3) continue;
        // Every dot near the line through the two dots furthest apart.
        std::pair<int, int> a = lit[0], b = lit[0];
        float span = 0.0f;
        for (const auto& p : lit)
            for (const auto& q : lit) {
                const float d = std::hypot(float(p.first - q.first), float(p.second - q.second));
                if (d > span) {
                    span = d;
                    a = p;
                    b = q;
                }
            }
        EXPECT_GT(span, 4.0f) << "spread along the path";
        for (const auto& p : lit) {
            const float cross = float(b.first - a.first) * float(p.second - a.second) -
                                float(b.second - a.second) * float(p.first - a.first);
            EXPECT_LT(std::fabs(cross) / span, 1.5f) << p.first << "," << p.second;
        }
    }
    EXPECT_EQ(counts[0], 1u) << "the source alone\n" << outputs[0];
    EXPECT_GT(counts[1], 4u) << "trail dots behind the source\n" << outputs[1];
}

} // namespace
