// Two materials on one surface, played by the program. A "Multi Material"
// node links "First" (red) and "Second" (blue), both unlit unless a test
// says otherwise, and is linked
// both to a "3D Object" (an OBJ square whose one surface, "Paint", spans
// the texture from u = 0 on its left to u = 1 on its right) and to the
// "Material" input of a "Shape 3D" plane beside it. Its "Select Image" is
// an ImageMagick picture: where the picture is dark the second material
// shows, where it is light the first. A "Null" at the plane's centre may
// be linked as the "Falloff Node": then the second material shows only
// within one unit of it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

const char* const kSquare = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "g all\nusemtl Paint\nf 1/1 2/2 3/3 4/4\n";
const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kMultiBackground = {255, 0, 255};
// The nodes' ids in the document.
const char* const kMultiMaterial = "5d1c7a20-3b4e-4f51-8a62-0c1d2e3f4a54";
const char* const kSecondMaterial = "5d1c7a20-3b4e-4f51-8a62-0c1d2e3f4a56";

// Pixels of the 64 x 36 frame: the left and right half of the object
// (left of the frame) and of the plane (right of the frame).
struct Spot {
    const char* what;
    int x, y;
};
const Spot kObjectLeft = {"object, left half", 18, 18};
const Spot kObjectRight = {"object, right half", 24, 18};
const Spot kPlaneLeft = {"plane, left half", 37, 18};
const Spot kPlaneRight = {"plane, right half", 50, 18};

class PlayerMultiMaterialPeerGpuTest : public ::testing::Test {
protected:
    // The frame with the select picture made by ImageMagick from the
    // arguments ("" for no "Select Image"); "" without a frame.
    std::string Play(const std::string& name, const std::string& picture, bool deferred,
                     const char* falloffPower = nullptr)
    {
        std::string document = ReadPlayerData("multi-material.script");
        document = ReplaceAll(document, "@DEFERRED@", deferred ? "1" : "0");
        document = ReplaceAll(document, "@SHARPNESS@", "10");
        document = ReplaceAll(document, "@FALLOFFPOWER@", falloffPower ? falloffPower : "1");
        document = ReplaceAll(document, "@FALLOFFLINK@",
                              falloffPower ? "<InputLink guid=\"5d1c7a20-3b4e-4f51-8a62-0c1d2e3f4a57\" "
                                             "nodeInputName=\"Out\" inputName=\"Falloff Node\"/>"
                                           : "");
        document = ReplaceAll(document, "@SELECTIMAGE@", picture.empty() ? "0" : "2");
        document = ReplaceAll(document, "@FIRSTLIT@", m_firstLit);
        document = ReplaceAll(document, "@SECONDLIT@", m_secondLit);
        document = ReplaceAll(document, "@SECONDEMISSIVE@", m_secondEmissiveness);
        document = ReplaceAll(document, "@SECONDMETAL@", m_secondMetallicness);
        document = ReplaceAll(document, "@PLANEMATERIAL@", m_planeMaterial);
        document = ReplaceAll(document, "@LIGHTLINK@",
                              m_sun ? "<ChildLink guid=\"5d1c7a20-3b4e-4f51-8a62-0c1d2e3f4a58\" subNodeId=\"\"/>" : "");
        document = ReplaceAll(document, "@LIGHTNODE@", m_sun ? ReadPlayerData("multi-material-sun.fragment") : "");
        std::string select;
        if (!picture.empty()) {
            const std::string path = m_folder.Disk(name + "-select.png");
            RunCommand("convert " + picture + " PNG32:" + ShellQuote(path));
            select = ReadFile(path);
            EXPECT_GT(select.size(), 8u) << "ImageMagick made no picture";
        }
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"square.obj", kSquare}, {"images/select.png", select}},
            2, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    // The materials' "Lit" switches and the second one's "Emissiveness".
    const char* m_firstLit = "0";
    const char* m_secondLit = "0";
    const char* m_secondEmissiveness = "0";
    const char* m_secondMetallicness = "0";
    // The plane's material: the multi-material, or "Second" alone.
    const char* m_planeMaterial = kMultiMaterial;
    // A white directional light ("Sun", multi-material-sun.fragment).
    bool m_sun = false;
};

TEST_F(PlayerMultiMaterialPeerGpuTest, EachHalfOfTheObjectAndOfThePlaneShowsTheMaterialItsPictureHalfSelects)
{
    const std::string halves = "-size 8x16 xc:black -size 8x16 xc:white +append";
    for (const bool deferred : {false, true}) {
        const std::string png = Play(deferred ? "halves-deferred" : "halves", halves, deferred);
        ASSERT_FALSE(png.empty());
        const std::string mode = deferred ? " (deferred)" : " (forward)";
        for (const Spot& s : {kObjectLeft, kPlaneLeft})
            ExpectRgbNear(PixelRgb(png, s.x, s.y), kBlue, 2, s.what + mode);
        for (const Spot& s : {kObjectRight, kPlaneRight})
            ExpectRgbNear(PixelRgb(png, s.x, s.y), kRed, 2, s.what + mode);
        EXPECT_TRUE(RgbNear(PixelRgb(png, 4, 4), kMultiBackground, 2)) << "the shapes leave the corner free" << mode;
    }
}

