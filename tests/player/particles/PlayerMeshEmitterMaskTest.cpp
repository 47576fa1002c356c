// "Mesh Emitter" with a field as its "Mask Node", in a played document:
// the emitter places 64 particles of 0.05 s (born again every few frames,
// once the field exists) on the triangles of a loaded box (the
// cube of Debian's assimp test models, half-size 1.5, not drawn), drawn by
// a "Point Renderer" as white pixels over the magenta background, the
// camera 10 units down Z (zoom 3.2). A 2D "Field Root" over the square
// -2.5..2.5 holds a white disc of radius 1 (a field "Primitive Emitter" of
// radius 0.4 of the field). Linked as the mask, the disc keeps every birth
// within it; unlinked, births cover the whole box.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr int kMaskWidth = 128, kMaskHeight = 72; // the player's 16:9 frame of a 128-wide request

TEST(PlayerMeshEmitterMaskPeerGpuTest, AFieldMaskKeepsBirthsInsideItsDisc)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string link =
        "\t\t\t\t\t<InputLink guid=\"6e5d3c28-4f6b-4071-9c82-1d2e3f4a5b67\" nodeInputName=\"Out\" "
        "inputName=\"Mask Node\"/>\n";
    // The farthest a dot may lie from the centre, in pixels: the disc's
    // radius 1 on the box's near face (8.5 units away), with a pixel to spare.
    const float disc = 1.0f * 3.2f / 8.5f * 0.5f * float(kMaskHeight) + 1.5f;
    float farthest[2] = {0, 0};
    size_t dots[2] = {0, 0};
    for (int masked = 0; masked < 2; ++masked) {
        SCOPED_TRACE(masked);
        std::string document = ReadPlayerData("mesh-emitter-field-mask.script");
        document = ReplaceAll(document, "@SPAWNMODE@", "1");
        document = ReplaceAll(document, "@COUNT@", "64");
        document = ReplaceAll(document, "@BOXX@", "0");
        document = ReplaceAll(document, "@AMOUNT@", "0");
        document = ReplaceAll(document, "@MASK@", masked ? link : "");
        std::string output;
        const std::string png = PlayFilesToFrame(
            folder, masked ? "masked" : "whole",
            {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 6, output,
            " +width " + std::to_string(kMaskWidth) + " +height " + std::to_string(kMaskWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        dots[masked] = lit.size();
        for (const auto& [x, y] : lit)
            farthest[masked] = std::max(farthest[masked], std::hypot(float(x) + 0.5f - 0.5f * float(kMaskWidth),
                                                                     float(y) + 0.5f - 0.5f * float(kMaskHeight)));
    }
    EXPECT_GT(dots[0], 8u);
    EXPECT_GT(farthest[0], disc) << "unmasked births reach the box's corners";
    EXPECT_GT(dots[1], 4u) << "births inside the disc";
    EXPECT_LE(farthest[1], disc) << "no birth outside the disc";
}

} // namespace
