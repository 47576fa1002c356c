// The screen-space particle renderers in played documents: a "Particle
// Root" ("Deterministic", 64 slots) with a grid "Primitive Emitter" of
// nine particles facing the camera, drawn by one of "Dot Matrix Renderer",
// "Shape 2D Renderer", "Gradient 2D Renderer", "Blob Renderer" or "Render
// Particles To Surfaces" (painting a box behind the grid), the blobs also
// under a linked spot light of blob shadows. One fact of
// each frame is read back with ImageMagick; a document of properties out
// of range plays and logs no error. The painted box is also seen through a
// "Stereo Camera" as an anaglyph: the left eye's image is the frame's red
// channel, the right eye's its green and blue.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kScreenWidth = 128;

const char* const kScreenDotMatrix = "693E0C50-44D7-4897-82EB-5D4CB32830F8";
const char* const kScreenBlob = "9D3ED4FC-C9F4-44D0-A37A-72A7F8C27A95";
const char* const kScreenSurfaces = "B4646638-2ACC-4742-90E1-081C2AC67F88";
const char* const kScreenShape2D = "93090BF7-E035-4205-921A-A3B84BD8B827";
const char* const kScreenGradient2D = "E5FB93AA-616C-4E88-937E-C8A9585B3A99";

std::string ScreenAttributes(const std::vector<std::pair<std::string, std::string>>& values,
                             const char* group = "Attributes")
{
    std::string text = std::string("<GRP name=\"") + group + "\">";
    for (const auto& [name, value] : values)
        text += "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    return text + "</GRP>";
}

// A thin, flat grey box through the origin, for the surface painter.
const char* const kScreenSurfaceBox =
        R"(<Effect classId="5C4F85F2-C5EE-491A-94C6-2403EC4F6297" name="Wall" guid="6c1d2e3f-4a5b-4c6d-8e7f-809112233450" rect="320 120 130 62">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position Z" propertyType="1" numChannels="1" value="0"/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Shape Type" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Size X" propertyType="1" numChannels="1" value="4"/>
						<PRP name="Size Y" propertyType="1" numChannels="1" value="4"/>
						<PRP name="Size Z" propertyType="1" numChannels="1" value="0.002"/>
					</GRP>
					<GRP name="Material">
						<PRP name="Colour" propertyType="1" numChannels="4" value="0.3,0.3,0.3,1"/>
						<PRP name="Lit" propertyType="1" numChannels="1" value="0"/>
					</GRP>
				</PropertyManager>
			</Effect>)";

// A spot light beside the camera, looking at the particles; its shadow map
// type is filled in.
const char* const kScreenLightGuid = "6c1d2e3f-4a5b-4c6d-8e7f-809112233460";
std::string ScreenSpotLight(int mapType)
{
    return std::string(R"(<Effect classId="D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6" name="Lamp" guid=")") + kScreenLightGuid
           + R"(" rect="320 160 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position X" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Position Z" propertyType="1" numChannels="1" value="-8"/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Light Type" propertyType="1" numChannels="1" value="2"/>
						<PRP name="Light Cone Angle" propertyType="1" numChannels="1" value="60"/>
					</GRP>
					<GRP name="Shadows">
						<PRP name="Casts Shadows" propertyType="1" numChannels="1" value="1"/>
						<PRP name="Shadow Map Type" propertyType="1" numChannels="1" value=")"
           + std::to_string(mapType) + R"("/>
					</GRP>
				</PropertyManager>
			</Effect>)";
}

// The 4-connected groups of lit pixels (any channel above the threshold).
std::vector<std::vector<std::pair<int, int>>> ScreenClusters(const std::string& png, int threshold)
{
    std::set<std::pair<int, int>> lit;
    for (const FramePixel& p : ReadFramePixels(png))
        if (p.colour.r > threshold || p.colour.g > threshold || p.colour.b > threshold) lit.insert({p.x, p.y});
    std::vector<std::vector<std::pair<int, int>>> clusters;
    while (!lit.empty()) {
        std::vector<std::pair<int, int>> cluster, open = {*lit.begin()};
        lit.erase(lit.begin());
        while (!open.empty()) {
            const auto p = open.back();
            open.pop_back();
            cluster.push_back(p);
            for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const auto n = std::pair{p.first + d.first, p.second + d.second};
                if (lit.erase(n)) open.push_back(n);
            }
        }
        clusters.push_back(cluster);
    }
    return clusters;
}

