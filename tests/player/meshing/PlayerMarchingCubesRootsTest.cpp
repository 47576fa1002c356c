// "Marching Cubes Meshing" roots in played documents beside the plain case
// of PlayerMarchingCubesTest: a sphere of radius 0.6 shattered by a
// "Voronoi Node" around eight particles on a 2 x 2 x 2 grid (each cell
// meshed on its own, so the pieces part along the walls at x = 0 and y = 0
// while the outline stays the sphere's); two roots in one document, each
// drawing its own children with their own values; and a "Triangle Octree"
// whose "Object Nodes" hold a root: the root's triangles reach the octree,
// whose debug view traces the sphere and shows its normals.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr float kRootsZoom = 3.2f, kRootsDistance = 4.0f;

bool RootsCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

int RootsCoveredCount(const PlayedFrame& frame, int yFrom, int yTo)
{
    int count = 0;
    for (int y = yFrom; y < yTo; ++y)
        for (int x = 0; x < frame.width; ++x) count += RootsCovered(frame.At(x, y)) ? 1 : 0;
    return count;
}

// Rows across the sphere where the centre column is much darker than the
// pixels two to each side: the gap between the two halves.
int RootsSeamRows(const PlayedFrame& frame)
{
    const int cx = frame.width / 2, cy = frame.height / 2;
    int rows = 0;
    for (int y = cy - 5; y <= cy + 5; ++y) {
        const int dip = std::min(frame.At(cx - 1, y).r, frame.At(cx, y).r);
        const int sides = (frame.At(cx - 2, y).r + frame.At(cx + 2, y).r) / 2;
        rows += dip * 2 < sides ? 1 : 0;
    }
    return rows;
}

TEST(PlayerMarchingCubesRootsGpuTest, AShatteredSpherePartsAlongItsVoronoiWalls)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("meshing/marching-cubes-shatter.script");
    document = ReplaceAll(document, "@GRID@", "24");
    // 64 particle slots (the smallest system), eight of them emitted.
    document = Replace(document, R"(name="Num Particles" propertyType="1" numChannels="1" value="@COUNT@")",
                       R"(name="Num Particles" propertyType="1" numChannels="1" value="8")");
    document = ReplaceAll(document, "@COUNT@", "8");
    const std::string whole =
            Replace(document, R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000007" subNodeId=""/>)", "");

    std::string output;
    const std::string shatteredPng = PlayToFrame(folder, "shattered", document, 1, output);
    ASSERT_FALSE(shatteredPng.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string wholePng = PlayToFrame(folder, "whole", whole, 1, output);
    ASSERT_FALSE(wholePng.empty()) << output;
    const PlayedFrame shattered = ReadPlayedFrame(shatteredPng), sphere = ReadPlayedFrame(wholePng);
    ASSERT_GT(shattered.width, 0);
    ASSERT_EQ(shattered.width, sphere.width);

    // The pieces fill the sphere's outline (the gaps notch its edge).
    const int pieces = RootsCoveredCount(shattered, 0, shattered.height);
    const int outline = RootsCoveredCount(sphere, 0, sphere.height);
    ASSERT_GT(outline, 100);
    EXPECT_NEAR(double(pieces) / double(outline), 1.0, 0.1) << pieces << " against " << outline;
    // The wall at x = 0 shows as a dark gap through the middle, which the
    // whole sphere does not have.
    EXPECT_GE(RootsSeamRows(shattered), 4);
    EXPECT_EQ(RootsSeamRows(sphere), 0);
}

