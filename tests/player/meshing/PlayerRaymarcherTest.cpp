// "Raymarcher" in played documents: a sphere of radius 0.5 drawn by ray
// marching into the deferred renderer's G-buffer and lit by a directional
// light, over a magenta background; the root's camera looks 4 units down z
// (zoom 3.2). The drawn silhouette matches an analytic ray cast of the
// sphere off its edge pixels and the inner pixels carry the material's
// orange. The march tests and writes depth: a box in front of the sphere
// hides it, a box behind it is hidden where the sphere is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr float kRmPlayZoom = 3.2f, kRmPlayDistance = 4.0f, kRmPlayRadius = 0.5f;
const char* const kRmPlayRaymarcherClass = "E9050BC9-5E53-4787-A02E-4BD116274D05";

// Whether the ray through the pixel centre meets the sphere.
bool RmPlayHits(int px, int py, int width, int height)
{
    const float aspect = float(width) / float(height);
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    float dx = nx * aspect / kRmPlayZoom, dy = ny / kRmPlayZoom, dz = 1.0f;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length, dy /= length, dz /= length;
    // The distance of the origin from the ray from (0, 0, -4).
    const float along = kRmPlayDistance * dz;
    const float nearest2 = kRmPlayDistance * kRmPlayDistance - along * along;
    return nearest2 < kRmPlayRadius * kRmPlayRadius;
}

bool RmPlayCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }
bool RmPlayOrange(const Rgb& c) { return c.r > 40 && c.r > c.g && c.g > c.b; }
bool RmPlayGreen(const Rgb& c) { return c.g > 40 && c.g > c.r + 20 && c.g > c.b + 20; }

// A plain box of the given half-size at z, green.
std::string RmPlayBox(float z, float size)
{
    const std::string s = std::to_string(size);
    return R"(
			<Effect classId="5C4F85F2-C5EE-491A-94C6-2403EC4F6297" name="Box" guid="3e5d0000-0000-4000-8000-000000000012" rect="0 160 130 182">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position Z" propertyType="1" numChannels="1" value=")"
           + std::to_string(z) + R"("/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Shape Type" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Size X" propertyType="1" numChannels="1" value=")"
           + s + R"("/>
						<PRP name="Size Y" propertyType="1" numChannels="1" value=")"
           + s + R"("/>
						<PRP name="Size Z" propertyType="1" numChannels="1" value=")"
           + s + R"("/>
					</GRP>
					<GRP name="Material">
						<PRP name="Colour" propertyType="1" numChannels="4" value="0,1,0,1"/>
					</GRP>
				</PropertyManager>
			</Effect>)";
}

std::string RmPlayDocument(const std::string& extraNode, const std::string& grid = "64",
                           const std::string& visible = "1")
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    document = ReplaceAll(document, "@RESOURCES@", "");
    document = ReplaceAll(document, "@ROOTCLASS@", kRmPlayRaymarcherClass);
    document = ReplaceAll(
            document, "@ROOTPROPERTIES@",
            R"(<GRP name="Attributes"><PRP name="Grid Width" propertyType="1" numChannels="1" value=")" + grid
                    + R"("/><PRP name="Visible" propertyType="1" numChannels="1" value=")" + visible
                    + R"("/></GRP>)"
                      R"(<GRP name="Material"><PRP name="Colour" propertyType="1" numChannels="4" value="1,0.5,0,1"/></GRP>)");
    document = ReplaceAll(
            document, "@ROOTCHILD@",
            extraNode.empty() ? "" : R"(<ChildLink guid="3e5d0000-0000-4000-8000-000000000012" subNodeId=""/>)");
    return ReplaceAll(document, "@EXTRANODE@", extraNode);
}

PlayedFrame RmPlay(TempFolder& folder, const std::string& name, const std::string& document)
{
    std::string output;
    const std::string png = PlayToFrame(folder, name, document, 3, output);
    EXPECT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
    return png.empty() ? PlayedFrame{} : ReadPlayedFrame(png);
}

TEST(PlayerRaymarcherGpuTest, TheSphereMatchesARayCastAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const PlayedFrame frame = RmPlay(folder, "alone", RmPlayDocument(""));
    ASSERT_GT(frame.width, 0);
    int mismatched = 0, inner = 0, cast = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = RmPlayHits(x, y, frame.width, frame.height);
            cast += expected ? 1 : 0;
            if (RmPlayCovered(frame.At(x, y)) == expected) continue;
            ++mismatched;
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox)
                    edge = edge || RmPlayHits(x + ox, y + oy, frame.width, frame.height) != expected;
            if (!edge) ++inner;
        }
    ASSERT_GT(cast, 100);
    EXPECT_EQ(inner, 0);
    EXPECT_LE(mismatched, 12);
    const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
    EXPECT_TRUE(RmPlayOrange(centre)) << centre;
}

TEST(PlayerRaymarcherGpuTest, ABoxInFrontHidesTheFieldAndABoxBehindIsHidden)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // In front: a box of half-size 0.1 at z = -1.5 covers the centre; the
    // sphere shows around it.
    {
        const PlayedFrame frame = RmPlay(folder, "front", RmPlayDocument(RmPlayBox(-1.5f, 0.1f)));
        ASSERT_GT(frame.width, 0);
        const int cx = frame.width / 2, cy = frame.height / 2;
        EXPECT_TRUE(RmPlayGreen(frame.At(cx, cy))) << frame.At(cx, cy);
        EXPECT_TRUE(RmPlayOrange(frame.At(cx, cy + 5))) << frame.At(cx, cy + 5);
    }
    // Behind: a box of half-size 1.5 at z = 3.5 shows around the sphere,
    // which covers it at the centre.
    {
        const PlayedFrame frame = RmPlay(folder, "behind", RmPlayDocument(RmPlayBox(3.5f, 1.5f)));
        ASSERT_GT(frame.width, 0);
        const int cx = frame.width / 2, cy = frame.height / 2;
        EXPECT_TRUE(RmPlayOrange(frame.At(cx, cy))) << frame.At(cx, cy);
        EXPECT_TRUE(RmPlayGreen(frame.At(cx + 12, cy - 4))) << frame.At(cx + 12, cy - 4);
    }
}

// A grid far beyond the list (used as 256) draws the same sphere; "Visible"
// 0 draws nothing while the player runs on.
TEST(PlayerRaymarcherGpuTest, AHugeGridStillDrawsAndVisibleZeroHides)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* name;
        const char* grid;
        const char* visible;
        bool drawn;
    } cases[] = {{"huge", "100000", "1", true}, {"hidden", "64", "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayedFrame frame = RmPlay(folder, c.name, RmPlayDocument("", c.grid, c.visible));
        ASSERT_GT(frame.width, 0);
        const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
        EXPECT_EQ(RmPlayOrange(centre), c.drawn) << centre;
        EXPECT_EQ(RmPlayCovered(centre), c.drawn) << centre;
    }
}

} // namespace
