// Particle shading nodes in a played document: below a "Particle Root" of
// 64 particles (deterministic), a 3D grid "Primitive Emitter" puts 8
// particles on the corners of a cube of half-size 1.5, drawn as
// single-pixel dots by a "Point Renderer" (the camera 10 units back, zoom
// 3.2, magenta background). Shading nodes placed beside them recolour the
// dots; ImageMagick reads the dots' colours back.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kShadingWidth = 128; // a 128-wide request (the player makes the frame 16:9)

// One node element of the document: a child of the particle root unless
// it stands alone (a source other nodes link to).
struct ShadingElement {
    std::string classId;
    std::string guidTail; // two hex digits, unique in the document
    std::string properties;  // "Attributes" group
    std::string transform = {}; // "Transform" group
    std::string inputs = {};    // <InputLink .../> elements
    bool child = true;
    std::string group = "Attributes"; // of properties
};

std::string ShadingProperty(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

std::string ShadingGuid(const std::string& tail) { return "b4d2e3f5-6a71-4b8c-9dae-1f2a3b4c5d" + tail; }

// An input of the element linked to the node of the guid tail.
std::string ShadingInput(const char* inputName, const std::string& tail)
{
    return "<InputLink guid=\"" + ShadingGuid(tail) + "\" nodeInputName=\"Out\" inputName=\"" + inputName + "\"/>";
}

std::string PlayShadingDocument(TempFolder& folder, const std::string& name,
                                const std::vector<ShadingElement>& elements, std::string& output)
{
    std::string nodes, links;
    for (const ShadingElement& e : elements) {
        const std::string guid = ShadingGuid(e.guidTail);
        if (e.child) links += "<ChildLink guid=\"" + guid + "\" subNodeId=\"\"/>\n";
        nodes += "<Effect classId=\"" + e.classId + "\" name=\"Shade " + e.guidTail + "\" guid=\"" + guid +
                 "\" rect=\"160 80 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time>";
        if (!e.inputs.empty()) nodes += "<InputLinks>" + e.inputs + "</InputLinks>";
        nodes += "<PropertyManager>";
        if (!e.transform.empty()) nodes += "<GRP name=\"Transform\">" + e.transform + "</GRP>";
        nodes += "<GRP name=\"" + e.group + "\">" + e.properties + "</GRP></PropertyManager></Effect>\n";
    }
    std::string document = ReadPlayerData("particle-shading-grid.script");
    document = ReplaceAll(document, "@SHADING@", nodes);
    document = ReplaceAll(document, "@SHADINGLINKS@", links);
    return PlayFilesToFrame(folder, name, {{"Tessarine.script", document}}, 6, output,
                            " +width " + std::to_string(kShadingWidth) + " +height " + std::to_string(kShadingWidth));
}

// The colours of the frame's dots (every pixel off the magenta background).
std::vector<Rgb> ShadingDotColours(const std::string& png)
{
    std::vector<Rgb> dots;
    for (const FramePixel& p : ReadFramePixels(png))
        if (!RgbNear(p.colour, Rgb{255, 0, 255}, 0)) dots.push_back(p.colour);
    return dots;
}

// A document of the elements played; every dot (4 to 8 of them) has the
// expected colour, unless its red is negative (then it only has to play).
struct ShadingCase {
    const char* name;
    std::vector<ShadingElement> elements;
    Rgb expected;
};

void ExpectShadingDots(TempFolder& folder, const ShadingCase& c)
{
    SCOPED_TRACE(c.name);
    std::string output;
    const std::string png = PlayShadingDocument(folder, c.name, c.elements, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    if (c.expected.r < 0) return;
    const std::vector<Rgb> dots = ShadingDotColours(png);
    ASSERT_GE(dots.size(), 4u) << output;
    ASSERT_LE(dots.size(), 8u) << output;
    for (const Rgb& dot : dots) ExpectRgbNear(dot, c.expected, 3, c.name);
}

class PlayerParticleShadingPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

const char* const kLifeColourClass = "4D5C323B-B2F8-4181-A88B-D8C2168F0A67";

// Only key 0 counts (scale 1, sharpness 0; the other scales 0): every age
// reads key 0's colour.
std::string LifeColourKeyZero(const std::string& colour, const std::string& weight)
{
    return ShadingProperty("Life Colour 0", colour, 4) + ShadingProperty("Weights", "0,8,8,8", 4) +
           ShadingProperty("Scales", "1,0,0,0", 4) + ShadingProperty("Weight", weight);
}

TEST_F(PlayerParticleShadingPeerGpuTest, LifeColourShadingColoursTheDots)
{
    const ShadingCase cases[] = {
            {"unshaded", {}, {255, 255, 255}},
            {"life colour", {{kLifeColourClass, "60", LifeColourKeyZero("0,0.5,1,1", "1")}}, {0, 128, 255}},
            {"half weight", {{kLifeColourClass, "60", LifeColourKeyZero("0,0,0,1", "0.5")}}, {128, 128, 128}},
            // Out-of-range values load and play without a crash.
            {"out of range",
             {{kLifeColourClass, "60", LifeColourKeyZero("-5,1e30,0,1", "-3")},
              {"95171720-929B-4701-962D-52330D9DBB29", "62", ShadingProperty("Mode", "99") + ShadingProperty("Blend Mode", "-4")},
              {"26E60AF0-8285-492B-AD8A-CFE7066755B6", "63",
               ShadingProperty("Distance Mode", "-2") + ShadingProperty("Radius", "-1") + ShadingProperty("Falloff Power", "-8")},
              {"BBD5BEAF-25DC-4CAA-A998-F98B04D4EE1D", "65",
               ShadingProperty("Num Octaves", "100000") + ShadingProperty("Input Channel", "-7") +
                       ShadingProperty("Blend Mode", "12")},
              {"4E4EF25A-4492-4532-8E7D-01691BAF3176", "66", ShadingProperty("Input Channel", "99")},
              {"175AF236-9A96-40A2-BA84-CC94ADE9C671", "64", ShadingProperty("Wrap Mode X", "-3")},
              {"355C7902-14D3-44dc-815E-30112231339E", "67", ShadingProperty("Density Scale", "-1e30")},
              {"7D4FD988-FC65-452b-B175-86C802F88257", "69", ShadingProperty("Particle Use Amount", "-5")},
              {"69B8C93D-C851-4D10-8051-740633F1F00A", "68", ShadingProperty("Density Scale", "1e30")}},
             {-1, -1, -1}},
    };
    for (const ShadingCase& c : cases) ExpectShadingDots(m_folder, c);
}

const char* const kLightingClass = "D013A0FA-0E32-4EA4-9330-964E5EF5A782";
const char* const kAmbientLightClass = "63AE7585-28A4-41DD-8A3E-E82EF949E39A";

// "Lighting" multiplies the white dots by the frame's lights: an orange
// "Ambient Light" turns them orange, a half "Blend Amount" half way.
TEST_F(PlayerParticleShadingPeerGpuTest, LightingShadesTheDotsUnderAColouredLight)
{
    const ShadingElement orange{kAmbientLightClass, "70",
                                ShadingProperty("Colour", "1,0.5,0,1", 4) + ShadingProperty("Brightness", "1")};
    const ShadingCase cases[] = {
            {"lit", {orange, {kLightingClass, "61", ShadingProperty("Blend Mode", "0")}}, {255, 128, 0}},
            {"half blend",
             {orange, {kLightingClass, "61", ShadingProperty("Blend Mode", "0") + ShadingProperty("Blend Amount", "0.5")}},
             {255, 191, 128}},
            {"no light: black", {{kLightingClass, "61", ShadingProperty("Blend Mode", "0")}}, {0, 0, 0}},
    };
    for (const ShadingCase& c : cases) ExpectShadingDots(m_folder, c);
}

const char* const kColourRampClass = "12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7";
const char* const kLightClass = "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6";

// Every other shading node type in a played document, each with a colour
// it leaves on all the dots.
TEST_F(PlayerParticleShadingPeerGpuTest, EveryShadingNodeTypeShadesTheDots)
{
    const ShadingElement blueRamp{kColourRampClass, "80",
                                  ShadingProperty("Colour 0", "0,0,1,1", 4) + ShadingProperty("Colour 1", "0,0,1,1", 4),
                                  "", "", false, "Colours"};
    const ShadingCase cases[] = {
            {"keyed colour", {{"95171720-929B-4701-962D-52330D9DBB29", "62", ShadingProperty("Colour", "0,1,0,1", 4)}},
             {0, 255, 0}},
            {"distance",
             {{"26E60AF0-8285-492B-AD8A-CFE7066755B6", "63",
               ShadingProperty("Radius", "0.5") + ShadingProperty("Inner Radius", "0") + ShadingProperty("Colour", "1,0,0,1", 4)}},
             {255, 0, 0}},
            {"image", {blueRamp, {"175AF236-9A96-40A2-BA84-CC94ADE9C671", "64", "", "", ShadingInput("Image Node", "80")}},
             {0, 0, 255}},
            {"noise of no intensity", {{"BBD5BEAF-25DC-4CAA-A998-F98B04D4EE1D", "65", ShadingProperty("Intensity Scale", "0")}},
             {0, 0, 0}},
            {"density of no scale", {{"355C7902-14D3-44dc-815E-30112231339E", "67", ShadingProperty("Density Scale", "0")}},
             {0, 0, 0}},
            {"voxel cone without lights", {{"69B8C93D-C851-4D10-8051-740633F1F00A", "68", ""}}, {0, 0, 0}},
    };
    for (const ShadingCase& c : cases) ExpectShadingDots(m_folder, c);
}

// A white "Keyed Colour" keyframed green all along: the keys of every
// channel reach the node (white dots are what it draws without them).
TEST_F(PlayerParticleShadingPeerGpuTest, KeyedColourKeyframesColourTheDots)
{
    const std::string keyed =
            "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,1,1,1\"><Keyframe pre=\"1\" "
            "post=\"1\"><Key time=\"0\" value=\"0,1,0,1\" interp=\"3\"/><Key time=\"1000\" value=\"0,1,0,1\" "
            "interp=\"3\"/></Keyframe></PRP>";
    ExpectShadingDots(m_folder, {"keyframed", {{"95171720-929B-4701-962D-52330D9DBB29", "62", keyed}}, {0, 255, 0}});
}

// "Attribute Shading" in a played document recolours the dots (a biased
// speed weights the target colour fully).
TEST_F(PlayerParticleShadingPeerGpuTest, AttributeShadingRecoloursTheDots)
{
    std::string output;
    const std::string png = PlayShadingDocument(
            m_folder, "attribute",
            {{"4E4EF25A-4492-4532-8E7D-01691BAF3176", "66",
              ShadingProperty("Input Channel", "5") + ShadingProperty("Attribute Bias", "1") +
                      ShadingProperty("Colour", "0.25,1,0.75,1", 4)}},
            output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::vector<Rgb> dots = ShadingDotColours(png);
    ASSERT_GE(dots.size(), 4u) << output;
    for (const Rgb& dot : dots) ExpectRgbNear(dot, {64, 255, 191}, 3, "the target colour");
}

// A spot light behind the camera's near corner dot, looking along +z: the
// dot behind it on the same ray is shadowed by it, the others are not.
// Lit by an omni light, voxel cone shading keeps the dots bright.
TEST_F(PlayerParticleShadingPeerGpuTest, LightLinkedShadingNodesPlay)
{
    const ShadingElement spot{kLightClass, "81",
                              ShadingProperty("Light Type", "2") + ShadingProperty("Light Cone Angle", "90"),
                              ShadingProperty("Position X", "1.5") + ShadingProperty("Position Y", "1.5") +
                                      ShadingProperty("Position Z", "-10")};
    const ShadingElement omni{kLightClass, "82",
                              ShadingProperty("Light Type", "1") + ShadingProperty("Brightness", "1") +
                                      ShadingProperty("Inner Attenuation Distance", "50") +
                                      ShadingProperty("Attenuation Distance", "100")};
    {
        std::string output;
        const std::string png = PlayShadingDocument(
                m_folder, "volume shadow",
                {spot, {"7D4FD988-FC65-452b-B175-86C802F88257", "69", "", "", ShadingInput("Light Node", "81")}}, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int black = 0, white = 0;
        for (const Rgb& dot : ShadingDotColours(png)) {
            black += RgbNear(dot, {0, 0, 0}, 3);
            white += RgbNear(dot, {255, 255, 255}, 3);
        }
        EXPECT_EQ(black, 1) << output;
        EXPECT_GE(white, 3) << output;
    }
    {
        std::string output;
        const std::string png = PlayShadingDocument(
                m_folder, "voxel cone", {omni, {"69B8C93D-C851-4D10-8051-740633F1F00A", "68", "", "", ShadingInput("Lights", "82")}},
                output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const std::vector<Rgb> dots = ShadingDotColours(png);
        ASSERT_GE(dots.size(), 4u) << output;
        for (const Rgb& dot : dots) EXPECT_GT(dot.r, 128) << "lit";
    }
}

} // namespace
