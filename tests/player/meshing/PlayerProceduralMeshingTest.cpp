// "Procedural Meshing" in played documents: a sphere of radius 0.5 meshed
// in blocks on the GPU (64 voxels an axis) and drawn through the uber
// shader in the deferred renderer, lit orange over a magenta background;
// the camera looks 4 units down z (zoom 3.2). The drawn silhouette matches
// the sphere's to within its edge pixels and the frame its golden image.
// A grid width of 100000 is used
// as 64 blocks: the player still draws the sphere and exits cleanly.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr float kPmZoom = 3.2f, kPmDistance = 4.0f, kPmRadius = 0.5f;

// Whether the ray through the pixel centre meets the sphere.
bool PmRayHits(int px, int py, int width, int height)
{
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    const float dx = nx * float(width) / float(height) / kPmZoom, dy = ny / kPmZoom;
    // The ray (0, 0, -4) + t (dx, dy, 1) against the sphere at the origin.
    const float a = dx * dx + dy * dy + 1.0f, b = -2.0f * kPmDistance, c = kPmDistance * kPmDistance - kPmRadius * kPmRadius;
    return b * b - 4.0f * a * c >= 0.0f;
}

bool PmCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

TEST(PlayerProceduralMeshingGpuTest, TheMeshMatchesTheSphereAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    for (const char* width : {"64", "100000"}) {
        SCOPED_TRACE(width);
        std::string output;
        const std::string document =
                ReplaceAll(ReadPlayerData("meshing/procedural-meshing.script"), "@GRIDWIDTH@", width);
        const std::string png = PlayToFrame(folder, std::string("mesh") + width, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        int inner = 0, cast = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const bool expected = PmRayHits(x, y, frame.width, frame.height);
                cast += expected ? 1 : 0;
                if (PmCovered(frame.At(x, y)) == expected) continue;
                bool edge = false;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                        edge = edge || PmRayHits(x + ox, y + oy, frame.width, frame.height) != expected;
                if (!edge) ++inner;
            }
        EXPECT_GT(cast, 100);
        EXPECT_EQ(inner, 0);
        const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
        EXPECT_GT(centre.r, 40) << centre;
        EXPECT_GT(centre.r, centre.g) << centre;
        EXPECT_GT(centre.g, centre.b) << centre;
        if (std::string(width) == "64") {
            EXPECT_TRUE(PngMatchesGolden("golden/player-procedural-meshing", png, {.tolerance = 6, .allowedPixels = 12}));
        }
    }
}

} // namespace
