// BVH files: hierarchies refused as invalid (channel counts, nesting, grammar), frame times and rates, channel
// semantics, frame lines that promise more than they hold, Blender 3.4's file read against Blender's own joint
// positions, our written file read by Blender and assimp, and a write that leaves the caller's scene untouched.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxBvhFile.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace BvhFileCases {

using namespace Tessarine::fbx;

// Reads fixtures as well as files the tests have just written. A file that cannot be opened gives
// an empty string, so the failure appears in the check that follows.
std::string BvhReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A root with the given CHANNELS line and body, an End Site, and the motion part.
std::string BvhSmall(const std::string& channels, const std::string& frames, const std::string& lines,
                     const std::string& frameTime = "0.04")
{
    // The frame count is a text independent of the frame lines, so a test can promise more than it
    // delivers, such as "3" with two full lines and a short one. The header ends at the thirteenth
    // line and the first frame is the fourteenth; the expected messages below depend on that
    // count.
    return "HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS " + channels
           + "\n  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: " + frames + "\nFrame Time: " + frameTime
           + "\n" + lines;
}

// (frame, joint name) -> world position.
using BvhPositions = std::map<std::pair<int, std::string>, FbxVec4d>;

// Each row is a frame, a name without blanks and three numbers. Reading stops at the first row
// that does not fit, and a file that cannot be opened gives an empty map, which the position check
// refuses.
BvhPositions BvhReadPositions(const std::string& path)
{
    BvhPositions out;
    std::ifstream in(path);
    int frame = 0;
    std::string name;
    double x, y, z;
    while (in >> frame >> name >> x >> y >> z) out[{frame, name}] = FbxVec4d(x, y, z);
    return out;
}

