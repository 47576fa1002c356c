// A played document holding a procedural meshing tree: a "Procedural Root"
// with one node of every modelling type below it (a sphere smooth-united
// with a repeated box, a group of noise and code shapes, the displacements,
// domain operators, the volume-sampling types, the two that compute volumes
// of their own, the particle and fluid types). Every node is created
// from its catalogue row and the document plays without a warning; the
// plain root draws nothing, so the frame is the layer's background. The
// same document with one node of a type that is not built shows the record
// the check looks for. The types' own apply steps run in the played
// tree: sides set below the meshing grid's least are brought up to it, each
// with its record, by the step of a shape, a simulation, a melt and a fluid.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kMeshingCellsClass = "0248536C-A620-419B-9A26-A0A51101534E";
// A class GUID that no catalogue row names.
const char* const kMeshingUnbuiltClass = "0248536C-A620-419B-9A26-A0A5110153FF";

TEST(PlayerMeshingTypesGpuTest, ATreeOfEveryModellingTypeLoadsAndPlays)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/meshing-tree.script");
    ASSERT_NE(document.find(kMeshingCellsClass), std::string::npos);
    const struct {
        const char* name;
        std::string text;
        bool complete;
    } cases[] = {
        {"tree", document, true},
        {"unbuilt", Replace(document, kMeshingCellsClass, kMeshingUnbuiltClass), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, c.text, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect") == std::string::npos, c.complete) << output;
        EXPECT_EQ(output.find("WARNING") == std::string::npos, c.complete) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 10, 10), Rgb{51, 102, 153}, 1, "background");
        ExpectRgbNear(PixelRgb(png, 50, 30), Rgb{51, 102, 153}, 1, "background");
    }
}

// The tree with one property of the named node set: its property manager
// (empty, or holding the group's first row) given the group with the row.
std::string MeshingTreeWith(std::string tree, const std::string& node, const std::string& property,
                            const std::string& value)
{
    const size_t at = tree.find("name=\"" + node + "\"");
    const size_t manager = tree.find("<PropertyManager>", at);
    const size_t end = tree.find("</PropertyManager>", manager);
    if (at == std::string::npos || manager == std::string::npos || end == std::string::npos) return tree;
    const std::string row = "<PRP name=\"" + property + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    const size_t group = tree.find("<GRP name=\"Attributes\">", manager);
    if (group != std::string::npos && group < end) {
        const size_t old = tree.find("<PRP name=\"" + property + "\"", group);
        if (old != std::string::npos && old < end) tree.erase(old, tree.find("/>", old) + 2 - old);
        return tree.insert(group + std::string("<GRP name=\"Attributes\">").size(), row);
    }
    return tree.insert(manager + std::string("<PropertyManager>").size(), "<GRP name=\"Attributes\">" + row + "</GRP>");
}

TEST(PlayerMeshingTypesGpuTest, TheTypesOwnStepsBringTheirGridsWithinTheMeshingLimits)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* node;
        const char* property;
        const char* value;
    } cases[] = {
        {"3D Object", "SDF Width", "3"},
        {"Fluid Affector", "Grid Height", "2"},
        {"Reaction-Diffusion", "Simulation Grid Width", "5"},
        {"Melt", "Grid Width", "1"},
    };
    std::string document = ReadPlayerData("meshing/meshing-tree.script");
    for (const auto& c : cases) document = MeshingTreeWith(document, c.node, c.property, c.value);
    std::string output;
    const std::string png = PlayToFrame(folder, "sides", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const std::string record = std::string("node \"") + c.node + "\": \"" + c.property + "\" " + c.value +
                                   " is outside 16..256; clamped to 16";
        EXPECT_NE(output.find(record), std::string::npos) << record << "\n" << output;
    }
}

} // namespace