TEST_F(PlayerMultiMaterialPeerGpuTest, WithoutASelectImageOnlyTheFirstMaterialShows)
{
    const std::string png = Play("no-select", "", false);
    ASSERT_FALSE(png.empty());
    for (const Spot& s : {kObjectLeft, kObjectRight, kPlaneLeft, kPlaneRight})
        ExpectRgbNear(PixelRgb(png, s.x, s.y), kRed, 2, s.what);
}

// With sharpness 10 and threshold 0.5 the second material's share is
// 1 - saturate((s - 0.5) * 10) in forward shading and saturate((0.5 - s)
// * 10) in the G-buffer: a grey of 140 / 255 (0.549) gives half of each
// in forward shading and none of the second in the G-buffer, 115 / 255
// (0.451) all of the second forward and half of each in the G-buffer.
TEST_F(PlayerMultiMaterialPeerGpuTest, AGreyPictureBlendsByThresholdAndSharpnessAsEachPathDefinesIt)
{
    const Rgb kHalf = {128, 0, 128};
    const struct {
        const char* name;
        int grey;
        bool deferred;
        Rgb expected;
    } kCases[] = {
        {"grey140", 140, false, kHalf},
        {"grey140-deferred", 140, true, kRed},
        {"grey115", 115, false, kBlue},
        {"grey115-deferred", 115, true, kHalf},
    };
    for (const auto& c : kCases) {
        const std::string grey = std::to_string(c.grey);
        const std::string png =
            Play(c.name, "-size 16x16 'xc:rgb(" + grey + "," + grey + "," + grey + ")'", c.deferred);
        ASSERT_FALSE(png.empty()) << c.name;
        for (const Spot& s : {kObjectLeft, kPlaneRight})
            ExpectRgbNear(PixelRgb(png, s.x, s.y), c.expected, 8, std::string(c.name) + ": " + s.what);
    }
}

// Deferred lighting and composition take a sample's material record (lit
// or not, its emissiveness) by the index its G-buffer pixel holds: where
// the second material shows, the second material's. The document has no
// light and no ambient light, so a lit material shows black unless it is
// emissive, and an unlit one shows its colour.
TEST_F(PlayerMultiMaterialPeerGpuTest, TheDeferredFrameLightsEachHalfAsTheMaterialItShows)
{
    const Rgb kBlack = {0, 0, 0};
    const struct {
        const char* name;
        const char* firstLit;
        const char* secondLit;
        const char* secondEmissiveness;
        Rgb second, first; // the left and the right halves
    } kCases[] = {
        {"second-unlit", "1", "0", "0", kBlue, kBlack},
        {"first-unlit", "0", "1", "0", kBlack, kRed},
        {"second-emissive", "1", "1", "1", kBlue, kBlack},
    };
    const std::string halves = "-size 8x16 xc:black -size 8x16 xc:white +append";
    for (const auto& c : kCases) {
        m_firstLit = c.firstLit;
        m_secondLit = c.secondLit;
        m_secondEmissiveness = c.secondEmissiveness;
        const std::string png = Play(c.name, halves, true);
        ASSERT_FALSE(png.empty()) << c.name;
        for (const Spot& s : {kObjectLeft, kPlaneLeft})
            ExpectRgbNear(PixelRgb(png, s.x, s.y), c.second, 3, std::string(c.name) + ": " + s.what);
        for (const Spot& s : {kObjectRight, kPlaneRight})
            ExpectRgbNear(PixelRgb(png, s.x, s.y), c.first, 3, std::string(c.name) + ": " + s.what);
    }
}

