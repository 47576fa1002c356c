// "Mesh Emitter" on a LightWave object of two surfaces, in a played
// document: two unit squares, one left of the origin on the red surface
// "Left" and one right of it on the blue surface "Right", with a weight map
// "Paint" of weight 1 on the left square's points and none on the right's
// (written here with the engine's LWO chunk writer, as the reader's tests
// write theirs). 64 particles on the
// triangles, drawn by a "Point Renderer" as single pixels over the magenta
// background, the camera 10 units down Z (zoom 3.2). Without a weight map
// both squares emit, each dot in its surface's colour; with "Distribution
// Weightmap Index" 1 only the left square does.
#include "PlayerTestSupport.h"

#include "resource/LwoFixture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kSurfacesWidth = 128;

std::string TwoSurfaceSquares()
{
    const std::vector<uint8_t> bytes = MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"Left", "Right"});
        // One layer with its pivot at the origin.
        w.BeginChunk(Id("LAYR"));
        w.WriteU2(0);
        w.WriteU2(0);
        for (int k = 0; k < 3; ++k) w.WriteF4(0.0f);
        w.WriteS0("pair");
        w.EndChunk();
        Points(w, {-2.0f, -0.5f, 0.0f, -1.0f, -0.5f, 0.0f, -1.0f, 0.5f, 0.0f, -2.0f, 0.5f, 0.0f, //
                   1.0f, -0.5f, 0.0f, 2.0f, -0.5f, 0.0f, 2.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f});
        Polygons(w, "FACE", {{0, 1, 2, 3}, {4, 5, 6, 7}});
        SurfaceTags(w, {{0, 0}, {1, 1}});
        w.BeginChunk(Id("VMAP"));
        w.WriteU4(Id("WGHT"));
        w.WriteU2(1);
        w.WriteS0("Paint");
        for (uint32_t i = 0; i < 4; ++i) {
            w.WriteVX(i);
            w.WriteF4(1.0f);
        }
        w.EndChunk();
        for (const auto& [name, r, b] :
             {std::tuple<const char*, float, float>{"Left", 1.0f, 0.0f}, {"Right", 0.0f, 1.0f}}) {
            w.BeginChunk(Id("SURF"));
            w.WriteS0(name);
            w.WriteS0("");
            SubChunk(w, "COLR", [&](LwoChunkWriter& c) {
                for (float v : {r, 0.0f, b}) c.WriteF4(v);
                c.WriteVX(0);
            });
            SubChunk(w, "SIDE", [](LwoChunkWriter& c) { c.WriteU2(3); });
            w.EndChunk();
        }
    });
    return std::string(bytes.begin(), bytes.end());
}

TEST(PlayerMeshEmitterSurfacesPeerGpuTest, DotsTakeTheirSurfacesColourAndFollowTheWeightMap)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string object = TwoSurfaceSquares();
    for (const char* weightMap : {"0", "1"}) {
        SCOPED_TRACE(weightMap);
        const std::string document =
            ReplaceAll(ReadPlayerData("mesh-emitter-surfaces.script"), "@WEIGHTMAP@", weightMap);
        std::string output;
        const std::string png = PlayFilesToFrame(folder, std::string("weights-") + weightMap,
                                                 {{"Tessarine.script", document}, {"pair.lwo", object}}, 10, output,
                                                 " +width " + std::to_string(kSurfacesWidth) + " +height " +
                                                     std::to_string(kSurfacesWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int left = 0, right = 0;
        for (const auto& [x, y] : CoveredPixels(png)) {
            const Rgb c = PixelRgb(png, x, y);
            if (2 * x < kSurfacesWidth) {
                ++left;
                EXPECT_GT(c.r, 128) << x << "," << y << " on the red surface";
                EXPECT_LT(c.b, 64) << x << "," << y;
            } else {
                ++right;
                EXPECT_GT(c.b, 128) << x << "," << y << " on the blue surface";
                EXPECT_LT(c.r, 64) << x << "," << y;
            }
        }
        EXPECT_GT(left, 8) << output;
        if (weightMap[0] == '0') EXPECT_GT(right, 8) << output;
        else EXPECT_EQ(right, 0) << "the right square weighs nothing";
    }
}

} // namespace
