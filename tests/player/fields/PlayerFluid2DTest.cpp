// "Fluid 2D" in a played document: the dye plane turned to face the camera
// over a magenta background. The player has no pressure-floor grid, so the
// fluid stays empty: the plane's colour is the dye (0, alpha 0) times the
// node's colour and the background shows through everywhere, whatever the
// speeds; out-of-range speeds play without a crash or an error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace TessTest;

namespace {

class PlayerFluid2DGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* scale, const char* speed)
    {
        std::string document = ReplaceAll(ReadPlayerData("fields/fluid-2d.script"), "@SCALE@", scale);
        document = ReplaceAll(document, "@SPEED@", speed);
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFluid2DGpuTest, AnEmptyFluidLeavesTheBackgroundAtAnySpeed)
{
    struct Case {
        const char* name;
        const char* speed;
    };
    for (const Case& c : {Case{"normal", "1"}, Case{"huge", "1e30"}}) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(std::string("fluid-") + c.name, "0.5", c.speed);
        if (png.empty()) continue;
        for (const auto& [x, y] : {std::pair{32, 32}, std::pair{20, 40}, std::pair{2, 2}})
            ExpectRgbNear(PixelRgb(png, x, y), Rgb{255, 0, 255}, 2, "background");
    }
}

} // namespace
