// Played deferred documents: shadows and a transparent plane over the lit
// frame. A lamp up and behind the camera shines past a box (Debian's assimp
// test model box.obj, in the project archive) onto a wall, and the box's
// shadow falls on the wall below it: a spot or omni lamp two units up, an
// area lamp (whose shadow map looks straight along its axis) four units up
// and turned down by 0.52 radians. A second lamp, turned away from
// everything, casts no shadow map at all. A red image plane at half alpha
// ("Glass", hidden at alpha 0) covers the left of the frame. The lamp may
// project an image, red on its left half and green on its right, and may
// light the air it shines through ("Scattering Intensity").
//
// A small textured plane near the lamp may cast a second shadow: where its
// texture is transparent, none.
//
// The layer has no ambient light, so the wall in the box's shadow is black,
// and where the lamp casts no shadow the same pixel shows the lit wall. The
// box may be hidden, and a box shape of some alpha stand in its place.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const std::string kBoxModel = "/usr/share/assimp/models/OBJ/box.obj";

// One lamp: its kind, shadow map type (0 plain, 1 variance) and place, and
// pixels of the 64 x 36 frame: the wall in the box's shadow and the lit
// wall beside or below the shadow.
struct LampCase {
    const char* name;
    int kind;
    int mapType;
    const char* y;
    const char* pitch;
    int shadowX, shadowY;
    int wallX, wallY;
};
const LampCase kLamps[] = {
    {"Spot", 2, 0, "2", "0", 32, 20, 32, 30},
    {"SpotVariance", 2, 1, "2", "0", 32, 20, 32, 30},
    {"Omni", 1, 0, "2", "0", 32, 20, 32, 30},
    {"OmniVariance", 1, 1, "2", "0", 32, 20, 32, 30},
    {"Area", 3, 0, "4", "0.52", 32, 26, 32, 33},
};
// The box's face towards the lamp.
constexpr int kBoxX = 32, kBoxY = 12;

void PrintTo(const LampCase& lamp, std::ostream* out) { *out << lamp.name; }

// Plays the document; the frame's path.
class PlayerDeferredFrame {
protected:
    // The picture the lamp may project: red on the left, green on the right.
    void MakePicture()
    {
        const std::string path = m_folder.Disk("halves.png");
        RunCommand("convert -size 8x16 xc:red -size 8x16 xc:lime +append PNG32:" + ShellQuote(path));
        m_halves = ReadFile(path);
        ASSERT_GT(m_halves.size(), 8u) << "ImageMagick made no picture";
    }

