// HTR files: header values (orders, units, scale), files refused as invalid (hierarchy order, own parents, two
// roots, section order), frame blocks that promise more than they hold, the Python tool's file read against its
// own segment positions, and the write read back with the caller's scene left untouched.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxHtrFile.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace HtrFileCases {

using namespace Tessarine::fbx;

// Binary mode keeps line endings as stored, so a parser or a text search sees the bytes on disk. A
// path that cannot be opened gives an empty string rather than an error.
std::string HtrReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One hierarchy line. A parent of "GLOBAL" marks the root segment; otherwise it names another
// segment.
struct HtrSeg {
    std::string name;
    std::string parent;
};

// A small file: the header lines given, the hierarchy, base positions in hierarchy order unless `baseOrder`
// lists others, and `frames` lines per segment.
std::string HtrText(const std::string& header, const std::vector<HtrSeg>& segments, int frames,
                    const std::vector<std::string>& baseOrder = {}, const std::string& afterBase = "")
{
    // The header argument is pasted between the DataType line and the hierarchy heading, so each
    // of its lines must bring its own newline.
    std::string s = "# comment\n\n[Header]\nFileType htr\nDataType HTRS\n" + header + "[SegmentNames&Hierarchy]\n";
    for (const auto& seg : segments) s += seg.name + "\t" + seg.parent + "\n";
    s += "[BasePosition]\n";
    std::vector<std::string> order = baseOrder;
    // An empty list means hierarchy order, so passing {"B", "A"} is how a test gets base positions
    // that disagree with the hierarchy.
    if (order.empty()) {
        for (const auto& seg : segments) order.push_back(seg.name);
    }
    // The columns after the name are three translations, three rotations and the bone length: 10
    // units up in Y, no rotation, length 10.
    for (const auto& name : order) s += name + " 0 10 0 0 0 0 10\n";
    // Goes in after the last base position and before the first segment section, which lets a case
    // end the file early.
    s += afterBase;
    for (const auto& seg : segments) {
        s += "[" + seg.name + "]\n";
        // Frame numbers start at 1, while the Z rotation equals the zero-based index. With two
        // frames the lines are "1 1 2 3 0 0 0 1.0" and "2 1 2 3 0 0 1 1.0", so key 1 of a Z
        // rotation curve should hold 1 degree.
        for (int i = 0; i < frames; ++i) s += std::to_string(i + 1) + " 1 2 3 0 0 " + std::to_string(i) + " 1.0\n";
    }
    return s + "[EndOfFile]\n";
}

// Matches two segments with two frames each. Cases that append a header line rely on the trailing
// newline.
const std::string kHtrCounts2x2 = "NumSegments 2\nNumFrames 2\nDataFrameRate 30\n";

class HtrFile : public ::testing::Test {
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
    // Gives a test a fresh manager and scene between reads. Node and curve pointers taken earlier
    // belong to the old scene and must not be used afterwards. The status is cleared last, once
    // the reader that was given its address is gone.
    void Reset()
    {
        TearDown();
        SetUp();
        status = FbxErrorState();
    }

    // Runs open, options and read in the order the reader needs, and returns false at the first
    // step that fails, so a caller learns which step it was only from the status message. The name
    // is what error messages show for the memory block.
    bool Read(const std::string& text, const char* name = "arm.htr", int frameCountOverride = -1)
    {
        reader = std::make_unique<FbxFileReaderHtr>(*manager, 0, &status);
        if (!reader->OpenMemory(text.data(), text.size(), name)) return false;
        if (!reader->GetReadOptions(true)) return false;
        // Set between GetReadOptions and Read, so the read sees the caller's count. The default of
        // -1 leaves the count alone, while 0 would be passed on.
        if (frameCountOverride >= 0) {
            reader->Settings().SetIntOption(MotionOption::kImportFrameCount, frameCountOverride);
        }
        return reader->Read(scene);
    }

    FbxNode* Node(const char* name) { return scene->GetRootNode()->FindChildByName(name, true); }

    // Multiplies whole ticks, so late frames gather no rounding error. The period comes from the
    // current reader's settings, so a Read must have come first since the last Reset.
    FbxTickTime FrameTime(int frame)
    {
        return FbxTickTime(int64_t(frame) * reader->Settings().GetImportFramePeriod().Get());
    }

