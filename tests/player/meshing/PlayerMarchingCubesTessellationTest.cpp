// "Marching Cubes Meshing" with "Tessellation Enabled" in a played
// document: the sphere smooth-united with a repeated box of the root's
// document (tests/data/player/meshing/marching-cubes.script), meshed at 48
// cells, drawn as curved point-normal triangles (factor 3) into the
// G-buffer and lit. The tessellated frame covers what the plain one covers,
// to within the silhouette's pixels, is shaded by the patches' normals, and
// its inner pixels are lit orange.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

bool MctCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

std::string MctDocument(const char* tessellated)
{
    std::string document = ReadPlayerData("meshing/marching-cubes.script");
    for (const char* token : {"@GRIDWIDTH@", "@GRIDHD@"}) document = ReplaceAll(document, token, "48");
    document = ReplaceAll(document, "@EXTRACHILD@", "");
    document = ReplaceAll(document, "@EXTRANODE@", "");
    return ReplaceAll(document, R"(value="@METHOD@"/>)",
                      std::string(R"(value="0"/>)")
                              + R"(<PRP name="Tessellation Enabled" propertyType="1" numChannels="1" value=")"
                              + tessellated + R"("/>)"
                              + R"(<PRP name="Max Tessellation Factor" propertyType="1" numChannels="1" value="3"/>)");
}

TEST(PlayerMarchingCubesTessellationGpuTest, TheTessellatedMeshCoversThePlainOneAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    PlayedFrame frames[2];
    for (int tessellated : {0, 1}) {
        SCOPED_TRACE(tessellated);
        std::string output;
        const std::string png = PlayToFrame(folder, "tessellated" + std::to_string(tessellated),
                                            MctDocument(tessellated ? "1" : "0"), 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        frames[tessellated] = ReadPlayedFrame(png);
        ASSERT_GT(frames[tessellated].width, 0);
    }
    const PlayedFrame& plain = frames[0];
    const PlayedFrame& curved = frames[1];
    ASSERT_EQ(plain.width, curved.width);
    ASSERT_EQ(plain.height, curved.height);
    int covered = 0, differing = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            covered += MctCovered(plain.At(x, y)) ? 1 : 0;
            differing += MctCovered(plain.At(x, y)) != MctCovered(curved.At(x, y)) ? 1 : 0;
        }
    ASSERT_GT(covered, 100);
    EXPECT_LE(differing, 8) << "of " << covered;
    // The patches' own normals shade it: the frames are not the same.
    long shading = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const Rgb a = plain.At(x, y), b = curved.At(x, y);
            shading += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_GT(shading, 0);
    // The sphere's centre: lit orange.
    const Rgb c = curved.At(curved.width / 2, curved.height / 2);
    EXPECT_TRUE(MctCovered(c)) << c;
    EXPECT_GT(c.r, 40) << c;
    EXPECT_GT(c.r, c.g) << c;
    EXPECT_GT(c.g, c.b) << c;
}

} // namespace