// A stereo camera where the root's camera stands, zoomed as it is, its eyes
// kScreenEyeShift to either side, the two images overlaid as an anaglyph.
// It looks at a strip of the wall that both eyes see (x from -0.35 to
// -0.22) with the particles on it at x = -0.31.
constexpr float kScreenEyeShift = 0.2f;
constexpr float kStereoWallCentre = -0.285f, kStereoWallHalfWidth = 0.065f, kStereoParticleX = -0.31f;
const char* const kScreenStereoGuid = "6c1d2e3f-4a5b-4c6d-8e7f-809112233470";
const std::string kScreenStereoCamera = std::string(R"(<Effect classId="FF70F312-DA7E-415E-8484-C5AAA970D70F" name="Two Eyes" guid=")")
                                        + kScreenStereoGuid + R"(" rect="320 200 130 22">
				<Time>
					<Segment start="0" end="1000"/>
				</Time>
				<PropertyManager>
					<GRP name="Transform">
						<PRP name="Position Z" propertyType="1" numChannels="1" value="-10"/>
					</GRP>
					<GRP name="Attributes">
						<PRP name="Zoom" propertyType="1" numChannels="1" value="@ZOOM@"/>
						<PRP name="Stereo Output Mode" propertyType="1" numChannels="1" value="3"/>
						<PRP name="Interoccular Distance" propertyType="1" numChannels="1" value=")"
                                        + std::to_string(kScreenEyeShift) + R"("/>
					</GRP>
				</PropertyManager>
			</Effect>)";

class PlayerParticleScreenRenderersPeerGpuTest : public ::testing::Test {
protected:
    // light: a node placed under the root and linked to the renderer's
    // "Affecting Lights" (none when empty); stereo: seen through the stereo
    // camera.
    std::string Play(const std::string& name, const char* renderer, const std::string& properties, bool surface = false,
                     const std::string& light = "", bool stereo = false)
    {
        std::string document = ReadPlayerData("particle-screen-renderers.script");
        document = ReplaceAll(document, "@CAMERA@", stereo ? "5" : "0");
        std::string box = kScreenSurfaceBox;
        if (stereo) {
            document = ReplaceAll(document, "@SURFACE@", kScreenStereoCamera + "@SURFACE@");
            document = ReplaceAll(document, "@SURFACELINK@",
                                  "<ChildLink guid=\"" + std::string(kScreenStereoGuid) + "\" subNodeId=\"\"/>@SURFACELINK@");
            // A narrow strip of wall both eyes see, and the particles on it.
            box = ReplaceAll(box, "<PRP name=\"Position Z\"",
                             "<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\""
                                     + std::to_string(kStereoWallCentre) + "\"/><PRP name=\"Position Z\"");
            box = ReplaceAll(box, "name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\"4\"",
                             "name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\""
                                     + std::to_string(kStereoWallHalfWidth) + "\"");
            document = ReplaceAll(document, "<PRP name=\"Rotation Pitch\"",
                                  "<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\""
                                          + std::to_string(kStereoParticleX) + "\"/><PRP name=\"Rotation Pitch\"");
        }
        document = ReplaceAll(document, "@RENDERERCLASS@", renderer);
        document = ReplaceAll(document, "@RENDERERPROPERTIES@", properties);
        document = ReplaceAll(document, "@RENDERERLINKS@",
                              light.empty() ? "" : "<InputLinks><InputLink guid=\"" + std::string(kScreenLightGuid)
                                                          + "\" nodeInputName=\"Out\" inputName=\"Affecting Lights\"/></InputLinks>");
        if (!light.empty()) {
            document = ReplaceAll(document, "@SURFACE@", light + "@SURFACE@");
            document = ReplaceAll(document, "@SURFACELINK@",
                                  "<ChildLink guid=\"" + std::string(kScreenLightGuid) + "\" subNodeId=\"\"/>@SURFACELINK@");
        }
        // The surface painter: every particle at the origin, on the wall's
        // face, seen close up (its grid cells are a 32nd of a unit).
        document = ReplaceAll(document, "@DEFERRED@", surface ? "1" : "0");
        document = ReplaceAll(document, "@EMITTERTYPE@", surface ? "6" : "4");
        document = ReplaceAll(document, "@ZOOM@", surface ? "30" : "3.2");
        document = ReplaceAll(document, "@SURFACE@", surface ? box : "");
        document =
                ReplaceAll(document, "@SURFACELINK@",
                           surface ? "<ChildLink guid=\"6c1d2e3f-4a5b-4c6d-8e7f-809112233450\" subNodeId=\"\"/>" : "");
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 12, m_output,
                                                 " +width " + std::to_string(kScreenWidth) + " +height "
                                                         + std::to_string(kScreenWidth));
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleScreenRenderersPeerGpuTest, DotsSitOnTheGridAndShapesAreDrawnPerParticle)
{
    // Dots centred on the corners of 6-pixel cells: "Dot Grid Size" keyed
    // from 10 at the start to 6 by frame 6 (key times in hundredths of a
    // second), so the frame shows the keyed value, not the stored one.
    constexpr float kGrid = 6.0f;
    const std::string dots = Play(
            "dots", kScreenDotMatrix,
            R"(<GRP name="Attributes"><PRP name="Particle Size" propertyType="1" numChannels="1" value="2"/>)"
            R"(<PRP name="Dot Grid Size" propertyType="1" numChannels="1" value="10"><Keyframe pre="1" post="1">)"
            R"(<Key time="0" value="10" interp="3"/><Key time="24" value="6" interp="3"/></Keyframe></PRP></GRP>)");
    ASSERT_FALSE(dots.empty()) << m_output;
    const int height = std::stoi(ShellOutput("identify -format '%h' " + ShellQuote(dots)));
    const auto clusters = ScreenClusters(dots, 60);
    EXPECT_EQ(clusters.size(), 9u) << m_output;
    for (const auto& cluster : clusters) {
        float x = 0, y = 0;
        for (const auto& [px, py] : cluster) {
            x += float(px) + 0.5f;
            y += float(height - py) - 0.5f; // from the bottom
        }
        x /= float(cluster.size());
        y /= float(cluster.size());
        EXPECT_NEAR(x - kGrid * std::round(x / kGrid), 0.0f, 0.75f) << "dot at " << x << ", " << y;
        EXPECT_NEAR(y - kGrid * std::round(y / kGrid), 0.0f, 0.75f) << "dot at " << x << ", " << y;
    }

    // Rings: one per particle, each with its hole.
    const std::string rings = Play("rings", kScreenShape2D,
                                   ScreenAttributes({{"Shape Type", "6"}, {"Inner Radius", "0.3"}}, "Shape Attributes")
                                           + ScreenAttributes({{"Particle Size", "40"}}));
    ASSERT_FALSE(rings.empty()) << m_output;
    const auto ringClusters = ScreenClusters(rings, 60);
    ASSERT_EQ(ringClusters.size(), 9u);
    for (const auto& cluster : ringClusters) {
        float x = 0, y = 0;
        for (const auto& [px, py] : cluster) x += float(px), y += float(py);
        const int cx = int(x / float(cluster.size())), cy = int(y / float(cluster.size()));
        const Rgb centre = PixelRgb(rings, cx, cy);
        EXPECT_LT(centre.r, 60) << "the hole of the ring at " << cx << ", " << cy;
    }
}