TEST(PlayerMarchingCubesRootsGpuTest, TwoRootsEachDrawTheirOwnChildren)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("meshing/marching-cubes.script");
    document = ReplaceAll(document, "@GRIDWIDTH@", "32");
    document = ReplaceAll(document, "@GRIDHD@", "32");
    document = ReplaceAll(document, "@METHOD@", "0");
    document = ReplaceAll(document, "@EXTRACHILD@", "");
    // A second root 0.75 above the first, with a tree of the same shape and
    // small values of its own: a sphere of 0.15 and boxes of 0.06 every 0.3.
    const size_t from = document.find(R"(<Effect classId="57D5D9EE)");
    const size_t to = document.find("@EXTRANODE@");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string second = document.substr(from, to - from);
    for (const char* id : {"03", "04", "05", "06"})
        second = ReplaceAll(second, std::string("-0000000000") + id + "\"", std::string("-0000000001") + id + "\"");
    second = Replace(second, R"(<GRP name="Attributes">)",
                     R"(<GRP name="Transform"><PRP name="Position Y" propertyType="1" numChannels="1" value="0.75"/></GRP>)"
                     R"(<GRP name="Attributes">)");
    second = Replace(second, R"(name="Repeat Spacing X" propertyType="1" numChannels="1" value="0.6")",
                     R"(name="Repeat Spacing X" propertyType="1" numChannels="1" value="0.3")");
    second = ReplaceAll(second, R"(numChannels="1" value="0.15"/>)", R"(numChannels="1" value="0.06"/>)");
    second = Replace(second, R"(name="Sphere Radius" propertyType="1" numChannels="1" value="0.35")",
                     R"(name="Sphere Radius" propertyType="1" numChannels="1" value="0.15")");
    document = Replace(document, "@EXTRANODE@", second);
    document = Replace(document, R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)",
                       R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)"
                       R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000103" subNodeId=""/>)");

    std::string output;
    const std::string png = PlayToFrame(folder, "two-roots", document, 2, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);

    // Pixels per world unit at the roots' depth.
    const float scale = kRootsZoom / kRootsDistance * 0.5f * float(frame.height);
    const int cy = frame.height / 2;
    const int secondY = cy - int(0.75f * scale + 0.5f);
    // The first root: its sphere of 0.35 at the centre, wider than the
    // second's values would make it.
    EXPECT_TRUE(RootsCovered(frame.At(frame.width / 2, cy)));
    EXPECT_TRUE(RootsCovered(frame.At(frame.width / 2, cy - int(0.28f * scale))));
    // The second: its small sphere drawn above, and nothing of a default
    // sized tree (a sphere of 1 would fill the upper half).
    EXPECT_TRUE(RootsCovered(frame.At(frame.width / 2, secondY)));
    const int upper = RootsCoveredCount(frame, 0, cy - int(0.45f * scale));
    const float sphereArea = 3.14159f * (0.15f * scale) * (0.15f * scale);
    EXPECT_GT(upper, int(sphereArea * 0.5f)) << upper;
    EXPECT_LT(upper, int(sphereArea * 3.0f) + 12) << upper;
}

TEST(PlayerMarchingCubesRootsGpuTest, ATriangleOctreeTracesTheRootsTriangles)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayToFrame(folder, "traced", ReadPlayerData("meshing/marching-cubes-traced.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const Rgb background{51, 102, 204};
    const int cx = frame.width / 2, cy = frame.height / 2;
    // The traced normal's absolute value: facing the eye at the centre
    // (blue), along x at the left rim (red), along y at the top (green).
    const Rgb centre = frame.At(cx, cy);
    EXPECT_GT(centre.b, 200) << centre;
    EXPECT_LT(centre.r, 60) << centre;
    EXPECT_LT(centre.g, 60) << centre;
    int left = 0, top = 0;
    while (left < cx && RgbNear(frame.At(left, cy), background, 8)) ++left;
    while (top < cy && RgbNear(frame.At(cx, top), background, 8)) ++top;
    ASSERT_LT(left, cx - 3);
    ASSERT_LT(top, cy - 3);
    const Rgb rim = frame.At(left, cy), pole = frame.At(cx, top);
    EXPECT_GT(rim.r, 150) << rim;
    EXPECT_GT(rim.r, rim.g) << rim;
    EXPECT_GT(pole.g, 150) << pole;
    EXPECT_GT(pole.g, pole.r) << pole;
}

} // namespace
