// "Mesh Emitter" on a LightWave object of two surfaces, in a played
// document: two unit squares, one left of the origin on the red surface
// "Left" and one right of it on the blue surface "Right", with a weight map
// "Paint" of weight 1 on the left square's points and none on the right's
// (written here with the engine's LWO chunk writer). 64 particles on the
// triangles, drawn by a "Point Renderer" as single pixels over the magenta
// background, the camera 10 units down Z (zoom 3.2). Without a weight map
// both squares emit, each dot in its surface's colour; with "Distribution
// Weightmap Index" 1 only the left square does.
#include "PlayerTestSupport.h"

#include "resource/lightwave/LwoBuilder.h"
#include "resource/lightwave/LwoObject.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace TessTest;
using Tessarine::TessarineResource::LwoChunkWriter;
using Tessarine::TessarineResource::MakeLwoId;

namespace {

constexpr int kSurfacesWidth = 128;

uint32_t SurfacesId(const char (&text)[5]) { return MakeLwoId(text[0], text[1], text[2], text[3]); }

std::string TwoSurfaceSquares()
{
    LwoChunkWriter w;
    w.BeginChunk(SurfacesId("FORM"));
    w.WriteU4(SurfacesId("LWO2"));
    w.BeginChunk(SurfacesId("TAGS"));
    w.WriteS0("Left");
    w.WriteS0("Right");
    w.EndChunk();
    w.BeginChunk(SurfacesId("LAYR"));
    w.WriteU2(0);
    w.WriteU2(0);
    for (int k = 0; k < 3; ++k) w.WriteF4(0.0f);
    w.WriteS0("pair");
    w.EndChunk();
    w.BeginChunk(SurfacesId("PNTS"));
    for (float v : {-2.0f, -0.5f, 0.0f, -1.0f, -0.5f, 0.0f, -1.0f, 0.5f, 0.0f, -2.0f, 0.5f, 0.0f, //
                    1.0f, -0.5f, 0.0f, 2.0f, -0.5f, 0.0f, 2.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f})
        w.WriteF4(v);
    w.EndChunk();
    w.BeginChunk(SurfacesId("POLS"));
    w.WriteU4(SurfacesId("FACE"));
    for (uint32_t first : {0u, 4u}) {
        w.WriteU2(4);
        for (uint32_t i = 0; i < 4; ++i) w.WriteVX(first + i);
    }
    w.EndChunk();
    w.BeginChunk(SurfacesId("PTAG"));
    w.WriteU4(SurfacesId("SURF"));
    for (uint32_t polygon : {0u, 1u}) {
        w.WriteVX(polygon);
        w.WriteU2(polygon);
    }
    w.EndChunk();
    w.BeginChunk(SurfacesId("VMAP"));
    w.WriteU4(SurfacesId("WGHT"));
    w.WriteU2(1);
    w.WriteS0("Paint");
    for (uint32_t i = 0; i < 4; ++i) {
        w.WriteVX(i);
        w.WriteF4(1.0f);
    }
    w.EndChunk();
    for (const auto& [name, r, b] : {std::tuple<const char*, float, float>{"Left", 1.0f, 0.0f}, {"Right", 0.0f, 1.0f}}) {
        w.BeginChunk(SurfacesId("SURF"));
        w.WriteS0(name);
        w.WriteS0("");
        w.WriteU4(SurfacesId("COLR"));
        w.WriteU2(14);
        for (float c : {r, 0.0f, b}) w.WriteF4(c);
        w.WriteVX(0);
        w.WriteU4(SurfacesId("SIDE"));
        w.WriteU2(2);
        w.WriteU2(3);
        w.EndChunk();
    }
    w.EndChunk();
    const std::vector<uint8_t>& bytes = w.GetData();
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
                                                 {{"Tessarine.script", document}, {"pair.lwo", object}}, 6, output,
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
