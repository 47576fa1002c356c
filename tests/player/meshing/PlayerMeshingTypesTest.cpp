// A played document holding a procedural meshing tree: a "Procedural Root"
// with one node of every modelling type below it (a sphere smooth-united
// with a repeated box, a group of noise and code shapes, the displacements,
// domain operators, the volume-sampling types, the two that compute volumes
// of their own, the particle and fluid types). Every node is created
// from its catalogue row and the document plays without a warning; the
// plain root draws nothing, so the frame is the layer's background. The
// same document with one node of a type that is not built shows the record
// the check looks for.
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

} // namespace