// Gives each test a new manager and scene. Tests that loop over cases call TearDown and SetUp by
// hand between them, after which node, curve and scene pointers from the earlier case are no
// longer valid. The framework's own TearDown then matches the last manual SetUp.
class BvhFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "Scene");
    }
    void TearDown() override
    {
        reader.reset(); // its settings belong to the manager
        manager->Destroy();
    }

    // Reads the bytes through the BVH reader into `scene`; false with the status message on failure.
    bool Read(const std::string& text, const char* name = "walk.bvh", int frameCountOverride = -1)
    {
        // The reader stays a member after the read because the frame times come from its settings.
        // It reports into the shared status object, and the name given below is what appears in
        // its messages.
        reader = std::make_unique<FbxFileReaderBvh>(*manager, 0, &status);
        if (!reader->OpenMemory(text.data(), text.size(), name)) return false;
        if (!reader->GetReadOptions(true)) return false;
        // Applied after the options are loaded and before the scene is read. The default of -1
        // leaves the count alone, whereas 0 would count as an override.
        if (frameCountOverride >= 0) {
            reader->Settings().SetIntOption(MotionOption::kImportFrameCount, frameCountOverride);
        }
        return reader->Read(scene);
    }

    // Searches the whole tree below the scene root and gives null when the name is absent.
    FbxNode* Node(const char* name) { return scene->GetRootNode()->FindChildByName(name, true); }

    // Returns the curve on the first layer of the current stack, for axis 0, 1 or 2. The last
    // argument of the lookup asks for no curve to be created, so null means that the channel was
    // never animated, and looking does not alter the scene.
    FbxAnimCurve* Curve(FbxNode* node, bool rotation, int axis)
    {
        FbxObject* stack = scene->GetCurrentAnimStack();
        if (stack == nullptr) return nullptr;
        FbxAnimLayer* layer = static_cast<FbxAnimStack*>(stack)->GetLayer(0);
        FbxDouble3Property& p = rotation ? node->LclRotation : node->LclTranslation;
        const char* channels[3] = {"X", "Y", "Z"};
        return static_cast<FbxAnimCurve*>(p.GetCurve(layer, p.GetNameChars(), channels[axis], false));
    }

    // Multiplies whole ticks, so later frames gather no rounding error and fall exactly on
    // multiples of the period. It needs a reader, so a read has to come first.
    FbxTickTime FrameTime(int frame)
    {
        const FbxTickTime period = reader->Settings().GetImportFramePeriod();
        return FbxTickTime(int64_t(frame) * period.Get());
    }

    // Every joint's world position per frame, keyed like the reference files.
    void ExpectPositions(const BvhPositions& expected, double tolerance)
    {
        // Without this an unreadable reference file would make the loop below run zero times and
        // the check pass. A failed assertion leaves this helper but not the test that called it.
        ASSERT_FALSE(expected.empty());
        for (const auto& [key, position] : expected) {
            FbxNode* node = Node(key.second.c_str());
            ASSERT_NE(node, nullptr) << key.second;
            const FbxVec4d p = node->EvaluateGlobalTransform(FrameTime(key.first)).GetTranslation();
            EXPECT_NEAR(p.x, position.x, tolerance) << key.second << " frame " << key.first;
            EXPECT_NEAR(p.y, position.y, tolerance) << key.second << " frame " << key.first;
            EXPECT_NEAR(p.z, position.z, tolerance) << key.second << " frame " << key.first;
        }
    }

    // Writes the scene's skeleton as BVH with the given frame count; the file's text.
    std::string Write(const std::string& path, int frames, double rate = 24.0)
    {
        // The caller marks the skeleton's root joint.
        Node("Hips")->SetUserFlag(true);
        // A status of its own keeps writer errors apart from those of the reader.
        FbxErrorState writeStatus;
        FbxFileWriterBvh writer(*manager, 0, &writeStatus);
        writer.WriteOptions();
        // The count and rate are set once the options exist and before the document is written:
        // the rate of 24 is what becomes a frame time of 0.0416667 in the text. The checks here
        // are EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        writer.Settings().SetIntOption(MotionOption::kExportFrameCount, frames);
        writer.Settings().SetExportFrameRate(0, rate);
        EXPECT_TRUE(writer.CreateOutputFile(path.c_str()));
        EXPECT_TRUE(writer.WriteDocument(scene)) << writeStatus.GetMessage();
        EXPECT_TRUE(writer.CloseFile());
        // Read after closing, when buffered output has reached the disk.
        return BvhReadFile(path);
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    // Readers hold a pointer to this object. It is declared before the reader and so outlives it.
    // SetUp does not clear it, which is why the looping tests assign a new one.
    FbxErrorState status;
    std::unique_ptr<FbxFileReaderBvh> reader;
};

