// "Procedural Meshing" in played documents: a sphere of radius 0.5 meshed
// in blocks on the GPU (64 voxels an axis) and drawn through the uber
// shader in the deferred renderer, lit orange over a magenta background;
// the camera looks 4 units down z (zoom 3.2). The drawn silhouette matches
// the sphere's to within its edge pixels and the frame its golden image.
// A grid width of 100000 is used
// as 64 blocks: the player still draws the sphere and exits cleanly; that
// run keys the radius from 0.4 at 0 to 0.7 at one second, so the sphere
// drawn at frame 3 (about 0.13 s) is the keyed one. A displacement
// deformer below the node pushes the drawn mesh out.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr float kPmZoom = 3.2f, kPmDistance = 4.0f, kPmRadius = 0.5f;
// The keyed radius at frame 3, and the keys that give it.
constexpr float kPmKeyedRadius = 0.44f;
constexpr const char* kPmRadiusKeys = R"(<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.5">)"
                                      R"(<Keyframe pre="1" post="1"><Key time="0" value="0.4" interp="3"/>)"
                                      R"(<Key time="100" value="0.7" interp="3"/></Keyframe></PRP>)";

// The document with the grid width, and a deformer child when given.
std::string PmDocument(const char* width, const std::string& deformerLink = "", const std::string& deformer = "")
{
    std::string document = ReplaceAll(ReadPlayerData("meshing/procedural-meshing.script"), "@GRIDWIDTH@", width);
    document = ReplaceAll(document, "@DEFORMERLINK@", deformerLink);
    return ReplaceAll(document, "@DEFORMER@", deformer);
}

// Whether the ray through the pixel centre meets the sphere.
bool PmRayHits(int px, int py, int width, int height, float radius = kPmRadius)
{
    const float nx = (float(px) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float ny = 1.0f - (float(py) + 0.5f) / float(height) * 2.0f;
    const float dx = nx * float(width) / float(height) / kPmZoom, dy = ny / kPmZoom;
    // The ray (0, 0, -4) + t (dx, dy, 1) against the sphere at the origin.
    const float a = dx * dx + dy * dy + 1.0f, b = -2.0f * kPmDistance, c = kPmDistance * kPmDistance - radius * radius;
    return b * b - 4.0f * a * c >= 0.0f;
}

bool PmCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

// Counts the pixels whose coverage differs from the ray cast of a sphere
// of the radius, away from its silhouette's edge pixels.
int PmMisses(const PlayedFrame& frame, float radius)
{
    int inner = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = PmRayHits(x, y, frame.width, frame.height, radius);
            if (PmCovered(frame.At(x, y)) == expected) continue;
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox)
                    edge = edge || PmRayHits(x + ox, y + oy, frame.width, frame.height, radius) != expected;
            if (!edge) ++inner;
        }
    return inner;
}

TEST(PlayerProceduralMeshingGpuTest, TheMeshMatchesTheSphereAndIsLit)
{
    NoDisplay noDisplay;
    TempFolder folder;
    for (const char* width : {"64", "100000"}) {
        SCOPED_TRACE(width);
        std::string output;
        const bool keyed = std::string(width) != "64";
        const float radius = keyed ? kPmKeyedRadius : kPmRadius;
        std::string document = PmDocument(width);
        if (keyed)
            document = Replace(document, R"(<PRP name="Sphere Radius" propertyType="1" numChannels="1" value="0.5"/>)",
                               kPmRadiusKeys);
        ASSERT_EQ(document.find("<Keyframe") != std::string::npos, keyed);
        const std::string png = PlayToFrame(folder, std::string("mesh") + width, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        int cast = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) cast += PmRayHits(x, y, frame.width, frame.height, radius) ? 1 : 0;
        EXPECT_GT(cast, 100);
        EXPECT_EQ(PmMisses(frame, radius), 0);
        const Rgb centre = frame.At(frame.width / 2, frame.height / 2);
        EXPECT_GT(centre.r, 40) << centre;
        EXPECT_GT(centre.r, centre.g) << centre;
        EXPECT_GT(centre.g, centre.b) << centre;
        if (std::string(width) == "64") {
            EXPECT_TRUE(PngMatchesGolden("golden/player-procedural-meshing", png, {.tolerance = 6, .allowedPixels = 12}));
        }
    }
}

TEST(PlayerProceduralMeshingGpuTest, ADeformerChildPushesTheMeshOut)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // A displacement deformer pushing every vertex 0.2 along its normal
    // (no random term; the fractal term at scale 0 and threshold -1 is 1
    // everywhere): the
    // sphere of radius 0.5 is drawn with radius 0.7.
    const std::string link = R"(<ChildLink guid="6b8f0000-0000-4000-8000-000000000005" subNodeId=""/>)";
    const std::string push = R"(
			<Effect classId="77389B50-F424-4cb6-A80B-AC8A17246723" name="Push" guid="6b8f0000-0000-4000-8000-000000000005" rect="320 40 450 62">
				<Time><Segment start="0" end="1000"/></Time>
				<PropertyManager>
					<GRP name="Attributes">
						<PRP name="Displacement Amount" propertyType="1" numChannels="1" value="0.2"/>
						<PRP name="Noise Amount" propertyType="1" numChannels="1" value="0"/>
						<PRP name="Fractal Noise Amount" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Fractal Noise Scale" propertyType="1" numChannels="1" value="0"/>
						<PRP name="Fractal Noise Threshold" propertyType="1" numChannels="1" value="-1"/>
					</GRP>
				</PropertyManager>
			</Effect>)";
    std::string output;
    const std::string png = PlayToFrame(folder, "pushed", PmDocument("64", link, push), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    EXPECT_EQ(PmMisses(frame, 0.7f), 0);
    EXPECT_GT(PmMisses(frame, kPmRadius), 20) << "the unmoved sphere is smaller";
}

} // namespace
