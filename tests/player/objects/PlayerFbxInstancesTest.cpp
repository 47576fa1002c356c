// Imported scenes that show one piece of geometry many times, played
// through the real program: Blender's COLLADA box (tests/data/collada/
// blender_camera_light.dae) shown by 200 more nodes through one library
// node, on a grid left of the frame's centre, and Blender's skinned box
// (blender_sampled.dae, a rig of two bones) shown by 200 more nodes of its
// skin controller, right of it. Each node used to walk and evaluate the
// whole imported scene for its skeleton, so that such scenes cost the
// square or the cube of their size and hung the player; now the file plays
// to its frame, shows the grid's boxes apart and the skinned box, and no
// pass was cut short. Nodes of one skinned mesh bound to one skeleton in
// one pose run one set of skin, normal and tangent passes a frame between
// them, and draw the frame one such node draws.
#include "PlayerTestSupport.h"

#include "support/ColladaInstances.h"
#include "support/Command.h"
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

// assimp-testmodels' box.fbx, whose model places its mesh through a
// geometric offset, shown by 300 more models of its one geometry on a grid
// (tests/tools/fbx_many_models.py). Each model used to get a record of the
// mesh of its own, moved by its offset, and with it a layer, its buffers
// and passes: 2,000 such models took seconds and half a gigabyte. Models
// whose offsets are equal now share one record and layer; the frame is the
// one the same grid draws when every model has a geometry of its own.
TEST(PlayerFbxInstancesGpuTest, ModelsOfOneGeometryShareItsMeshAndDrawAsCopiesWould)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string box = "/usr/share/assimp/models/FBX/box.fbx";
    ASSERT_FALSE(ReadFile(box).empty()) << "assimp-testmodels is needed";
    const std::string document = ReplaceAll(ReplaceAll(ReadPlayerData("objects/fbx-one-scene.script"), "@MODEL@",
                                                       "model.fbx"),
                                            "@SCALE@", "0.6");
    struct Played {
        std::string frame, output;
    };
    const auto play = [&](const std::string& name, const std::string& options) {
        const std::string model = folder.Disk(name + ".fbx");
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/tests/tools/fbx_many_models.py") + " "
                             + ShellQuote(box) + " " + ShellQuote(model) + " 300 --spacing 0.6" + options),
                  0);
        Played played;
        played.frame = PlayFilesToFrame(folder, name,
                                        {{"Tessarine.script", document}, {"scenes/model.fbx", ReadFile(model)}}, 2,
                                        played.output);
        return played;
    };
    const Played shared = play("shared", "");
    const Played own = play("own", " --own-geometry");
    ASSERT_FALSE(shared.frame.empty()) << shared.output;
    ASSERT_FALSE(own.frame.empty()) << own.output;
    EXPECT_NE(shared.output.find("scenes\\model.fbx: 301 mesh nodes share 1 mesh: each mesh is built once"), std::string::npos)
            << shared.output;
    EXPECT_EQ(own.output.find("mesh nodes share"), std::string::npos) << own.output;
    // The grid: boxes in many columns and rows, where the copies put them.
    std::set<int> columns, rows;
    for (const auto& [x, y] : CoveredPixels(shared.frame)) {
        columns.insert(x);
        rows.insert(y);
    }
    EXPECT_GE(columns.size(), 20u) << shared.output;
    EXPECT_GE(rows.size(), 15u) << shared.output;
    EXPECT_EQ(DifferingPixels(ReadFramePixels(shared.frame), ReadFramePixels(own.frame)), 0);
}

// Blender's skinned box shown by 5 more nodes of its skin controller, each
// placed elsewhere but bound to the one rig, so that all six stand where
// the rig puts them. The six share one set of skin, normal and tangent
// passes a frame (the log says so), and the frame is, pixel for pixel, the
// one the file's own node draws alone.
TEST(PlayerFbxInstancesGpuTest, NodesOfOneSkinAndPoseShareItsPassesAndDrawAsOneWould)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string data = TessTest::TestDataDir() + "/collada/";
    const std::string boxes = ReadFile(data + "blender_camera_light.dae");
    const std::string alone = ReadFile(data + "blender_sampled.dae");
    const std::string rigs = RepeatColladaInstance(alone, "#Rig_Box-skin", 5, ColladaInstancing::Direct);
    ASSERT_FALSE(boxes.empty());
    ASSERT_FALSE(rigs.empty());
    const auto play = [&](const std::string& name, const std::string& scene, std::string& output) {
        return PlayFilesToFrame(folder, name,
                                {{"Tessarine.script", ReadPlayerData("objects/fbx-instances.script")},
                                 {"scenes/boxes.dae", boxes},
                                 {"scenes/rigs.dae", scene}},
                                2, output);
    };
    std::string sharedOutput, aloneOutput;
    const std::string shared = play("shared", rigs, sharedOutput);
    const std::string one = play("alone", alone, aloneOutput);
    ASSERT_FALSE(shared.empty()) << sharedOutput;
    ASSERT_FALSE(one.empty()) << aloneOutput;
    EXPECT_NE(sharedOutput.find("6 nodes share one set of skin, normal and tangent passes a frame"), std::string::npos)
            << sharedOutput;
    EXPECT_EQ(aloneOutput.find("share one set"), std::string::npos) << aloneOutput;
    // The skinned box is drawn, right of the centre.
    int right = 0;
    for (const auto& [x, y] : CoveredPixels(shared)) right += x > 36 ? 1 : 0;
    EXPECT_GT(right, 20) << sharedOutput;
    EXPECT_EQ(DifferingPixels(ReadFramePixels(shared), ReadFramePixels(one)), 0);
}