TEST_F(BvhFile, RefusesHierarchiesOutsideTheGrammar)
{
    // Nests 400 joints, J0 to J399, each taking four lines after the five of the root. The
    // expected stop is at J257, whose line is 5 + 256 * 4 + 1 = 1030 of the text, so the reader
    // gives up long before the innermost joint.
    std::string deep = "HIERARCHY\nROOT J0\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    for (int i = 1; i < 400; ++i) {
        deep += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    }
    for (int i = 0; i < 400; ++i) deep += "}\n";
    deep += "MOTION\nFrames: 0\nFrame Time: 0.04\n";
    // The expected numbers run on from a first pass over the hierarchy and header and so are
    // higher than the position in the text. The CHANNELS line is fifth in the small file and is
    // reported as 14 + 5 = 19; in the nested file 2005 + 1030 gives 3,035. Adding or removing a
    // line in these texts moves the numbers.
    const struct {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
            {"no HIERARCHY first", "ROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\nFrames: 0\nFrame Time: 0.04\n",
             "line 10: the hierarchy cannot be read"},
            {"seven channels",
             BvhSmall("7 Xposition Yposition Zposition Xrotation Yrotation Zrotation Xrotation", "1",
                      "0 0 0 0 0 0 0\n"),
             "line 19: the hierarchy cannot be read"},
            {"huge channel count", BvhSmall("2147483647 Xposition", "1", "0\n"),
             "line 19: the hierarchy cannot be read"},
            {"negative channel count", BvhSmall("-3 Xrotation", "1", "0\n"), "line 19: the hierarchy cannot be read"},
            {"unknown channel word", BvhSmall("3 Zrotation Wrotation Yrotation", "1", "0 0 0\n"),
             "line 19: the hierarchy cannot be read"},
            {"joint nested 400 deep", deep, "line 3,035: the hierarchy cannot be read"},
            {"stray line in a body",
             "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nBONE B\n}\nMOTION\nFrames: 0\nFrame Time: 0.04\n",
             "line 17: the hierarchy cannot be read"},
            {"no motion header", "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\n",
             "line 7: the header cannot be read"},
            {"two joints named alike",
             "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT B\n{\nOFFSET 0 1 0\n"
             "CHANNELS 0\n}\nJOINT B\n{\nOFFSET 0 1 0\nCHANNELS 0\n}\n}\nMOTION\nFrames: 0\n"
             "Frame Time: 0.04\n",
             "line 39: a node name is used twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Cleared so that an error left by the previous case cannot stand in for one this case
        // failed to report.
        status = FbxErrorState();
        EXPECT_FALSE(Read(c.text));
        EXPECT_EQ(status.GetCode(), 1);
        // The message goes on to name the file, the line the read stopped at and what it was reading.
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted (or invalid) walk.bvh: ") + c.where);
    }
}

TEST_F(BvhFile, FrameTimeSetsTheImportRate)
{
    // The file's times are rounded: 1 / 0.0333333 is 30.00003 and 1 / 0.041667 is 23.9998. The
    // tolerance of 1e-6 below is tighter than that, so the reader has to settle on the whole rate
    // and not just take the reciprocal.
    const struct {
        const char* frameTime;
        double rate; // of the import motion time
    } cases[] = {{"0.0333333", 30.0}, {"0.04", 25.0}, {"0.041667", 24.0}, {"0.0166667", 60.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        TearDown();
        SetUp();
        ASSERT_TRUE(Read(BvhSmall("3 Zrotation Xrotation Yrotation", "2", "0 0 0\n1 2 3\n", c.frameTime)))
                << status.GetMessage();
        const double seconds = reader->Settings().GetImportFramePeriod().GetSecondsDouble();
        EXPECT_NEAR(1.0 / seconds, c.rate, 1e-6);
        // The count comes from the file's "Frames:" line and is left in the settings by the read.
        EXPECT_EQ(reader->Settings().GetIntOption(MotionOption::kImportFrameCount), 2);
    }
}

TEST_F(BvhFile, ChannelsReplaceTheOffsetAndRotationsStayContinuous)
{
    // The root's positions replace its offset; the child's rotation crosses 180 degrees between frames.
    const std::string text =
            "HIERARCHY\nROOT Hips\n{\n OFFSET 5 5 5\n CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
            "Yrotation\n JOINT Arm\n {\n  OFFSET 0 3 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n  End Site\n  {\n"
            "   OFFSET 0 2 0\n  }\n }\n}\nMOTION\nFrames: 3\nFrame Time: 0.04\n"
            "10 90 0 0 0 0 179 0 0\n10 90 0 0 0 0 -179 0 0\n10 90 0 0 0 0 -170 0 0\n";
    ASSERT_TRUE(Read(text)) << status.GetMessage();
    FbxNode* hips = Node("Hips");
    FbxNode* arm = Node("Arm");
    ASSERT_NE(hips, nullptr);
    ASSERT_NE(arm, nullptr);
    // An End Site has no name in the file; its node takes the parent's name with "_End" added.
    ASSERT_NE(Node("Arm_End"), nullptr);
    const double expectedT[3] = {10, 90, 0};
    for (int axis = 0; axis < 3; ++axis) {
        FbxAnimCurve* t = Curve(hips, false, axis);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->Evaluate(FrameTime(1)), expectedT[axis], 1e-4);
    }
    // Three equal positions keep only their first and last keys.
    EXPECT_EQ(Curve(hips, false, 0)->KeyGetCount(), 2);
    // A rotation-only joint gets no translation keys and stays at its offset.
    FbxAnimCurve* armT = Curve(arm, false, 1);
    // Either no curve or a curve without keys is accepted, since both leave the joint at its
    // static translation.
    EXPECT_TRUE(armT == nullptr || armT->KeyGetCount() == 0);
    double t[3];
    arm->LclTranslation.Get(t);
    EXPECT_DOUBLE_EQ(t[1], 3.0);
    FbxAnimCurve* z = Curve(arm, true, 2);
    ASSERT_NE(z, nullptr);
    // The file holds 179, -179 and -170. Adding 360 to the last two gives 181 and 190, so the arm
    // turns 2 degrees between the first frames; with the values as written, interpolation would
    // swing it back through 358 degrees.
    EXPECT_NEAR(z->Evaluate(FrameTime(0)), 179.0, 1e-3);
    EXPECT_NEAR(z->Evaluate(FrameTime(1)), 181.0, 1e-3);
    EXPECT_NEAR(z->Evaluate(FrameTime(2)), 190.0, 1e-3);
    // The child sits 3 up from the root, whose positions are the frame's, whatever the root's OFFSET.
    const FbxVec4d p = arm->EvaluateGlobalTransform(FrameTime(0)).GetTranslation();
    EXPECT_NEAR(p.x, 10.0, 1e-6);
    // 90 from the frame plus the arm's offset of 3. Adding the root's OFFSET of 5 as well would
    // give 98.
    EXPECT_NEAR(p.y, 93.0, 1e-6);
}

