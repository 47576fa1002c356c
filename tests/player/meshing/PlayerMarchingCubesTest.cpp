// "Marching Cubes Meshing" in played documents: a sphere of radius 0.35
// smooth-united with a box of half-size 0.15 repeated three times along x
// (spacing 0.6), meshed on the GPU and lit by a directional light in the
// deferred renderer, over a magenta background; the root's camera looks 10
// units down z (zoom 3.2). The drawn silhouette must match a CPU ray cast
// of the same field to within the grid's resolution, and the inner pixels
// carry the material's orange, lit. A second document asks for a grid of
// 100000 (used as 256) beside a second root whose custom CSG code does
// not compile: the error is logged, the first root still draws, and the
// player exits cleanly.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kMcZoom = 3.2f, kMcDistance = 10.0f;

float McClamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// The document's field, as the generated shader composes it.
float McField(float x, float y, float z)
{
    const float sphere = std::sqrt(x * x + y * y + z * z) - 0.35f;
    // Limited repetition along x: copies at -0.6, 0 and 0.6.
    const float size = 0.6f, half = size * 0.5f, count = 1.0f;
    const float cnt = std::floor((x + half) / size);
    float px = (x + half) - size * std::floor((x + half) / size) - half;
    if (cnt > count) px += size * (cnt - count);
    else if (cnt < -count) px += size * (cnt + count);
    const float box = std::max({std::fabs(px) - 0.15f, std::fabs(y) - 0.15f, std::fabs(z) - 0.15f});
    // Smooth union, blend weight 0.5.
    const float b = 0.5f * 0.2f;
    const float h = McClamp01(0.5f + 0.5f * (box - sphere) / b);
    return box + (sphere - box) * h - b * h * (1.0f - h);
}

// Whether the ray through the pixel centre meets the surface.
bool McRayHits(int px, int py, int width, int height)
{
    const float aspect = float(width) / float(height);
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    float dx = nx * aspect / kMcZoom, dy = ny / kMcZoom, dz = 1.0f;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length, dy /= length, dz /= length;
    float t = kMcDistance - 1.5f;
    for (int i = 0; i < 600 && t < kMcDistance + 1.5f; ++i) {
        const float d = McField(dx * t, dy * t, -kMcDistance + dz * t);
        if (d < 1e-4f) return true;
        t += std::max(d * 0.9f, 2e-4f);
    }
    return false;
}

bool McCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

// Pixels whose drawn coverage differs from the ray cast: (count, count away
// from the ray cast's silhouette edge).
std::pair<int, int> McSilhouetteMismatch(const PlayedFrame& frame)
{
    auto hit = [&](int x, int y) { return McRayHits(x, y, frame.width, frame.height); };
    int mismatched = 0, inner = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = hit(x, y);
            if (McCovered(frame.At(x, y)) == expected) continue;
            ++mismatched;
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) edge = edge || hit(x + ox, y + oy) != expected;
            if (!edge) ++inner;
        }
    return {mismatched, inner};
}

std::string McDocument(const std::string& grid, const std::string& extraChild, const std::string& extraNode)
{
    std::string document = ReadPlayerData("meshing/marching-cubes.script");
    document = ReplaceAll(document, "@GRID@", grid);
    document = ReplaceAll(document, "@METHOD@", "0");
    document = ReplaceAll(document, "@EXTRACHILD@", extraChild);
    return ReplaceAll(document, "@EXTRANODE@", extraNode);
}

// A second root holding a sphere whose custom CSG code does not compile.
const char* const kMcBrokenRootLink =
        R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000010" subNodeId=""/>)";
const char* const kMcBrokenRoot = R"(
			<Effect classId="57D5D9EE-1E0B-4b5b-8D78-23F50FB62947" name="Broken" guid="3e5c0000-0000-4000-8000-000000000010" rect="0 80 130 102">
				<Time><Segment start="0" end="1000"/></Time>
				<CLS><ChildLink guid="3e5c0000-0000-4000-8000-000000000011" subNodeId=""/></CLS>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Grid Width" propertyType="1" numChannels="1" value="32"/>
						<PRP name="Grid Height" propertyType="1" numChannels="1" value="32"/>
						<PRP name="Grid Depth" propertyType="1" numChannels="1" value="32"/>
					</GRP>
				</PropertyManager>
			</Effect>
			<Effect classId="A09C00B7-A12F-46a4-8DD6-E14C74197E7B" name="Broken Sphere" guid="3e5c0000-0000-4000-8000-000000000011" rect="0 120 130 142">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Primitive Type" propertyType="1" numChannels="1" value="2"/>
						<PRP name="CSG Mode" propertyType="1" numChannels="1" value="6"/>
						<PRP name="Custom CSG Code" propertyType="0" numChannels="1" value="sdfValue = min(sdfValue, dist) +;"/>
					</GRP>
				</PropertyManager>
			</Effect>)";

// The root's root-node link to the second root.
std::string McWithBrokenRoot(std::string document)
{
    return Replace(document, R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)",
                   std::string(R"(<ChildLink guid="3e5c0000-0000-4000-8000-000000000003" subNodeId=""/>)") +
                           kMcBrokenRootLink);
}

TEST(PlayerMarchingCubesGpuTest, TheMeshMatchesARayCastOfTheFieldAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "mesh", McDocument("64", "", ""), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);

    const auto [mismatched, inner] = McSilhouetteMismatch(frame);
    EXPECT_EQ(inner, 0);
    EXPECT_LE(mismatched, 12);

    // The sphere's centre and the outer boxes' centres: lit orange.
    const float aspect = float(frame.width) / float(frame.height);
    const int cy = frame.height / 2;
    for (float x : {0.0f, -0.6f, 0.6f}) {
        SCOPED_TRACE(x);
        const int px = int((x * kMcZoom / ((kMcDistance - 0.15f) * aspect) + 1.0f) * 0.5f * float(frame.width));
        const Rgb c = frame.At(px, cy);
        EXPECT_TRUE(McCovered(c)) << c;
        EXPECT_GT(c.r, 40) << c;
        EXPECT_GT(c.r, c.g) << c;
        EXPECT_GT(c.g, c.b) << c;
    }
}

TEST(PlayerMarchingCubesGpuTest, AHugeGridAndBrokenCustomCodeLogAndTheRestDraws)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string document = McWithBrokenRoot(McDocument("100000", "", kMcBrokenRoot));
    const std::string png = PlayToFrame(folder, "broken", document, 2, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_NE(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const auto [mismatched, inner] = McSilhouetteMismatch(frame);
    EXPECT_EQ(inner, 0);
    EXPECT_LE(mismatched, 12);
}

} // namespace