    std::string Play(const LampCase& lamp, const std::string& name, bool lampShadows, bool awayShadows,
                     float glassAlpha = 0.0f, bool projection = false, const char* scattering = "0",
                     const std::string& smoke = "")
    {
        std::string document = ReadPlayerData("light-shadow.script");
        // The extra nodes: the first, and a second when they hold one.
        std::string links;
        for (const char* guid : {"8f4b2c6d-a05e-4b94-8d3b-4e5f60718208", "8f4b2c6d-a05e-4b94-8d3b-4e5f60718209"})
            if (smoke.find(guid) != std::string::npos) links += "<ChildLink guid=\"" + std::string(guid) + "\"/>";
        document = ReplaceAll(document, "@EXTRALINK@", links);
        document = ReplaceAll(document, "@EXTRANODE@", smoke);
        document = ReplaceAll(document, "@WALLCOLOUR@", m_wallColour);
        document = ReplaceAll(document, "@TYPE@", std::to_string(lamp.kind));
        document = ReplaceAll(document, "@MAPTYPE@", std::to_string(lamp.mapType));
        document = ReplaceAll(document, "@LAMPY@", lamp.y);
        document = ReplaceAll(document, "@PITCH@", lamp.pitch);
        document = ReplaceAll(document, "@SHADOWS@", lampShadows ? "1" : "0");
        document = ReplaceAll(document, "@AWAYSHADOWS@", awayShadows ? "1" : "0");
        document = ReplaceAll(document, "@GLASSALPHA@", std::to_string(glassAlpha));
        document = ReplaceAll(document, "@PROJECTION@", projection ? "2" : "0");
        document = ReplaceAll(document, "@SCATTER@", scattering);
        if (!m_boxVisible) {
            const std::string layer = "<PRP name=\"Layer Index\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
            document = ReplaceAll(document, layer,
                                  layer + "<PRP name=\"Visible\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
        }
        // The lamp's map size: the one followed by the map type.
        const std::string size = "value=\"512\"/>\n\t\t\t\t\t\t<PRP name=\"Shadow Map Type\"";
        EXPECT_NE(document.find(size), std::string::npos);
        document = ReplaceAll(document, size,
                              "value=\"" + std::to_string(m_mapSize) + "\"/><PRP name=\"Shadow Map Type\"");
        const std::string png = PlayFilesToFrame(
            m_folder, name + lamp.name,
            {{"Tessarine.script", document}, {"box.obj", ReadFile(kBoxModel)}, {"images/halves.png", m_halves}}, 3,
            m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    // A "Volumetric Lighting" node's document text: its uniform scattering,
    // its smokiness and whether the lamp is linked to "Excluded Lights".
    static std::string Smoke(const char* uniform, const char* smokiness = "0", bool excludeLamp = false)
    {
        std::string node = ReadPlayerData("volumetric-lighting.fragment");
        node = ReplaceAll(node, "@UNIFORM@", uniform);
        node = ReplaceAll(node, "@SMOKINESS@", smokiness);
        return ReplaceAll(node, "@INPUTLINKS@",
                          excludeLamp ? "<InputLinks><InputLink guid=\"8f4b2c6d-a05e-4b94-8d3b-4e5f60718203\" "
                                        "inputName=\"Excluded Lights\"/></InputLinks>"
                                      : "");
    }
    static int Differing(const std::string& a, const std::string& b)
    {
        return std::atoi(
            ShellOutput("compare -metric AE " + ShellQuote(a) + " " + ShellQuote(b) + " null: 2>&1").c_str());
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_halves;
    std::string m_wallColour = "0.9,0.9,0.9,1";
    bool m_boxVisible = true;
    int m_mapSize = 512; // the lamp's shadow map
};

class PlayerShadowPeerGpuTest : public PlayerDeferredFrame, public ::testing::TestWithParam<LampCase> {
protected:
    void SetUp() override { MakePicture(); }
    std::string Play(const std::string& name, bool lampShadows, bool awayShadows)
    {
        return PlayerDeferredFrame::Play(GetParam(), name, lampShadows, awayShadows);
    }
};

// The spot lamp's frame with a transparent plane or a projected image.
class PlayerSpotLampPeerGpuTest : public PlayerDeferredFrame, public ::testing::Test {
protected:
    void SetUp() override { MakePicture(); }
    std::string Play(const std::string& name, float glassAlpha, bool projection, const char* scattering = "0")
    {
        return PlayerDeferredFrame::Play(kLamps[0], name, true, false, glassAlpha, projection, scattering);
    }
};

TEST_P(PlayerShadowPeerGpuTest, TheBoxShadowsTheWallBelowIt)
{
    const std::string shadowed = Play("shadowed", true, false);
    const std::string unshadowed = Play("unshadowed", false, false);
    ASSERT_FALSE(shadowed.empty()) << m_output;
    ASSERT_FALSE(unshadowed.empty()) << m_output;

    // Without a shadow the pixel below the box is lit as the wall further
    // down is; with it, none of the lamp's light reaches it.
    const LampCase& lamp = GetParam();
    const Rgb open = PixelRgb(unshadowed, lamp.shadowX, lamp.shadowY);
    const Rgb wall = PixelRgb(unshadowed, lamp.wallX, lamp.wallY);
    EXPECT_GT(open.r, 150);
    EXPECT_NEAR(open.r, wall.r, 15);
    const Rgb dark = PixelRgb(shadowed, lamp.shadowX, lamp.shadowY);
    EXPECT_LE(dark.r, 3);
    EXPECT_LE(dark.g, 3);
    EXPECT_LE(dark.b, 3);

    // The lit wall and the box's face towards the lamp are the same either
    // way: the shadow takes light only where the box stands in its way.
    for (const auto& [x, y] : {std::pair{lamp.wallX, lamp.wallY}, std::pair{kBoxX, kBoxY}}) {
        const Rgb a = PixelRgb(shadowed, x, y), b = PixelRgb(unshadowed, x, y);
        EXPECT_GT(b.r, 150) << x << "," << y;
        EXPECT_NEAR(a.r, b.r, 3) << x << "," << y;
    }
}

TEST_P(PlayerShadowPeerGpuTest, ALampWithoutAShadowMapLeavesTheOtherLampsShadowAsItIs)
{
    // Both lamps are evaluated as one group of shadowed lights; the one
    // turned away finds no caster, takes no channel of the group's shadow
    // buffer, and the lamp after it must still read its own.
    const std::string alone = Play("alone", true, false);
    const std::string together = Play("together", true, true);
    ASSERT_FALSE(alone.empty()) << m_output;
    ASSERT_FALSE(together.empty()) << m_output;
    EXPECT_LE(PixelRgb(together, GetParam().shadowX, GetParam().shadowY).r, 3);
    EXPECT_GT(PixelRgb(together, GetParam().wallX, GetParam().wallY).r, 150);
    const std::string differing =
        ShellOutput("compare -metric AE " + ShellQuote(alone) + " " + ShellQuote(together) + " null: 2>&1");
    EXPECT_EQ(std::atoi(differing.c_str()), 0) << differing;
}

TEST_F(PlayerSpotLampPeerGpuTest, AHalfTransparentPlaneBlendsOverTheLitAndShadowedWall)
{
    const std::string plain = Play("plain", 0.0f, false);
    const std::string glass = Play("glass", 0.5f, false);
    ASSERT_FALSE(plain.empty()) << m_output;
    ASSERT_FALSE(glass.empty()) << m_output;
    // Under the plane: half the plane's red over half of what the deferred
    // frame shows there, both on the lit wall and in the box's shadow.
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{29, 20}}) {
        const Rgb under = PixelRgb(plain, x, y), over = PixelRgb(glass, x, y);
        EXPECT_NEAR(over.r, 128 + under.r / 2, 3) << x << "," << y;
        EXPECT_NEAR(over.g, under.g / 2, 3) << x << "," << y;
        EXPECT_NEAR(over.b, under.b / 2, 3) << x << "," << y;
    }
    EXPECT_LE(PixelRgb(plain, 29, 20).r, 3);
    // Beside the plane the frame is untouched.
    const Rgb beside = PixelRgb(glass, 50, 30), before = PixelRgb(plain, 50, 30);
    EXPECT_NEAR(beside.r, before.r, 1);
    EXPECT_NEAR(beside.g, before.g, 1);
}

TEST_F(PlayerSpotLampPeerGpuTest, TheLampProjectsItsImageOntoTheWall)
{
    const std::string white = Play("white", 0.0f, false);
    const std::string projected = Play("projected", 0.0f, true);
    ASSERT_FALSE(white.empty()) << m_output;
    ASSERT_FALSE(projected.empty()) << m_output;
    // The wall left of the lamp takes the image's red, right of it its
    // green; each channel as bright as the white lamp made it.
    const Rgb leftWhite = PixelRgb(white, 18, 26), rightWhite = PixelRgb(white, 46, 26);
    const Rgb left = PixelRgb(projected, 18, 26), right = PixelRgb(projected, 46, 26);
    EXPECT_GT(leftWhite.r, 150);
    EXPECT_GT(rightWhite.g, 150);
    EXPECT_NEAR(left.r, leftWhite.r, 8);
    EXPECT_LE(left.g, 3);
    EXPECT_LE(left.b, 3);
    EXPECT_NEAR(right.g, rightWhite.g, 8);
    EXPECT_LE(right.r, 3);
    EXPECT_LE(right.b, 3);
    // The shadow stays dark.
    EXPECT_LE(PixelRgb(projected, kLamps[0].shadowX, kLamps[0].shadowY).r, 3);
}

TEST_F(PlayerSpotLampPeerGpuTest, TheLampLightsTheAirItShinesThrough)
{
    const std::string clear = Play("clear", 0.0f, false);
    const std::string half = Play("half", 0.0f, false, "0.5");
    const std::string full = Play("full", 0.0f, false, "1");
    ASSERT_FALSE(clear.empty()) << m_output;
    ASSERT_FALSE(half.empty()) << m_output;
    ASSERT_FALSE(full.empty()) << m_output;
    // In the box's shadow only the lit air in front of the wall shows; the
    // scattered light grows with the square of the intensity.
    const LampCase& spot = kLamps[0];
    EXPECT_LE(PixelRgb(clear, spot.shadowX, spot.shadowY).r, 3);
    const int halfGain = PixelRgb(half, spot.shadowX, spot.shadowY).r;
    const int fullGain = PixelRgb(full, spot.shadowX, spot.shadowY).r;
    EXPECT_GT(halfGain, 10);
    EXPECT_NEAR(fullGain, 4 * halfGain, 8);
    // A ray that stays outside the lamp's cone gains nothing; the lit wall
    // gains light.
    EXPECT_LE(PixelRgb(full, 2, 34).r, 3);
    EXPECT_GT(PixelRgb(half, 60, 2).r, PixelRgb(clear, 60, 2).r + 10);
}

// A "Volumetric Lighting" node in the scene lights the smoke that the lamp
// ("Scattering Intensity" 0.3) shines through, in place of the renderer's
// own scattering.
class PlayerVolumetricLightingPeerGpuTest : public PlayerDeferredFrame, public ::testing::TestWithParam<LampCase> {
protected:
    void SetUp() override { MakePicture(); }

    std::string Play(const std::string& name, bool lampShadows, const char* scattering, const std::string& smoke)
    {
        return PlayerDeferredFrame::Play(GetParam(), name, lampShadows, false, 0.0f, false, scattering, smoke);
    }
};

TEST_P(PlayerVolumetricLightingPeerGpuTest, TheLampLightsTheSmokeInFrontOfTheWall)
{
    // A black wall: what the smoke adds is not lost to a saturated wall.
    m_wallColour = "0,0,0,1";
    const LampCase& lamp = GetParam();
    const std::string none = Play("none", false, "0", "");
    const std::string hidden = Play("hidden", false, "0.3", Smoke("0"));
    const std::string excluded = Play("excluded", false, "0.3", Smoke("1", "0", true));
    const std::string clear = Play("clear", false, "0.3", Smoke("1"));
    const std::string smoky = Play("smoky", false, "0.3", Smoke("1", "1"));
    for (const std::string* frame : {&none, &hidden, &excluded, &clear, &smoky})
        ASSERT_FALSE(frame->empty()) << m_output;

    // With no uniform scattering, or with the lamp excluded, the node adds
    // nothing, and the renderer's own scattering stays off for the layer.
    EXPECT_EQ(Differing(none, hidden), 0);
    EXPECT_EQ(Differing(none, excluded), 0);

    // The air between the eye and the wall in front of the box glows; in
    // denser smoke less of it.
    const int gain = PixelRgb(clear, lamp.wallX, lamp.wallY).r - PixelRgb(none, lamp.wallX, lamp.wallY).r;
    const int smokyGain = PixelRgb(smoky, lamp.wallX, lamp.wallY).r - PixelRgb(none, lamp.wallX, lamp.wallY).r;
    EXPECT_GT(gain, 10);
    EXPECT_GT(smokyGain, 2);
    EXPECT_LT(smokyGain, gain - 2);
}

TEST_P(PlayerVolumetricLightingPeerGpuTest, NegativeScatteringTakesTheLightAway)
{
    const std::string none = Play("none", false, "0", "");
    const std::string added = Play("added", false, "0.3", Smoke("0.5"));
    const std::string taken = Play("taken", false, "0.3", Smoke("-0.5"));
    ASSERT_FALSE(none.empty()) << m_output;
    ASSERT_FALSE(added.empty()) << m_output;
    ASSERT_FALSE(taken.empty()) << m_output;
    // On the lit wall what one adds the other takes.
    const LampCase& lamp = GetParam();
    const int base = PixelRgb(none, lamp.wallX, lamp.wallY).r;
    const int up = PixelRgb(added, lamp.wallX, lamp.wallY).r - base;
    const int down = base - PixelRgb(taken, lamp.wallX, lamp.wallY).r;
    EXPECT_GT(up, 5);
    EXPECT_NEAR(up, down, 3);
}

// The same over the shadowed lamps, plain and variance maps.
class PlayerVolumetricShadowPeerGpuTest : public PlayerVolumetricLightingPeerGpuTest {};

TEST_P(PlayerVolumetricShadowPeerGpuTest, TheBoxShadowsTheSmokeBehindIt)
{
    // A black wall: the frame shows the lit smoke alone.
    m_wallColour = "0,0,0,1";
    const LampCase& lamp = GetParam();
    const std::string open = Play("open", false, "0.3", Smoke("1"));
    const std::string shadowed = Play("shadowed", true, "0.3", Smoke("1"));
    ASSERT_FALSE(open.empty()) << m_output;
    ASSERT_FALSE(shadowed.empty()) << m_output;
    // Towards the wall in the box's shadow the ray crosses the shadowed air
    // behind the box: it glows less than with the shadow off, though the lit
    // air in front of the box still shows. Beside the box's shadow both
    // glow alike.
    const int openGlow = PixelRgb(open, lamp.shadowX, lamp.shadowY).r;
    const int shadowedGlow = PixelRgb(shadowed, lamp.shadowX, lamp.shadowY).r;
    // The omni lamp also lights the air right in front of the eye, which
    // outshines the shadowed stretch: its glow drops by a level or so.
    const int drop = lamp.kind == 2 ? 4 : 1;
    EXPECT_GT(shadowedGlow, 2);
    EXPECT_LE(shadowedGlow, openGlow - drop);
    EXPECT_NEAR(PixelRgb(shadowed, 4, 2).r, PixelRgb(open, 4, 2).r, 2);
}

// A "Sky Light" (a white sky, its pole turned towards the wall, no lamp)
// over the wall and the box just in front of it: pixels of the wall beside
// the box and of the box's face.
constexpr int kBesideX = 32, kBesideY = 18, kFaceX = 28, kFaceY = 12;
class PlayerSkyLightPeerGpuTest : public PlayerDeferredFrame, public ::testing::Test {
protected:
    // Without a brightness the document has no sky light at all. `objects`
    // lists the guids linked to the sky's "Objects".
    std::string PlaySky(const std::string& name, const char* brightness, bool boxCastsShadows = true,
                        const std::vector<std::string>& objects = {})
    {
        std::string document = ReadPlayerData("sky-light.script");
        if (!brightness) {
            const size_t start = document.find("\t\t\t<Effect classId=\"2E09C9AD");
            const size_t end = document.find("</Effect>", start);
            document.erase(start, end + std::string("</Effect>\n").size() - start);
        }
        document = ReplaceAll(document, "@BRIGHTNESS@", brightness ? brightness : "1");
        document = ReplaceAll(document, "@CASTS@", boxCastsShadows ? "1" : "0");
        if (m_omnidirectional)
            document = ReplaceAll(document, "<PRP name=\"Num Sample Directions\"",
                                  "<PRP name=\"Omnidirectional\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                                  "<PRP name=\"Num Sample Directions\"");
        std::string links;
        for (const std::string& guid : objects)
            links += "<InputLink guid=\"" + guid + "\" inputName=\"Objects\"/>";
        document = ReplaceAll(document, "@SKYLINKS@", links.empty() ? "" : "<InputLinks>" + links + "</InputLinks>");
        const std::string png = PlayFilesToFrame(m_folder, "sky" + name,
                                                 {{"Tessarine.script", document}, {"box.obj", ReadFile(kBoxModel)}},
                                                 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }
    bool m_omnidirectional = false;
};

TEST_F(PlayerSkyLightPeerGpuTest, TheSkyLightsTheWallAndTheBoxShadesItBehind)
{
    const std::string dark = PlaySky("dark", nullptr);
    const std::string sky = PlaySky("lit", "1");
    const std::string dim = PlaySky("dim", "0.5");
    const std::string open = PlaySky("open", "1", false);
    ASSERT_FALSE(dark.empty()) << m_output;
    ASSERT_FALSE(sky.empty()) << m_output;
    ASSERT_FALSE(dim.empty()) << m_output;
    ASSERT_FALSE(open.empty()) << m_output;
    // Without the sky the wall is black; with it, lit in proportion to its
    // brightness.
    EXPECT_LE(PixelRgb(dark, 4, 4).r, 2);
    const int far = PixelRgb(sky, 4, 4).r;
    EXPECT_GT(far, 100);
    EXPECT_NEAR(far, 2 * PixelRgb(dim, 4, 4).r, 3);
    // The sky faces the wall; the box just in front of it hides much of
    // the sky from the wall beside it, unless the box casts no shadow. The
    // box's own face, open to the sky, does not shadow itself.
    EXPECT_NEAR(PixelRgb(open, kBesideX, kBesideY).r, far, 2);
    EXPECT_LT(PixelRgb(sky, kBesideX, kBesideY).r, far - 30);
    EXPECT_NEAR(PixelRgb(sky, kFaceX, kFaceY).r, PixelRgb(open, kFaceX, kFaceY).r, 2);
}

// "Objects" keeps the sky to the linked objects: the wall alone, the box
// alone, or both.
TEST_F(PlayerSkyLightPeerGpuTest, TheSkyLightsOnlyTheLinkedObjects)
{
    const std::string wall = "8f4b2c6d-a05e-4b94-8d3b-4e5f60718205", box = "8f4b2c6d-a05e-4b94-8d3b-4e5f60718204";
    const std::string all = PlaySky("all", "1", false);
    const std::string wallOnly = PlaySky("wallonly", "1", false, {wall});
    const std::string boxOnly = PlaySky("boxonly", "1", false, {box});
    const std::string both = PlaySky("both", "1", false, {box, wall});
    ASSERT_FALSE(all.empty()) << m_output;
    ASSERT_FALSE(wallOnly.empty()) << m_output;
    ASSERT_FALSE(boxOnly.empty()) << m_output;
    ASSERT_FALSE(both.empty()) << m_output;
    const int wallLit = PixelRgb(all, 4, 4).r, faceLit = PixelRgb(all, kFaceX, kFaceY).r;
    ASSERT_GT(wallLit, 100);
    ASSERT_GT(faceLit, 50);
    const struct {
        const std::string& frame;
        bool wallReached, boxReached;
    } cases[] = {{wallOnly, true, false}, {boxOnly, false, true}, {both, true, true}};
    for (const auto& c : cases) {
        const int wallNow = PixelRgb(c.frame, 4, 4).r, faceNow = PixelRgb(c.frame, kFaceX, kFaceY).r;
        if (c.wallReached) EXPECT_NEAR(wallNow, wallLit, 2) << c.frame;
        else EXPECT_LE(wallNow, 2) << c.frame;
        if (c.boxReached) EXPECT_NEAR(faceNow, faceLit, 2) << c.frame;
        else EXPECT_LE(faceNow, 2) << c.frame;
    }
}

// An omnidirectional sky takes its shadow maps from a point cache's
// surface points; a document without one has an omnidirectional sky that
// lights nothing (and says nothing of it).
TEST_F(PlayerSkyLightPeerGpuTest, AnOmnidirectionalSkyWithoutPointsLightsNothing)
{
    m_omnidirectional = true;
    const std::string omni = PlaySky("omni", "1");
    ASSERT_FALSE(omni.empty()) << m_output;
    EXPECT_LE(PixelRgb(omni, 4, 4).r, 2);
    EXPECT_LE(PixelRgb(omni, kFaceX, kFaceY).r, 2);
}

// An area lamp with deep opacity shadows ("Shadow Map Type" 4, a 128-texel
// map) over a box shape in place of the box: the light that passes the
// box's two faces falls on the wall behind it.
class PlayerDeepShadowPeerGpuTest : public PlayerDeferredFrame, public ::testing::Test {
protected:
    void SetUp() override { MakePicture(); }
    // Without an alpha there is no box at all.
    std::string PlayBox(const std::string& name, const char* alpha)
    {
        m_boxVisible = false;
        m_mapSize = 128;
        LampCase lamp = kLamps[4];
        lamp.mapType = 4;
        const std::string box =
            alpha ? ReplaceAll(ReadPlayerData("half-transparent-box.fragment"), "@ALPHA@", alpha) : "";
        return Play(lamp, name, true, false, 0.0f, false, "0", box);
    }
};

TEST_F(PlayerDeepShadowPeerGpuTest, AHalfTransparentBoxLetsSomeOfTheLightThrough)
{
    const std::string open = PlayBox("open", nullptr);
    const std::string half = PlayBox("half", "0.5");
    const std::string opaque = PlayBox("opaque", "1");
    for (const std::string* frame : {&open, &half, &opaque})
        ASSERT_FALSE(frame->empty()) << m_output;
    const LampCase& area = kLamps[4];
    const int lit = PixelRgb(open, area.shadowX, area.shadowY).r;
    const int through = PixelRgb(half, area.shadowX, area.shadowY).r;
    const int blocked = PixelRgb(opaque, area.shadowX, area.shadowY).r;
    // The lamp's light crosses the box's two faces (its material culls no
    // faces): at half alpha each, a quarter passes, darker than the open
    // wall and lighter than behind the opaque box, which casts the full
    // shadow.
    EXPECT_GT(lit, 150);
    EXPECT_NEAR(through, lit / 4, 6);
    EXPECT_LE(blocked, 3);
    // Away from the box's shadow the wall is lit alike.
    for (const std::string* frame : {&half, &opaque})
        EXPECT_NEAR(PixelRgb(*frame, area.wallX, area.wallY).r, PixelRgb(open, area.wallX, area.wallY).r, 3);
}

// Lights made from the box: "Area Lights From Polygons" (one area light per
// triangle of the box) or "Point Lights From Vertices" (one point light per
// corner, the box's points being white), orange (1, 0.5, 0.25), with no
// inner attenuation distance. The lamps are out of reach: the lamp a
// hundred units below, the other turned away.
// Twelve area lights give more light than eight points: each case has its
// own pair of brightnesses, the second twice the first.
struct MeshLightCase {
    const char* name;
    const char* classId;
    const char* input;
    const char* dim;
    const char* bright;
};
const MeshLightCase kMeshLights[] = {
    {"Polygons", "18DF1FF0-AE4B-4918-86B7-5A5185CF6071", "Object Node", "0.04", "0.08"},
    {"Vertices", "8008B43F-2C40-403D-A6DE-A02933246A8A", "Source Node", "0.1", "0.2"},
};
void PrintTo(const MeshLightCase& light, std::ostream* out) { *out << light.name; }

class PlayerMeshLightPeerGpuTest : public PlayerDeferredFrame, public ::testing::TestWithParam<MeshLightCase> {
protected:
    // Without a brightness the document has no mesh light node. With smoke,
    // the "Volumetric Lighting" node beside it.
    std::string PlayMesh(const std::string& name, const char* brightness, const char* range = "10",
                         const char* scattering = "0", const std::string& smoke = "", bool doubleSided = true)
    {
        std::string node;
        if (brightness) {
            node = ReadPlayerData("mesh-light.fragment");
            if (!doubleSided)
                node = ReplaceAll(node, "</GRP>",
                                  "<PRP name=\"Double Sided\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/></GRP>");
            node = ReplaceAll(node, "@CLASSID@", GetParam().classId);
            node = ReplaceAll(node, "@INPUTNAME@", GetParam().input);
            node = ReplaceAll(node, "@BRIGHTNESS@", brightness);
            node = ReplaceAll(node, "@RANGE@", range);
            node = ReplaceAll(node, "@SCATTER@", scattering);
        }
        if (!smoke.empty())
            node += ReplaceAll(smoke, "8f4b2c6d-a05e-4b94-8d3b-4e5f60718208", "8f4b2c6d-a05e-4b94-8d3b-4e5f60718209");
        static const LampCase kFarLamp = {"", 2, 0, "-100", "0", 0, 0, 0, 0};
        return Play(kFarLamp, name + GetParam().name, false, false, 0.0f, false, "0", node);
    }
};

// The wall right of the box, level with it, and the far top corner.
constexpr int kNearX = 44, kNearY = 12, kCornerX = 2, kCornerY = 2;

TEST_P(PlayerMeshLightPeerGpuTest, TheBoxLightsTheWallAroundIt)
{
    const std::string none = PlayMesh("none", nullptr);
    const std::string dim = PlayMesh("dim", GetParam().dim);
    const std::string bright = PlayMesh("bright", GetParam().bright);
    const std::string black = PlayMesh("black", "0");
    const std::string shortRange = PlayMesh("short", GetParam().bright, "0.5");
    for (const std::string* frame : {&none, &dim, &bright, &black, &shortRange})
        ASSERT_FALSE(frame->empty()) << m_output;

    // Without the node, and with a black one, the wall is dark.
    for (const std::string* frame : {&none, &black}) {
        EXPECT_LE(PixelRgb(*frame, kNearX, kNearY).r, 2);
        EXPECT_LE(PixelRgb(*frame, kCornerX, kCornerY).r, 2);
    }
    // The generated lights take the node's colour and brightness: red,
    // half the green, a quarter the blue, twice as bright at twice the
    // brightness.
    const Rgb near = PixelRgb(dim, kNearX, kNearY), nearBright = PixelRgb(bright, kNearX, kNearY);
    EXPECT_GT(near.r, 40);
    EXPECT_LT(nearBright.r, 250);
    EXPECT_NEAR(near.g, near.r / 2, 4);
    EXPECT_NEAR(near.b, near.r / 4, 4);
    EXPECT_NEAR(nearBright.r, 2 * near.r, 6);
    // They sit on the box: the wall beside it gets more light than the far
    // corner.
    EXPECT_GT(near.r, PixelRgb(dim, kCornerX, kCornerY).r + 10);
    // Lights whose range stops short of the wall leave it dark.
    EXPECT_LE(PixelRgb(shortRange, kNearX, kNearY).r, 2);
}

// "Area Lights From Polygons" with "Double Sided" off: each light made from a
// triangle lights only what lies in front of it. The wall beside the box is
// in front of its right and back faces and behind the other four, so it
// gets some of the light, not all.
class PlayerMeshLightSidesPeerGpuTest : public PlayerMeshLightPeerGpuTest {};

TEST_P(PlayerMeshLightSidesPeerGpuTest, SingleSidedLightsLeaveWhatIsBehindThemDark)
{
    const std::string both = PlayMesh("both", GetParam().bright);
    const std::string single = PlayMesh("single", GetParam().bright, "10", "0", "", false);
    ASSERT_FALSE(both.empty()) << m_output;
    ASSERT_FALSE(single.empty()) << m_output;
    const int twoSides = PixelRgb(both, kNearX, kNearY).r, oneSide = PixelRgb(single, kNearX, kNearY).r;
    EXPECT_GT(oneSide, 10) << single;
    EXPECT_LT(oneSide, twoSides * 3 / 4) << single << "\n" << both;
}

// "Area Lights From Polygons" in smoke: every light made from the box
// lights the air around it, in its own colour, by the node's "Scattering
// Intensity". (The wall is black: the frame shows the lit air alone. The
// layer lights in gamma space, so the smoke's light is added as gamma.)
class PlayerMeshLightSmokePeerGpuTest : public PlayerMeshLightPeerGpuTest {
protected:
    static double Linear(int v) { return std::pow(v / 255.0, 2.2); }
};

TEST_P(PlayerMeshLightSmokePeerGpuTest, TheBoxLightsTheSmokeAroundIt)
{
    m_wallColour = "0,0,0,1";
    const char* bright = GetParam().bright;
    const std::string clear = PlayMesh("clear", bright, "10", "0.5");
    const std::string still = PlayMesh("still", bright, "10", "0", Smoke("1"));
    const std::string faint = PlayMesh("faint", bright, "10", "0.25", Smoke("1"));
    const std::string smoky = PlayMesh("smoky", bright, "10", "0.5", Smoke("1"));
    for (const std::string* frame : {&clear, &still, &faint, &smoky}) ASSERT_FALSE(frame->empty()) << m_output;

    // Without smoke, or without scattering, the black wall stays black.
    EXPECT_LE(PixelRgb(clear, kNearX, kNearY).r, 2);
    EXPECT_EQ(Differing(clear, still), 0);
    // The air beside the box glows orange (the lights' 1 : 0.5 : 0.25),
    // more than the far corner's, and with the square of the scattering
    // intensity.
    const Rgb glow = PixelRgb(smoky, kNearX, kNearY);
    ASSERT_GT(glow.r, 40);
    ASSERT_LT(glow.r, 250);
    EXPECT_NEAR(Linear(glow.g) / Linear(glow.r), 0.5, 0.05);
    EXPECT_NEAR(Linear(glow.b) / Linear(glow.r), 0.25, 0.04);
    EXPECT_GT(glow.r, PixelRgb(smoky, kCornerX, kCornerY).r + 10);
    EXPECT_NEAR(Linear(PixelRgb(faint, kNearX, kNearY).r) * 4, Linear(glow.r), 0.04);
}

INSTANTIATE_TEST_SUITE_P(MeshLights, PlayerMeshLightSidesPeerGpuTest, ::testing::Values(kMeshLights[0]),
                         [](const ::testing::TestParamInfo<MeshLightCase>& light) {
                             return std::string(light.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(MeshLights, PlayerMeshLightSmokePeerGpuTest, ::testing::Values(kMeshLights[0]),
                         [](const ::testing::TestParamInfo<MeshLightCase>& light) {
                             return std::string(light.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(MeshLights, PlayerMeshLightPeerGpuTest, ::testing::ValuesIn(kMeshLights),
                         [](const ::testing::TestParamInfo<MeshLightCase>& light) {
                             return std::string(light.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Lamps, PlayerVolumetricLightingPeerGpuTest, ::testing::Values(kLamps[0], kLamps[2]),
                         [](const ::testing::TestParamInfo<LampCase>& lamp) { return std::string(lamp.param.name); });
INSTANTIATE_TEST_SUITE_P(Lamps, PlayerVolumetricShadowPeerGpuTest,
                         ::testing::Values(kLamps[0], kLamps[1], kLamps[2], kLamps[3]),
                         [](const ::testing::TestParamInfo<LampCase>& lamp) { return std::string(lamp.param.name); });

// A small textured plane ("Leaf", casting shadows, cut-out-leaf.fragment)
// close to the lamp throws its shadow onto the wall beside the box's: from
// a spot lamp through its shadow map, from an omni lamp through the face of
// its cube that looks at the leaf, each plain or variance.
// Its colour texture is the fixture's picture: opaque white, or
// ImageMagick's white on one half and fully transparent on the other.
//
// In the 64 x 36 frame: the wall in the shadow of the picture's opaque half
// and of its transparent half (far enough from the halves' border to be
// clear of the omni cube's wider penumbra, whose faces have half the
// spot map's texels over a wider angle).
constexpr int kOpaqueHalfX = 48, kTransparentHalfX = 55, kLeafShadowY = 10;

class PlayerCutOutShadowPeerGpuTest : public PlayerDeferredFrame, public ::testing::TestWithParam<LampCase> {
protected:
    std::string PlayLeaf(const std::string& name, const std::string& picture, bool lampShadows)
    {
        const std::string path = m_folder.Disk(name + "-leaf.png");
        RunCommand("convert " + picture + " PNG32:" + ShellQuote(path));
        m_halves = ReadFile(path);
        EXPECT_GT(m_halves.size(), 8u) << "ImageMagick made no picture";
        return PlayerDeferredFrame::Play(GetParam(), name, lampShadows, false, 0.0f, false, "0",
                                         ReadPlayerData("cut-out-leaf.fragment"));
    }
};

TEST_P(PlayerCutOutShadowPeerGpuTest, ATransparentHalfOfTheTextureCastsNoShadow)
{
    const std::string cut = "-size 8x16 xc:white -size 8x16 xc:none +append";
    const std::string cutOut = PlayLeaf("cut-out", cut, true);
    const std::string opaque = PlayLeaf("opaque", "-size 16x16 xc:white", true);
    const std::string unshadowed = PlayLeaf("unshadowed", cut, false);
    ASSERT_FALSE(cutOut.empty()) << m_output;
    ASSERT_FALSE(opaque.empty()) << m_output;
    ASSERT_FALSE(unshadowed.empty()) << m_output;

    // Without shadows the lamp lights the wall under both halves.
    const Rgb open = PixelRgb(unshadowed, kTransparentHalfX, kLeafShadowY);
    EXPECT_GT(PixelRgb(unshadowed, kOpaqueHalfX, kLeafShadowY).r, 150);
    EXPECT_GT(open.r, 150);
    // The opaque texture shadows both halves; the cut-out only its opaque
    // one, and under its transparent half the wall is lit as without the
    // shadow.
    const struct {
        const char* what;
        const std::string& frame;
        int x;
        bool dark;
    } kPixels[] = {
        {"opaque texture, one half", opaque, kOpaqueHalfX, true},
        {"opaque texture, other half", opaque, kTransparentHalfX, true},
        {"cut-out, opaque half", cutOut, kOpaqueHalfX, true},
        {"cut-out, transparent half", cutOut, kTransparentHalfX, false},
    };
    for (const auto& p : kPixels) {
        const Rgb pixel = PixelRgb(p.frame, p.x, kLeafShadowY);
        if (p.dark)
            EXPECT_LE(pixel.r, 5) << p.what;
        else
            EXPECT_NEAR(pixel.r, open.r, 12) << p.what;
    }
    // The box's shadow is the same either way.
    EXPECT_LE(PixelRgb(cutOut, GetParam().shadowX, GetParam().shadowY).r, 3);
}

INSTANTIATE_TEST_SUITE_P(Lamps, PlayerCutOutShadowPeerGpuTest,
                         ::testing::Values(kLamps[0], kLamps[1], kLamps[2], kLamps[3]),
                         [](const ::testing::TestParamInfo<LampCase>& lamp) { return std::string(lamp.param.name); });

INSTANTIATE_TEST_SUITE_P(Lamps, PlayerShadowPeerGpuTest, ::testing::ValuesIn(kLamps),
                         [](const ::testing::TestParamInfo<LampCase>& lamp) { return std::string(lamp.param.name); });

} // namespace