// Under a light, deferred lighting reads the sample's roughness,
// metallicness and specularity from the G-buffer: where the second material
// shows, its own. Both materials lit; the second blue one metallic: its
// half of the plane looks as the plane with that material alone does, and
// not as with a non-metallic second material.
TEST_F(PlayerMultiMaterialPeerGpuTest, TheDeferredFrameShadesTheSecondMaterialsHalfWithItsMetallicness)
{
    m_sun = true;
    m_firstLit = m_secondLit = "1";
    const std::string halves = "-size 8x16 xc:black -size 8x16 xc:white +append";
    const std::string plain = Play("plain-second", halves, true);
    m_secondMetallicness = "1";
    const std::string metallic = Play("metallic-second", halves, true);
    m_planeMaterial = kSecondMaterial;
    const std::string alone = Play("metallic-alone", halves, true);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(metallic.empty());
    ASSERT_FALSE(alone.empty());

    const Rgb plainPixel = PixelRgb(plain, kPlaneLeft.x, kPlaneLeft.y);
    const Rgb metallicPixel = PixelRgb(metallic, kPlaneLeft.x, kPlaneLeft.y);
    ExpectRgbNear(metallicPixel, PixelRgb(alone, kPlaneLeft.x, kPlaneLeft.y), 3, "the metallic material alone");
    EXPECT_GT(std::abs(metallicPixel.b - plainPixel.b), 20) << metallicPixel << " " << plainPixel;
    // The first material's half is the same either way.
    ExpectRgbNear(PixelRgb(metallic, kPlaneRight.x, kPlaneRight.y), PixelRgb(plain, kPlaneRight.x, kPlaneRight.y), 3,
                  kPlaneRight.what);
}

// Forward shading lights each material's share by that material: its lit
// switch and its metallicness. Under the sun, where the second material
// shows, the plane looks as the plane with the second material alone does
// (lit and metallic), whichever the first is; an unlit second material
// shows its flat colour below a lit first one.
TEST_F(PlayerMultiMaterialPeerGpuTest, TheForwardFrameShadesEachHalfAsTheMaterialItShows)
{
    m_sun = true;
    const std::string halves = "-size 8x16 xc:black -size 8x16 xc:white +append";
    m_firstLit = "1";
    const std::string unlitSecond = Play("forward-unlit-second", halves, false);
    m_secondLit = m_secondMetallicness = "1";
    const std::string bothLit = Play("forward-both-lit", halves, false);
    m_firstLit = "0";
    const std::string unlitFirst = Play("forward-unlit-first", halves, false);
    m_planeMaterial = kSecondMaterial;
    const std::string alone = Play("forward-second-alone", halves, false);
    for (const std::string* frame : {&unlitSecond, &bothLit, &unlitFirst, &alone})
        ASSERT_FALSE(frame->empty());

    for (const Spot& s : {kObjectLeft, kPlaneLeft})
        ExpectRgbNear(PixelRgb(unlitSecond, s.x, s.y), kBlue, 2, std::string("unlit second: ") + s.what);
    const Rgb lit = PixelRgb(alone, kPlaneLeft.x, kPlaneLeft.y);
    EXPECT_FALSE(RgbNear(lit, kBlue, 20)) << "the sun shades the lit second material " << lit;
    ExpectRgbNear(PixelRgb(bothLit, kPlaneLeft.x, kPlaneLeft.y), lit, 3, "both lit: the second's half");
    ExpectRgbNear(PixelRgb(unlitFirst, kPlaneLeft.x, kPlaneLeft.y), lit, 3, "unlit first: the second's half");
    for (const Spot& s : {kObjectRight, kPlaneRight})
        ExpectRgbNear(PixelRgb(unlitFirst, s.x, s.y), kRed, 2, std::string("unlit first: ") + s.what);
}

// An all-dark picture selects the second material everywhere; a falloff
// node at the plane's centre keeps it within one unit of the node, fading
// outwards by the falloff power.
TEST_F(PlayerMultiMaterialPeerGpuTest, AFalloffNodeKeepsTheSecondMaterialNearIt)
{
    const std::string dark = "-size 16x16 xc:black";
    const std::string everywhere = Play("everywhere", dark, false);
    const std::string linear = Play("falloff1", dark, false, "1");
    const std::string cubic = Play("falloff3", dark, false, "3");
    ASSERT_FALSE(everywhere.empty());
    ASSERT_FALSE(linear.empty());
    ASSERT_FALSE(cubic.empty());
    constexpr int kCentreX = 44, kOutsideX = 50;
    for (const Spot& s : {kObjectLeft, kObjectRight, kPlaneLeft, kPlaneRight})
        ExpectRgbNear(PixelRgb(everywhere, s.x, s.y), kBlue, 2, s.what);

    // Beyond one unit (the object two units off, the plane's edge): the
    // first material alone.
    for (const std::string* frame : {&linear, &cubic}) {
        for (const Spot& s : {kObjectLeft, kObjectRight, Spot{"plane outside the sphere", kOutsideX, 18}})
            ExpectRgbNear(PixelRgb(*frame, s.x, s.y), kRed, 2, s.what);
    }
    // Near the centre mostly the second, less of it with a higher power.
    const Rgb centre = PixelRgb(linear, kCentreX, 18), centreCubic = PixelRgb(cubic, kCentreX, 18);
    EXPECT_GT(centre.b, 150) << centre;
    EXPECT_NEAR(centre.r + centre.b, 255, 3) << centre;
    EXPECT_LT(centreCubic.b, centre.b - 40) << centreCubic;
    EXPECT_GT(centreCubic.b, 20) << centreCubic;
}

} // namespace