    // Looks in the first layer of the current animation stack, with axis 0, 1 or 2 for X, Y or Z.
    // The final false asks for no curve to be created, so a channel without keys is not given an
    // empty curve by the lookup.
    FbxAnimCurve* Curve(FbxDouble3Property& property, int axis)
    {
        FbxAnimLayer* layer = static_cast<FbxAnimStack*>(scene->GetCurrentAnimStack())->GetLayer(0);
        const char* channels[3] = {"X", "Y", "Z"};
        return static_cast<FbxAnimCurve*>(property.GetCurve(layer, property.GetNameChars(), channels[axis], false));
    }

    // Each reference line holds a frame, a segment name and a global position. Comparing evaluated
    // global positions, not local channels, lets one reference file serve imports that split the
    // base pose differently.
    void ExpectPositions(const std::string& referencePath, double tolerance)
    {
        std::ifstream in(referencePath);
        int frame = 0, lines = 0;
        std::string name;
        double x, y, z;
        while (in >> frame >> name >> x >> y >> z) {
            ++lines;
            FbxNode* node = Node(name.c_str());
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_NE(node, nullptr) << name;
            const FbxVec4d p = node->EvaluateGlobalTransform(FrameTime(frame)).GetTranslation();
            EXPECT_NEAR(p.x, x, tolerance) << name << " frame " << frame;
            EXPECT_NEAR(p.y, y, tolerance) << name << " frame " << frame;
            EXPECT_NEAR(p.z, z, tolerance) << name << " frame " << frame;
        }
        // Without this, a missing or empty reference file would pass with nothing compared.
        EXPECT_GT(lines, 0);
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxErrorState status;
    // Kept as a member because its settings are still needed after the read, for the frame period.
    std::unique_ptr<FbxFileReaderHtr> reader;
};

TEST_F(HtrFile, HeaderValuesSetOrderUnitsAndScale)
{
    const struct {
        const char* header;
        int order;
        // The check divides the unit's length by the scale factor: inches with ScaleFactor 2.0
        // give 2.54 / 2 = 1.27. An unknown unit such as furlong gives the same 0.1 as a header
        // that names none.
        double lengthFactor; // centimetres per file unit, after the scale factor
        double angleFactor;
        int segments;
        int frames;
    } cases[] = {
            {"EulerRotationOrder XYZ\n", 5, 0.1, 1.0, 0, 0},
            {"EulerRotationOrder YZX\nCalibrationUnits in\n", 1, 2.54, 1.0, 0, 0},
            {"CalibrationUnits in\nScaleFactor 2.0\n", 0, 1.27, 1.0, 0, 0},
            {"RotationUnits Radians\nCalibrationUnits furlong\n", 0, 0.1, 57.29577951308232, 0, 0},
            {"NumSegments 2 NumFrames 10\n", 0, 0.1, 1.0, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        FbxHtrFile file;
        const std::string text = std::string("[Header]\n") + c.header + "[SegmentNames&Hierarchy]\n";
        ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
        ASSERT_TRUE(file.ReadHeaderOnly());
        EXPECT_EQ(file.GetEulerOrder(), c.order);
        EXPECT_NEAR(file.GetLengthFactor() / file.GetScaleFactor(), c.lengthFactor, 1e-12);
        EXPECT_DOUBLE_EQ(file.GetAngleFactor(), c.angleFactor);
        EXPECT_EQ(file.GetSegmentCount(), c.segments);
        EXPECT_EQ(file.GetFrameCount(), c.frames);
    }
    // A base rotation of 1.5707963 radians about Z is 90 degrees.
    FbxHtrFile file;
    // 1.5707963 falls short of a quarter turn by about 2.7e-8 radians, or 1.5e-6 degrees, which
    // the 1e-5 tolerance allows.
    const std::string text = "[Header]\nNumSegments 1\nRotationUnits Radians\n[SegmentNames&Hierarchy]\nA GLOBAL\n"
                             "[BasePosition]\nA 0 0 0 0 0 1.5707963 1\n[A]\n";
    ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
    ASSERT_TRUE(file.Parse());
    EXPECT_NEAR(file.GetSegments()[0]->baseRotation.GetRotationEuler().z, 90.0, 1e-5);
}

TEST_F(HtrFile, RefusesFilesOutsideTheGrammar)
{
    const std::string scaleZero = HtrText(kHtrCounts2x2 + "ScaleFactor 0\n", {{"A", "GLOBAL"}, {"B", "A"}}, 2);
    // S0 to S399, each the child of the one before. There is one root and every parent comes
    // first, so depth is the only thing wrong with this file.
    std::vector<HtrSeg> chain{{"S0", "GLOBAL"}};
    for (int i = 1; i < 400; ++i) chain.push_back({"S" + std::to_string(i), "S" + std::to_string(i - 1)});
    // Each text is meant to break one rule, and the wording in `where` tells the stage that
    // refused it: header, file layout, skeleton or motion.
    const struct {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
            {"segment is its own parent", HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}, {"B", "B"}}, 2),
             "line 27: the skeleton cannot be built"},
            {"parent comes later",
             HtrText("NumSegments 3\nNumFrames 2\n", {{"A", "GLOBAL"}, {"B", "C"}, {"C", "A"}}, 2),
             "line 27: the skeleton cannot be built"},
            {"two roots", HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}, {"B", "GLOBAL"}}, 2),
             "line 27: the skeleton cannot be built"},
            {"hierarchy before header", "[SegmentNames&Hierarchy]\nA GLOBAL\n[Header]\n",
             "line 2: the header cannot be read"},
            {"one segment of two", HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}}, 2), "line 23: the file cannot be read"},
            {"base positions out of order", HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}, {"B", "A"}}, 2, {"B", "A"}),
             "line 26: the file cannot be read"},
            {"end of file before the frames",
             HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}, {"B", "A"}}, 0, {}, "[EndOfFile]\n"),
             "line 27: the file cannot be read"},
            {"unknown rotation order",
             HtrText(kHtrCounts2x2 + "EulerRotationOrder XXY\n", {{"A", "GLOBAL"}, {"B", "A"}}, 2),
             "line 12: the header cannot be read"},
            {"zero scale factor", scaleZero, "line 12: the header cannot be read"},
            {"two billion frames promised, two given",
             HtrText("NumSegments 2\nNumFrames 2000000000\n", {{"A", "GLOBAL"}, {"B", "A"}}, 2),
             "line 28: the motion cannot be read"},
            {"chain 400 deep", HtrText("NumSegments 400\nNumFrames 1\n", chain, 1),
             "line 821: the skeleton cannot be built"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused read may leave part of a scene and a set status behind, so every case starts
        // clean.
        Reset();
        EXPECT_FALSE(Read(c.text));
        EXPECT_EQ(status.GetCode(), 1);
        // The message goes on to name the file, the line the read stopped at and what it was reading.
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted (or invalid) arm.htr: ") + c.where);
    }
}

