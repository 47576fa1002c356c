// A document with a "Gameplay Renderer" under its root, played by the
// program: with nothing queued by gameplay code the overlay adds nothing to
// the frame, with "Debug Rendering" on or off, and the document plays on.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerGameplayRendererGpuTest, AnEmptyOverlayLeavesTheFrameAsItIs)
{
    NoDisplay noDisplay;
    TempFolder folder;
    for (const char* debug : {"1", "0"}) {
        SCOPED_TRACE(debug);
        std::string output;
        const std::string document = ReplaceAll(ReadPlayerData("gameplay-renderer.script"), "@DEBUG@", debug);
        const std::string png = PlayToFrame(folder, std::string("overlay-") + debug, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("ASSERT"), std::string::npos) << output;
        for (int x : {2, 32, 60}) ExpectRgbNear(PixelRgb(png, x, 18), {51, 102, 204}, 1, "background");
    }
}

} // namespace