TEST_F(BvhFile, FrameLinesShorterThanPromisedKeepTheCompleteFrames)
{
    // The keys field is the number of complete frames before the first bad line. In the last row
    // it is 0 although the second line is whole, because reading stops at the short line and does
    // not skip over it.
    const struct {
        const char* what;
        const char* frames;
        const char* lines;
        int keys;
        const char* where;
    } cases[] = {
            {"two billion frames promised, two given", "2000000000", "1 2 3\n4 5 6\n", 2,
             "line 29: the motion cannot be read"},
            {"last line short", "3", "1 2 3\n4 5 6\n7 8\n", 2, "line 30: the motion cannot be read"},
            {"first line short", "2", "1 2\n4 5 6\n", 0, "line 28: the motion cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        status = FbxErrorState();
        // The read fails and still leaves the joints and the keys gathered so far in the scene,
        // which the checks below look at. The curve has to exist even when it holds no keys.
        EXPECT_FALSE(Read(BvhSmall("3 Zrotation Xrotation Yrotation", c.frames, c.lines)));
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted (or invalid) walk.bvh: ") + c.where);
        FbxAnimCurve* z = Curve(Node("Hips"), true, 2);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->KeyGetCount(), c.keys);
    }
    // A caller's lower frame count is set back to the file's by the hierarchy pass: every frame is read.
    TearDown();
    SetUp();
    ASSERT_TRUE(Read(BvhSmall("3 Zrotation Xrotation Yrotation", "3", "1 2 3\n4 5 6\n7 8 9\n"), "walk.bvh", 1));
    // The z values are 1, 4 and 7. They differ, so no key is dropped as it would be in a run of
    // equal values, and the key count equals the number of frames read.
    EXPECT_EQ(Curve(Node("Hips"), true, 2)->KeyGetCount(), 3);
}

TEST_F(BvhFile, BlenderFileMatchesBlenderJointPositions)
{
    const std::string dir = TessTest::TestDataDir() + "/motion/";
    ASSERT_TRUE(Read(BvhReadFile(dir + "blender_walk.bvh"))) << status.GetMessage();
    // Not a recursive search: this node has to be a direct child of the scene root, above the
    // file's own joints.
    ASSERT_NE(scene->GetRootNode()->FindChildByName("BVH:reference", false), nullptr);
    ExpectPositions(BvhReadPositions(dir + "blender_walk_positions.txt"), 1e-4);
}

