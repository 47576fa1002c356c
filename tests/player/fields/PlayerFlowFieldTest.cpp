// A "Flow Field Root" in played documents, drawing its line preview (one
// white line per 4 x 4 block of a 32 x 32 grid) over a magenta background. With no
// affector every line has zero length and nothing shows; a "Velocity
// Affector" (repel), an "Image Affector" (a yellow picture: velocity (2, 2)
// everywhere when solid, (-2, -2) when subtracted) or both a repel and a "Primitive Collision Affector" sink at
// the centre give the lines their length.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A block of half sides 0.5, 0.5 and 1.5: it crosses the collision
// affector's plane z = -1, where its section is a square of half side 0.5.
const char* const kFlowBlockObj =
    "v -0.5 -0.5 -1.5\nv 0.5 -0.5 -1.5\nv 0.5 0.5 -1.5\nv -0.5 0.5 -1.5\n"
    "v -0.5 -0.5 1.5\nv 0.5 -0.5 1.5\nv 0.5 0.5 1.5\nv -0.5 0.5 1.5\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
    "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

std::string FlowChild(int index)
{
    return "\t\t\t\t\t<ChildLink guid=\"f10d0000-0000-4000-8000-00000000000" + std::to_string(index) +
           "\" subNodeId=\"\"/>";
}

class PlayerFlowFieldPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("push.png");
        RunCommand("convert -size 4x4 xc:yellow PNG32:" + ShellQuote(path));
        std::ifstream in(path, std::ios::binary);
        m_picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The frame's covered area for the document with those children, after
    // the edit.
    CoveredArea Play(const std::string& name, const std::vector<int>& children, const char* imageMode = "0",
                     const std::function<std::string(const std::string&)>& edit = nullptr)
    {
        std::string links;
        for (int child : children) links += FlowChild(child) + "\n";
        std::string document = ReplaceAll(ReadPlayerData("flow-field-affectors.script"), "@CHILDREN@", links);
        if (edit) document = edit(document);
        document = ReplaceAll(document, "@SCALE@", "1.5");
        document = ReplaceAll(document, "@IMAGEMODE@", imageMode);
        const std::string png = PlayFilesToFrame(
            m_folder, name,
            {{"Tessarine.script", document}, {"images/push.png", m_picture}, {"block.obj", kFlowBlockObj}}, 3,
            m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png.empty() ? CoveredArea{} : CoveredCentre(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_picture;
    std::string m_output;
};

TEST_F(PlayerFlowFieldPeerGpuTest, AffectorsGiveThePreviewLinesTheirLength)
{
    const CoveredArea none = Play("none", {});
    const CoveredArea repel = Play("repel", {3});
    const CoveredArea picture = Play("picture", {4});
    const CoveredArea subtracted = Play("subtracted", {4}, "3");
    const CoveredArea sunk = Play("sunk", {3, 5});
    const CoveredArea blocked = Play("blocked", {4, 6});
    EXPECT_EQ(none.count, 0);
    EXPECT_GT(repel.count, 20);
    EXPECT_GT(picture.count, 20);
    // The image pushes every line right and down the rows (the grid's y, as
    // the solver carries a field) from its block corner, subtracted left and up.
    EXPECT_GT(subtracted.count, 20);
    EXPECT_GT(picture.x, subtracted.x + 2.0f);
    EXPECT_GT(picture.y, subtracted.y + 2.0f);
    // The sink stops the lines that start inside it.
    EXPECT_GT(sunk.count, 0);
    EXPECT_LT(sunk.count, repel.count);
    // The block stops the pushed lines that start in it against its faces.
    EXPECT_GT(blocked.count, 0);
    EXPECT_LT(blocked.count, picture.count);
}

// A "Bake Lighting" node linked as the image affector's "Image Node": its
// run-time type number once had the render-to-texture's factor, and the
// affector read it as a render-to-texture node (the player crashed). It gives
// no image, so the affector pushes with its own picture, as unlinked.
TEST_F(PlayerFlowFieldPeerGpuTest, ABakeLightingNodeLinkedAsTheImageGivesNoImage)
{
    const auto linkBake = [](const std::string& document) {
        const std::string bake =
                "\t\t\t<Effect classId=\"685ABACD-B353-4671-A580-761920969FCD\" name=\"Bake\" "
                "guid=\"f10d0000-0000-4000-8000-000000000009\" rect=\"160 120 130 22\">\n"
                "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>\n\t\t\t\t</Time>\n"
                "\t\t\t</Effect>\n";
        const std::string link = "\n\t\t\t\t<InputLinks>\n\t\t\t\t\t<InputLink "
                                 "guid=\"f10d0000-0000-4000-8000-000000000009\" inputName=\"Image Node\"/>\n"
                                 "\t\t\t\t</InputLinks>";
        std::string edited = document;
        const size_t push = edited.find("name=\"Picture Push\"");
        const size_t time = push == std::string::npos ? push : edited.find("</Time>", push);
        const size_t layerEnd = edited.find("\t\t</Layer>");
        if (time == std::string::npos || layerEnd == std::string::npos) return std::string();
        edited.insert(layerEnd, bake);
        edited.insert(time + std::string("</Time>").size(), link);
        return edited;
    };
    ASSERT_FALSE(linkBake(ReadPlayerData("flow-field-affectors.script")).empty());
    const CoveredArea picture = Play("picture", {4});
    const CoveredArea bake = Play("bake", {4}, "0", linkBake);
    EXPECT_GT(picture.count, 20);
    EXPECT_EQ(bake.count, picture.count);
    EXPECT_FLOAT_EQ(bake.x, picture.x);
    EXPECT_FLOAT_EQ(bake.y, picture.y);
}

} // namespace
