// A "Shatter Primitive 3D" box played by the program: its pieces close up
// into the same rectangle a "Shape 3D" box of that size fills, in the outer
// material's colour only (the cut faces, in the linked cut material, stay
// inside). Counts out of range and shapes that build nothing load and play
// without an error. A plain deformer child pushes the pieces as it pushes
// the shape.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace TessTest;

namespace {

// Pixels that differ from the background, their bounding rectangle, and how
// many of them are not the expected colour.
struct ShatterCoverage {
    int count = 0, foreign = 0;
    // The bounds start inverted so that the first counted pixel sets both ends: a single pixel at
    // (5, 7) gives minX = maxX = 5 and minY = maxY = 7. With no such pixel they keep these start
    // values, so they mean something only when count is above 0.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};

// Background pixels drop out first. The rest all add to count and stretch the bounds, foreign ones
// included, so a wrongly coloured pixel still shows in the rectangle.
ShatterCoverage ShatterMeasure(const std::string& png, const Rgb& background, const Rgb& colour)
{
    ShatterCoverage c;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (RgbNear(p.colour, background, 1)) continue;
        ++c.count;
        if (!RgbNear(p.colour, colour, 1)) ++c.foreign;
        c.minX = std::min(c.minX, p.x), c.maxX = std::max(c.maxX, p.x);
        c.minY = std::min(c.minY, p.y), c.maxY = std::max(c.maxY, p.y);
    }
    return c;
}

// GoogleTest builds a new fixture for each test, so the two tests share no folder or output.
// Within a test, m_output is handed to each play and searched for "ERROR" right after it, before
// the next play.
class PlayerShatterPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerShatterPeerGpuTest, APiecedBoxFillsTheShapesRectangleInTheOuterColour)
{
    const Rgb background{51, 102, 204}, orange{255, 128, 0};
    const std::string shatter = ReadPlayerData("geometry/shatter-box.script");
    const std::string prp = "<PRP name=\"Num Cuts\" propertyType=\"1\" numChannels=\"1\" value=\"12\"/>";
    // The substitution below looks for this exact text, so a script with the property worded
    // differently stops here.
    ASSERT_NE(shatter.find(prp), std::string::npos);
    // Both counts are out of range in the one document: 0 cuts and -1 pieces.
    const std::string bad =
        Replace(Replace(shatter, prp, "<PRP name=\"Num Cuts\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"),
                "<PRP name=\"Num Pieces\" propertyType=\"1\" numChannels=\"1\" value=\"8\"/>",
                "<PRP name=\"Num Pieces\" propertyType=\"1\" numChannels=\"1\" value=\"-1\"/>");
    // Only the shape type changes, from 1 to 2. This document must still yield a frame, but one
    // with no covered pixel.
    const std::string nothing = Replace(shatter, "name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"1\"",
                                        "name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"2\"");
    ASSERT_NE(bad, shatter);
    ASSERT_NE(nothing, shatter);

    std::map<std::string, ShatterCoverage> seen;
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, std::string>>{
             {"shape", ReadPlayerData("shape-box.script")}, {"shatter", shatter}, {"bad", bad}, {"nothing", nothing}}) {
        const std::string png = PlayToFrame(m_folder, name, text, 3, m_output);
        // A fatal check, so the comparisons after the loop run only when all four documents gave a
        // frame.
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        seen[name] = ShatterMeasure(png, background, orange);
        EXPECT_EQ(seen[name].foreign, 0) << name << ": pixels neither background nor the outer colour";
    }
    const ShatterCoverage& shape = seen["shape"];
    // Without this floor, blank frames would agree with each other and pass the comparisons below.
    ASSERT_GT(shape.count, 4);
    for (const char* name : {"shatter", "bad"}) {
        const ShatterCoverage& c = seen[name];
        // Equal bounds alone would miss a gap between pieces; the equal count catches it. The
        // match is exact because nothing moves the pieces here.
        EXPECT_EQ(c.count, shape.count) << name;
        EXPECT_EQ(c.minX, shape.minX) << name;
        EXPECT_EQ(c.maxX, shape.maxX) << name;
        EXPECT_EQ(c.minY, shape.minY) << name;
        EXPECT_EQ(c.maxY, shape.maxY) << name;
    }
    EXPECT_EQ(seen["nothing"].count, 0);
}

TEST_F(PlayerShatterPeerGpuTest, APlainDeformerChildPushesThePiecesAsItPushesTheShape)
{
    const Rgb background{51, 102, 204}, orange{255, 128, 0};
    const std::string shape = ReplaceAll(ReplaceAll(ReadPlayerData("plain-deformer-shape.script"), "@AMOUNT@", "1"),
                                         "@BLEND@", "1");
    // The same box as pieces: the shatter box spans -1..1, so half its size.
    const std::string sizes = "<PRP name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>";
    ASSERT_NE(shape.find(sizes), std::string::npos);
    // The new text takes the place of a property inside a group, so it closes that group, adds a
    // whole "Transform" group and reopens "Attributes" for the properties that follow. Without the
    // reopening, the tags would no longer balance.
    const std::string pieces = Replace(
        Replace(shape, "classId=\"5C4F85F2-C5EE-491A-94C6-2403EC4F6297\" name=\"Box\"",
                "classId=\"AF7E094C-1127-453B-B558-4843ACB1A283\" name=\"Box\""),
        sizes, "<PRP name=\"Num Cuts\" propertyType=\"1\" numChannels=\"1\" value=\"10\"/></GRP><GRP name=\"Transform\">"
               "<PRP name=\"Scale X\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>"
               "<PRP name=\"Scale Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>"
               "<PRP name=\"Scale Z\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/></GRP><GRP name=\"Attributes\">");
    ASSERT_NE(pieces, shape);
    std::map<std::string, ShatterCoverage> seen;
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, std::string>>{
             {"pushed-shape", shape}, {"pushed-pieces", pieces}}) {
        const std::string png = PlayToFrame(m_folder, name, text, 3, m_output);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        seen[name] = ShatterMeasure(png, background, orange);
    }
    // References into a std::map stay valid when the next lookup inserts a key.
    const ShatterCoverage& a = seen["pushed-shape"];
    const ShatterCoverage& b = seen["pushed-pieces"];
    ASSERT_GT(a.count, 50);
    // The sum is twice the centre column: above 76, the centre lies past column 38, more than 6
    // right of column 32. This shows that the deformer acted, since two unmoved boxes would also
    // match each other.
    EXPECT_GT(a.minX + a.maxX, 64 + 12) << "the shape is pushed right";
    EXPECT_NEAR(b.minX, a.minX, 1);
    EXPECT_NEAR(b.maxX, a.maxX, 1);
    EXPECT_NEAR(b.minY, a.minY, 1);
    EXPECT_NEAR(b.maxY, a.maxY, 1);
    // Integer division gives a twentieth, rounded down: 130 pixels allow a difference of 6. The
    // floor of 50 above keeps the allowance at 2 or more.
    EXPECT_NEAR(b.count, a.count, a.count / 20);
}

} // namespace
