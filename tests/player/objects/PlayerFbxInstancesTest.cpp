// Imported scenes that show one piece of geometry many times, played
// through the real program: Blender's COLLADA box (tests/data/collada/
// blender_camera_light.dae) shown by 200 more nodes through one library
// node, on a grid left of the frame's centre, and Blender's skinned box
// (blender_sampled.dae, a rig of two bones) shown by 200 more nodes of its
// skin controller, right of it. Each node used to walk and evaluate the
// whole imported scene for its skeleton, so that such scenes cost the
// square or the cube of their size and hung the player; now the file plays
// to its frame, shows the grid's boxes apart and the skinned box, and no
// pass was cut short.
#include "PlayerTestSupport.h"

#include "support/ColladaInstances.h"
#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace TessTest;

TEST(PlayerFbxInstancesGpuTest, ManyNodesOfOneGeometryPlayAndShow)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string data = TessTest::TestDataDir() + "/collada/";
    const std::string boxes =
            RepeatColladaInstance(ReadFile(data + "blender_camera_light.dae"), "#Cube-mesh", 200,
                                  ColladaInstancing::LibraryNode, 4.0);
    const std::string rigs = RepeatColladaInstance(ReadFile(data + "blender_sampled.dae"), "#Rig_Box-skin", 200,
                                                  ColladaInstancing::Direct);
    ASSERT_FALSE(boxes.empty());
    ASSERT_FALSE(rigs.empty());
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "instances",
                                               {{"Tessarine.script", ReadPlayerData("objects/fbx-instances.script")},
                                                {"scenes/boxes.dae", boxes},
                                                {"scenes/rigs.dae", rigs}},
                                               1, output);
    ASSERT_FALSE(frame.empty()) << output;
    // The grid: boxes in several columns and rows, apart from each other;
    // the skinned box right of the centre.
    std::set<int> columns, rows;
    int left = 0, right = 0;
    for (const auto& [x, y] : CoveredPixels(frame)) {
        if (x < 28) {
            ++left;
            columns.insert(x);
            rows.insert(y);
        } else if (x > 36) {
            ++right;
        }
    }
    EXPECT_GE(columns.size(), 3u) << output;
    EXPECT_GE(rows.size(), 3u) << output;
    EXPECT_LT(size_t(left), columns.size() * rows.size()) << "the boxes run together\n" << output;
    EXPECT_GT(right, 20) << output;
    for (const char* fault : {"Quit requested", "unable to load", "Object layer not found"})
        EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
}