TEST_F(PlayerParticleScreenRenderersPeerGpuTest, GradientFillsTheScreenAndBlobsMergeAndTakeALightsBlobShadow)
{
    const std::string gradient = Play("gradient", kScreenGradient2D, ScreenAttributes({{"Falloff Scale", "0.2"}}));
    ASSERT_FALSE(gradient.empty()) << m_output;
    const auto all = ReadFramePixels(gradient);
    int coloured = 0;
    for (const FramePixel& p : all) coloured += p.colour.r > 200 && p.colour.g > 200 && p.colour.b > 200;
    EXPECT_EQ(coloured, int(all.size())) << "the white particles' field covers the frame";

    // Blobs of a radius beyond the grid's spacing: one merged surface.
    const std::string blobs =
            Play("blobs", kScreenBlob, ScreenAttributes({{"Particle Size", "16"}, {"Blob Cutoff", "0.1"}}));
    ASSERT_FALSE(blobs.empty()) << m_output;
    const auto blobClusters = ScreenClusters(blobs, 30);
    ASSERT_EQ(blobClusters.size(), 1u);
    EXPECT_GT(blobClusters[0].size(), 200u);

    // The same blobs under a linked light of blob shadows: the shadow only
    // darkens (the bumped surface lies behind the blobs' own depths in the
    // light's view), nothing brightens.
    const std::string shadowed =
            Play("blobs-shadowed", kScreenBlob, ScreenAttributes({{"Particle Size", "16"}, {"Blob Cutoff", "0.1"}}),
                 false, ScreenSpotLight(2));
    ASSERT_FALSE(shadowed.empty()) << m_output;
    const auto a = ReadFramePixels(shadowed), b = ReadFramePixels(blobs);
    ASSERT_EQ(a.size(), b.size());
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        darker += a[i].colour.r + 20 < b[i].colour.r;
        brighter += a[i].colour.r > b[i].colour.r + 2;
    }
    EXPECT_GT(darker, 100) << "the shadowed blob surface";
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(ScreenClusters(shadowed, 30).size(), 0u) << "the lit part of the shadowed surface";
}