TEST_F(BvhFile, WrittenFileReadsBackAndIsReadByPeers)
{
    const std::string dir = TessTest::TestDataDir() + "/motion/";
    ASSERT_TRUE(Read(BvhReadFile(dir + "blender_walk.bvh"))) << status.GetMessage();
    FbxNode* hips = Node("Hips");
    ASSERT_NE(hips, nullptr);
    // The caller's scene before the write.
    const int children = scene->GetRootNode()->GetChildCount(true);
    // Values are copied out before the write, so the comparison afterwards does not depend on the
    // state of the nodes.
    double before[3];
    hips->LclRotation.Get(before);
    const FbxVec4d post = Node("Spine")->PivotPostRotation(0);

    TessTest::TempFolder folder;
    const std::string path = folder.Disk("ours_walk.bvh");
    const std::string text = Write(path, 12);
    // When the variable names a folder, the file just written is also put there, so that the
    // checked-in copy Blender reads can be renewed. Normal runs leave it unset and skip this.
    if (const char* out = std::getenv("TESS_MOTION_FIXTURES")) {
        std::ofstream(std::string(out) + "/ours_walk.bvh", std::ios::binary) << text;
    }
    EXPECT_NE(text.find("HIERARCHY\nROOT Hips\n{\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation"), std::string::npos);
    EXPECT_NE(text.find("MOTION\nFrames:\t12\nFrame Time:\t0.0416667\n"), std::string::npos) << text;

    // Untouched: same nodes, same values, no pivot reset.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), children);
    double after[3];
    hips->LclRotation.Get(after);
    // Compared exactly: the write must not change the values at all, not even by a rounding.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(before[i], after[i]);
    const FbxVec4d postAfter = Node("Spine")->PivotPostRotation(0);
    EXPECT_EQ(post.x, postAfter.x);
    EXPECT_EQ(post.z, postAfter.z);

    // Our file read back gives Blender's joint positions again.
    const BvhPositions expected = BvhReadPositions(dir + "blender_walk_positions.txt");
    // Starts over with an empty scene, so the joints found below can come only from our text. The
    // node pointers taken earlier end here; the text and the expected positions are plain copies
    // and stay usable.
    TearDown();
    SetUp();
    ASSERT_TRUE(Read(text)) << status.GetMessage();
    // Ten times looser than for Blender's own file, because these positions have also been through
    // the rounding of our written numbers.
    ExpectPositions(expected, 1e-3);

    // Blender's reading of our checked-in file (made by make_blender_reads_ours.py) agrees as well.
    const BvhPositions blender = BvhReadPositions(dir + "ours_walk_blender_positions.txt");
    ExpectPositions(blender, 1e-3);

    // Comes last because skipping leaves the test at once; the checks above have run by then, and
    // a failure among them still counts.
    if (TessTest::RunCommand("command -v assimp > /dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is missing";
    EXPECT_EQ(TessTest::RunCommand("assimp info '" + path + "'"), 0);
    const std::string info = TessTest::Capture("assimp info '" + path + "'");
    EXPECT_NE(info.find("Hips"), std::string::npos) << info;
    EXPECT_NE(info.find("ArmL"), std::string::npos) << info;
    EXPECT_NE(info.find("Animation Channels: 3"), std::string::npos) << info;
}

TEST_F(BvhFile, WritersReportMissingRootsAndBlankNames)
{
    TessTest::TempFolder folder;
    // Two children under the scene root: no single skeleton.
    FbxNode* a = FbxNode::Create(manager, "A");
    FbxNode* b = FbxNode::Create(manager, "B");
    scene->GetRootNode()->AddChild(a);
    scene->GetRootNode()->AddChild(b);
    // The order of the rows matters. The first two need A and B side by side under the scene root,
    // and the later two rearrange the same tree for good.
    const struct {
        bool htr;
        bool blankName;
        const char* message;
    } cases[] = {
            {false, false, "Can not find root node"},
            {true, false, "Can not find root node"},
            {false, true, "Spaces are not allowed in BVH node names:\n    Left Arm"},
            {true, true, "Spaces are not allowed in HTR node names:\n    Left Arm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Runs for the third row and not again for the fourth, where B is already below A. The
        // tree becomes A, B, "Left Arm" with A marked as the skeleton's root, so the root is found
        // and the blank in the name is what stops the writer.
        if (c.blankName && b->GetParent() != a) {
            a->AddChild(b);
            a->SetUserFlag(true);
            b->AddChild(FbxNode::Create(manager, "Left Arm"));
        }
        FbxErrorState writeStatus;
        // Held through the common base so that both formats go through the same calls and have to
        // fail in the same way.
        std::unique_ptr<FbxFileWriterMotion> writer;
        if (c.htr) {
            writer = std::make_unique<FbxFileWriterHtr>(*manager, 0, &writeStatus);
        } else {
            writer = std::make_unique<FbxFileWriterBvh>(*manager, 0, &writeStatus);
        }
        writer->WriteOptions();
        // Creating the file succeeds even for these scenes; the refusal comes from writing the
        // document.
        ASSERT_TRUE(writer->CreateOutputFile(folder.Disk(c.htr ? "x.htr" : "x.bvh").c_str()));
        EXPECT_FALSE(writer->WriteDocument(scene));
        EXPECT_EQ(writeStatus.GetCode(), 1);
        EXPECT_STREQ(writeStatus.GetMessage(), c.message);
        // Closed after the failed write too, since the first and third rows use the same file
        // name, as do the second and fourth.
        writer->CloseFile();
    }
}

TEST_F(BvhFile, LinesAreWrittenInTheFormatsGrammar)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("lines.bvh");
    {
        FbxBvhFile file;
        ASSERT_TRUE(file.Open(path.c_str(), "w"));
        // The last argument selects the order of the rotation channels: false gives Z Y X for the
        // root, true gives Z X Y for the arm. The number before the flags is the nesting depth,
        // two blanks of indent each. Offset components as small as 0.00001 are written as 0.
        file.WriteJointHeader("Hips", true, FbxVec4d(0.000001, -2.5, 1e-5), 0, true, false);
        file.WriteJointHeader("Arm", false, FbxVec4d(0, 1, 0), 1, true, true);
        // The end site writes both of its braces itself, so just two joint ends follow, for the
        // arm at depth 1 and the root at depth 0.
        file.WriteEndSite(FbxVec4d(0, 0.5, 0), 2);
        file.WriteJointEnd(1);
        file.WriteJointEnd(0);
        file.WriteMotionHeader(1, 1.0 / 30.0);
        // The rotations are written in the array's order whatever the channel line says, so the
        // caller has to arrange them. Unlike an offset, a tiny value is kept here and appears as
        // 1e-07.
        const double r[3] = {90, -0.5, 1e-7};
        file.WriteJointValues(true, FbxVec4d(1, 2, 3), r, true);
        // With false first, the position is left out and the three rotations alone are written,
        // matching the arm's three channels. Each value is followed by a blank, so the frame line
        // ends in one.
        file.WriteJointValues(false, FbxVec4d(1, 2, 3), r, true);
        file.WriteFrameEnd();
        // Closed before the comparison so that the whole text is on disk when it is read back.
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(BvhReadFile(path), "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 -2.5 0\n"
                                 "  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
                                 "  JOINT Arm\n  {\n    OFFSET 0 1 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                                 "    End Site\n    {\n      OFFSET 0 0.5 0\n    }\n  }\n}\n"
                                 "MOTION\nFrames:\t1\nFrame Time:\t0.0333333\n1 2 3 90 -0.5 1e-07 90 -0.5 1e-07 \n");
}

} // namespace BvhFileCases