TEST_F(HtrFile, ToolFileMatchesItsSegmentPositions)
{
    const std::string dir = TessTest::TestDataDir() + "/motion/";
    ASSERT_TRUE(Read(HtrReadText(dir + "arm.htr"))) << status.GetMessage();
    // The search is not recursive, so the reference node must sit directly under the scene root.
    ASSERT_NE(scene->GetRootNode()->FindChildByName("HTR:reference", false), nullptr);
    EXPECT_NEAR(1.0 / reader->Settings().GetImportFramePeriod().GetSecondsDouble(), 30.0, 1e-6);
    ExpectPositions(dir + "arm_htr_positions.txt", 1e-3);
    // The childless segment gets a locked end node; the rest pose carries the reference node's name.
    ASSERT_NE(Node("LowerArm_End"), nullptr);
    EXPECT_NE(FbxHtrFile::FindRestPose(scene, "HTR:reference"), nullptr);
    // Rotation keys are XYZ Euler angles and scaling keys are 1 whatever the file's scale column.
    FbxNode* hips = Node("Hips");
    FbxAnimCurve* scaling = Curve(hips->LclScaling, 0);
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(scaling->KeyGetCount(), 6);
    EXPECT_FLOAT_EQ(scaling->KeyGetValue(5), 1.0f);

    // With the base position in the local values instead of the rotation offset and pre-rotation, every frame
    // adds to the base: the segments land in the same places.
    Reset();
    const std::string text = HtrReadText(dir + "arm.htr");
    // Spelled out instead of calling Read, because the two base pose options have to change after
    // GetReadOptions and before the scene is filled.
    reader = std::make_unique<FbxFileReaderHtr>(*manager, 0, &status);
    ASSERT_TRUE(reader->OpenMemory(text.data(), text.size(), "arm.htr"));
    ASSERT_TRUE(reader->GetReadOptions(true));
    reader->Settings().SetBoolOption(MotionOption::kImportHtrBaseTInOffset, false);
    reader->Settings().SetBoolOption(MotionOption::kImportHtrBaseRInPrerotation, false);
    ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
    EXPECT_EQ(Node("UpperArm")->PivotRotationOffset(0).x, 0.0);
    ExpectPositions(dir + "arm_htr_positions.txt", 1e-3);

    // A caller's lower frame count reads that many keys and skips the other lines of every section.
    Reset();
    ASSERT_TRUE(Read(HtrReadText(dir + "arm.htr"), "arm.htr", 2)) << status.GetMessage();
    EXPECT_EQ(Curve(Node("LowerArm")->LclRotation, 2)->KeyGetCount(), 2);

    // Sections in reverse order fill the same curves.
    const std::string forward = HtrText(kHtrCounts2x2, {{"A", "GLOBAL"}, {"B", "A"}}, 2);
    // The pieces are put back as header to base positions, then section B, then section A, then
    // the end marker.
    const std::size_t a = forward.find("[A]\n"), b = forward.find("[B]\n"), end = forward.find("[EndOfFile]");
    const std::string reversed =
            forward.substr(0, a) + forward.substr(b, end - b) + forward.substr(a, b - a) + forward.substr(end);
    Reset();
    ASSERT_TRUE(Read(reversed)) << status.GetMessage();
    // The second line of B's section carries a Z rotation of 1.
    EXPECT_NEAR(Curve(Node("B")->LclRotation, 2)->KeyGetValue(1), 1.0, 1e-6);
}