TEST_F(PlayerParticleScreenRenderersPeerGpuTest, ParticlesPaintTheSurfaceBehindThem)
{
    const std::string painted = Play("painted", kScreenSurfaces, ScreenAttributes({{"Particle Size", "0.05"}}), true);
    ASSERT_FALSE(painted.empty()) << m_output;
    const std::string plain =
            Play("plain", kScreenSurfaces, ScreenAttributes({{"Particle Size", "0.05"}, {"Visible", "0"}}), true);
    ASSERT_FALSE(plain.empty()) << m_output;
    const auto a = ReadFramePixels(painted), b = ReadFramePixels(plain);
    ASSERT_EQ(a.size(), b.size());
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        brighter += a[i].colour.r > b[i].colour.r + 40;
        darker += a[i].colour.r + 2 < b[i].colour.r;
    }
    EXPECT_GT(brighter, 4) << "the spot where the particles touch the wall";
    EXPECT_EQ(darker, 0) << "painting only adds";
    EXPECT_GT(ScreenClusters(plain, 40).size(), 0u) << "the wall";
}

// Each eye of a stereo camera paints the spot where that eye sees the
// particles touch the wall. The wall strip and the spot lie at one depth,
// so in each eye's image the spot keeps its place across the strip,
// whatever the eye's shift and however the frame maps the eye's view.
TEST_F(PlayerParticleScreenRenderersPeerGpuTest, BothEyesOfAStereoCameraSeeThePaintedSpot)
{
    const std::string png =
            Play("painted-stereo", kScreenSurfaces, ScreenAttributes({{"Particle Size", "0.05"}}), true, "", true);
    ASSERT_FALSE(png.empty()) << m_output;
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    const int height = int(pixels.size()) / kScreenWidth;
    ASSERT_EQ(pixels.size(), size_t(kScreenWidth * height));
    // The particles (64 grid cells over -1..1) paint the two cells around
    // them on each axis: x from 21 / 32 - 1 to 23 / 32 - 1.
    const float spotCentre = (21.0f + 23.0f) / 64.0f - 1.0f;
    const float wallLeft = kStereoWallCentre - kStereoWallHalfWidth;
    const float across = (spotCentre - wallLeft) / (2.0f * kStereoWallHalfWidth);
    for (const bool red : {true, false}) {
        SCOPED_TRACE(red ? "left eye" : "right eye");
        auto level = [&](int x, int y) {
            const Rgb& c = pixels[size_t(y * kScreenWidth + x)].colour;
            return red ? int(c.r) : int(c.g);
        };
        // On the middle row: the strip's columns, and the painted ones
        // (nearer the brightest than the strip's grey; the strip's edge
        // columns, partly covered, are not its grey).
        const int row = height / 2;
        int first = -1, last = -1;
        for (int x = 0; x < kScreenWidth; ++x)
            if (level(x, row) > 30) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << "the wall";
        ASSERT_GT(last - first, 8) << "the wall";
        int lowest = 255, highest = 0;
        for (int x = first + 1; x < last; ++x)
            lowest = std::min(lowest, level(x, row)), highest = std::max(highest, level(x, row));
        ASSERT_GT(highest, lowest + 40) << "the painted spot";
        float painted = 0.0f;
        int count = 0;
        for (int x = first; x <= last; ++x)
            if (level(x, row) > (lowest + highest) / 2) painted += float(x) + 0.5f, ++count;
        ASSERT_GT(count, 0) << "the painted spot";
        const float expected = float(first) + across * float(last + 1 - first);
        EXPECT_NEAR(painted / float(count), expected, 0.1f * float(last + 1 - first) + 1.0f)
                << "strip " << first << ".." << last;
    }
}

TEST_F(PlayerParticleScreenRenderersPeerGpuTest, PropertiesOutOfRangeLoadAndPlay)
{
    const struct {
        const char* name;
        const char* renderer;
        std::string properties;
    } cases[] = {
            {"dots-odd", kScreenDotMatrix,
             ScreenAttributes({{"Dot Grid Size", "-5"},
                               {"Num Frames X", "0"},
                               {"Num Frames Y", "-2"},
                               {"Use Texture Animation", "1"},
                               {"Blend Mode", "40"},
                               {"Sort Particles", "7"}})},
            {"shapes-odd", kScreenShape2D,
             ScreenAttributes({{"Shape Type", "99"}}, "Shape Attributes") + ScreenAttributes({{"Blend Mode", "-3"}})},
            {"gradient-odd", kScreenGradient2D, ScreenAttributes({{"Falloff Scale", "-1"}, {"Falloff Power", "-4"}})},
            {"blob-odd", kScreenBlob, ScreenAttributes({{"Particle Size", "-2"}, {"Alpha Scale", "1e30"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Play(c.name, c.renderer, c.properties).empty()) << m_output;
        if (std::string(c.name) == "dots-odd") {
            EXPECT_NE(m_output.find("a count below 1 is read as 1"), std::string::npos) << m_output;
        }
    }
    EXPECT_FALSE(Play("surfaces-odd", kScreenSurfaces,
                      ScreenAttributes({{"Output Target", "9"}, {"Particle Size", "0"}, {"Num Frames X", "-1"}}), true)
                         .empty())
            << m_output;
}

} // namespace