TEST_F(HtrFile, WrittenFileReadsBackAndLeavesTheSceneAlone)
{
    const std::string dir = TessTest::TestDataDir() + "/motion/";
    ASSERT_TRUE(Read(HtrReadText(dir + "arm.htr"))) << status.GetMessage();
    FbxNode* upper = Node("UpperArm");
    // Copied by value before the write, to be compared with the same node's pivots afterwards.
    const FbxVec4d offset = upper->PivotRotationOffset(0);
    const FbxVec4d pre = upper->PivotPreRotation(0);
    const int nodes = scene->GetRootNode()->GetChildCount(true);
    Node("Hips")->SetUserFlag(true); // the caller marks the skeleton's root segment

    TessTest::TempFolder folder;
    const std::string path = folder.Disk("ours.htr");
    {
        FbxErrorState writeStatus;
        FbxFileWriterHtr writer(*manager, 0, &writeStatus);
        writer.WriteOptions();
        // Six frames at 30 per second match the imported keys, so the reference positions also fit
        // the written file.
        writer.Settings().SetIntOption(MotionOption::kExportFrameCount, 6);
        writer.Settings().SetExportFrameRate(0, 30.0);
        ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
        ASSERT_TRUE(writer.WriteDocument(scene)) << writeStatus.GetMessage();
        ASSERT_TRUE(writer.CloseFile());
    }
    const std::string text = HtrReadText(path);
    // One search string for four lines, so their order and adjacency are checked too. Three
    // segments means LowerArm_End, added by the import, is not counted.
    EXPECT_NE(text.find("NumSegments 3\nNumFrames 6\nDataFrameRate 30\nEulerRotationOrder ZYX\n"), std::string::npos)
            << text;
    EXPECT_NE(text.find("UpperArm\tHips\n"), std::string::npos);
    EXPECT_EQ(text.find("_End"), std::string::npos) << "end segments are left out";
    EXPECT_NE(text.find("\t1.0\n[EndOfFile]\n"), std::string::npos);

    // Counts all descendants, so a helper node left behind at any depth would show.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), nodes);
    EXPECT_EQ(upper->PivotRotationOffset(0).x, offset.x);
    EXPECT_EQ(upper->PivotPreRotation(0).z, pre.z);

    // The text was already copied out of the file, so only the written data carries over into the
    // new scene.
    Reset();
    ASSERT_TRUE(Read(text, "ours.htr")) << status.GetMessage();
    ExpectPositions(dir + "arm_htr_positions.txt", 1e-3);
}

} // namespace HtrFileCases
