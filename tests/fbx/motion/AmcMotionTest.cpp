// Acclaim AMC motions: the header pass (format, rate, frame range), frames read into bone curves and filtered,
// their refusals, and the curves attached to the skeleton's nodes.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/motion/FbxAmcFile.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

using namespace Tessarine::fbx;

namespace {

// Reads the file as bytes, so line ends reach the parser unchanged. A file that cannot be opened
// gives an empty string, and the failure shows up in the test that uses the text.
std::string AmcFixture(const char* name)
{
    std::ifstream in(TessTest::SourceDir() + "/tests/data/motion/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns a manager with one scene, and the skeleton that carries bones and curves from the ASF
// reader to the AMC reader. The skeleton is a member, so it is destroyed after the destructor
// body, when the manager is already gone.
struct AmcScene {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "s");
    FbxAsfSkeleton skeleton;
    ~AmcScene() { manager->Destroy(); }

    // The flags baseT and baseR go to the skeleton reader. The tests that call ReadMotion directly
    // pass it the same pair of values for the same skeleton.
    bool LoadSkeleton(const char* asf, bool baseT = true, bool baseR = true)
    {
        FbxAsfFile file;
        const std::string text = AmcFixture(asf);
        return file.OpenMemory(text.data(), text.size()) && file.ReadSkeleton(skeleton, true, baseT, baseR);
    }
};

TEST(AmcMotionTest, HeaderPassFindsRateRangeAndRefusesFormats)
{
    // Five frame numbers, of which the last two have no bone lines; a bare number is enough to
    // count as a frame.
    const std::string frames = "1\nroot 0 0 0 0 0 0\n2\nroot 0 0 0 0 0 0\n3\nroot 0 0 0 0 0 0\n4\n5\n";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        long long first, count;
        // 0 stands for a text without a rate line, in which case rateFound must be false.
        double rate;
    } cases[] = {
        {"range shorter than the frames", ":SAMPLES-PER-SECOND 60\n:FRAME-RANGE 1-3\n" + frames, true, 1, 3, 60},
        {"range last before first is ignored", ":FRAME-RANGE 4-1\n" + frames, true, 0, 5, 0},
        {"range with blanks", ":FRAME-RANGE 2 - 9\n" + frames, true, 2, 5, 0},
        {"first-frame indexed format", ":FORMAT FIRSTFRAME-INDEXED\n" + frames, false, 0, 0, 0},
        {"another format word", ":FORMAT ABC\n" + frames, true, 0, 5, 0},
        {"format without a word", ":FORMAT\n" + frames, false, 0, 0, 0},
        {"a line that is no frame", ":DEGREES\nroot 0 0 0\n", false, 0, 0, 0},
    };
    // The frame count is the smaller of the stated range and the frames present. The range 1-3
    // gives 3 of the 5 frames, while 2 - 9 spans 8 but only 5 exist. The reversed range 4-1 falls
    // back to first 0 and all 5 frames. An unknown format word passes, but a missing one is
    // refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxAmcFile file;
        ASSERT_TRUE(file.OpenMemory(c.text.data(), c.text.size()));
        FbxAmcHeader header;
        ASSERT_EQ(file.ReadHeader(header), c.ok);
        // After a refusal the header's fields have no meaning to compare.
        if (!c.ok) continue;
        EXPECT_EQ(header.first, c.first);
        EXPECT_EQ(header.frames, c.count);
        EXPECT_EQ(header.rateFound, c.rate > 0);
        if (c.rate > 0) { EXPECT_DOUBLE_EQ(header.rate, c.rate); }
    }
}

TEST(AmcMotionTest, FramesBecomeKeysMatchingThePythonReading)
{
    // walk.expected.txt is the Python tool's reading of walk.amc: frame lines, then "bone channel=value ...".
    std::map<std::string, std::vector<double>> expected;
    // Every pair is appended under "bone_channel", so position k in a vector is the value at frame
    // k. A line "lfemur rx=1.5", for example, adds 1.5 to the vector "lfemur_rx".
    std::istringstream lines(AmcFixture("walk.expected.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string bone;
        words >> bone;
        if (bone == "frame") continue;
        for (std::string pair; words >> pair;) {
            const size_t eq = pair.find('=');
            expected[bone + "_" + pair.substr(0, eq)].push_back(std::stod(pair.substr(eq + 1)));
        }
    }
    AmcScene s;
    ASSERT_TRUE(s.LoadSkeleton("walk.asf"));
    FbxAmcFile file;
    const std::string text = AmcFixture("walk.amc");
    ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
    FbxAmcHeader header;
    // Both passes run on one opened file with no rewind between them: ReadMotion finds the frames
    // again by itself after the header pass.
    ASSERT_TRUE(file.ReadHeader(header));
    EXPECT_EQ(header.frames, 5);
    // The take starts at 0 seconds with a step of 1 / 120 second, taken from the header's rate.
    // The division relies on the rate line being there, since a header without one gives no usable
    // rate.
    ASSERT_TRUE(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / header.rate, header.frames, true, true));

    // Varying rotations keep one key per frame; with the rest pose in the pre-rotations the keys are the file's
    // values. Constant channels lose their inner keys (the first and last stay).
    struct Channel {
        // The curve index runs 0 to 2 for translation x, y, z and 3 to 5 for rotation x, y, z, so
        // "rz" is curve 5. The key names the same channel in the expected values.
        const char* bone;
        int curve;
        const char* key;
        bool varies;
    } channels[] = {{"lfemur", 3, "lfemur_rx", true},   {"lfemur", 5, "lfemur_rz", false},
                    {"ltibia", 3, "ltibia_rx", true},   {"root", 4, "root_ry", true},
                    {"upperback", 5, "upperback_rz", false}, {"lowerback", 3, "lowerback_rx", false}};
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.key);
        FbxAsfBone* bone = s.skeleton.FindByName(c.bone);
        ASSERT_NE(bone, nullptr);
        FbxAnimCurve* curve = bone->curves[c.curve];
        ASSERT_NE(curve, nullptr);
        const std::vector<double>& values = expected[c.key];
        // One value per frame; this also catches a misspelt key, for which the map would create an
        // empty vector.
        ASSERT_EQ(values.size(), 5u);
        if (c.varies) {
            ASSERT_EQ(curve->KeyGetCount(), 5);
            for (int k = 0; k < 5; ++k) EXPECT_NEAR(curve->KeyGetValue(k), values[size_t(k)], 1e-4);
        } else {
            // The filter may leave one key or two on a constant channel, so only the upper limit
            // and the value are checked.
            EXPECT_LE(curve->KeyGetCount(), 2);
            EXPECT_NEAR(curve->KeyGetValue(0), values[0], 1e-4);
        }
    }
    // Root translations are in the skeleton's length units: 0.5 at 0.45 inches per unit.
    FbxAnimCurve* tx = s.skeleton.root->curves[0];
    ASSERT_NE(tx, nullptr);
    // That is about 2.822 centimetres; 2.54 turns inches into centimetres.
    EXPECT_NEAR(tx->KeyGetValue(0), 0.5 * 2.54 / 0.45, 1e-4);
    // Key 4 lies four steps after the start, because the start was given as 0 and not taken from
    // the file's frame range.
    EXPECT_EQ(tx->KeyGetTime(4).Get(), FbxTickTime::kTicksPerSecond * 4 / 120);

    // The curves go onto the nodes' "Lcl" properties in the named stack.
    FbxAnimStack* stack = FbxAnimStack::CreateIn(s.scene, "Take");
    // The stack and its layer have to exist before BuildNodes, which gets only the stack's name
    // and attaches the curves there.
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(s.scene, "Layer0");
    stack->AddMember(layer);
    FbxNode* root = s.skeleton.BuildNodes(s.scene, "Take", false, true, true);
    ASSERT_NE(root, nullptr);
    FbxObject* node = root->LclTranslation.GetCurveNodeInLayer(reinterpret_cast<FbxObject*>(layer), false);
    ASSERT_NE(node, nullptr);
    // The node holds the very curve object the reader made, not a copy. That is why its pointer
    // was fetched before BuildNodes.
    EXPECT_EQ(static_cast<FbxAnimCurveNode*>(node)->GetCurve(0), tx);
    // The bone gives its curve up once the node has it, so there is a single holder and a later
    // build cannot attach it twice.
    EXPECT_EQ(s.skeleton.root->curves[0], nullptr);
}

// ReadMotion is called here without a header pass, so it has to refuse an unsupported format on
// its own. A root named twice in a frame is reported with the same message as a bone that does not
// exist.
TEST(AmcMotionTest, RefusesBadFramesAndKeepsOneFramePoseInLocalValues)
{
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        // The complete text of the last error, with its line end; empty when the read succeeds.
        const char* error;
    } cases[] = {
        {"unknown bone", "1\nroot 0 0 0 0 0 0\nnobody 1 2 3\n", false, "Unknown bone name (nobody)\n"},
        {"root twice in a frame", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n", false, "Unknown bone name (root)\n"},
        {"first-frame indexed", ":FORMAT FIRSTFRAME-INDEXED\n1\n", false, "Unsupported DOF line format\n"},
        {"a frame number too large for time", "1e300\nroot 0 0 0 0 0 0\n", false, "Unknown keyword\n"},
        {"one frame", ":UNKNOWN-THING\n1\nroot 1 2 3 0 0 0\nlowerback 10 0 0\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmcScene s;
        // Both base flags are off here and in the ReadMotion call below.
        ASSERT_TRUE(s.LoadSkeleton("walk.asf", false, false));
        FbxAmcFile file;
        ASSERT_TRUE(file.OpenMemory(c.text, std::strlen(c.text)));
        // No frame count is known without a header, so 0 is passed, and the reader still takes the
        // frames it finds.
        EXPECT_EQ(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / 30, 0, false, false), c.ok);
        EXPECT_EQ(file.GetLastError(), c.error);
        if (!c.ok) continue;
        // A single frame keeps no curve: the pose is left in the local values.
        FbxAsfBone* lowerback = s.skeleton.FindByName("lowerback");
        for (FbxAnimCurve* curve : lowerback->curves) EXPECT_EQ(curve, nullptr);
        // The file's 10 degrees arrive unchanged, while the root's y of 2 units becomes 2 * 2.54 /
        // 0.45, about 11.289, by the same length scale as in a motion with curves.
        EXPECT_NEAR(lowerback->localRotation.x, 10.0, 1e-4);
        EXPECT_NEAR(s.skeleton.root->localTranslation.y, 2 * 2.54 / 0.45, 1e-4);
    }
    // An angle unit of radians scales the rotation values.
    AmcScene s;
    ASSERT_TRUE(s.LoadSkeleton("walk-rad.asf"));
    FbxAmcFile file;
    // Two frames with different values, because a single frame would leave no curve to look at.
    const char* text = "1\nltibia 0.5\n2\nltibia 1\n";
    ASSERT_TRUE(file.OpenMemory(text, std::strlen(text)));
    ASSERT_TRUE(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / 30, 0, true, true));
    FbxAnimCurve* rx = s.skeleton.FindByName("ltibia")->curves[3];
    ASSERT_NE(rx, nullptr);
    // Key 1 is the second frame, whose value of 1 radian is 180 / pi degrees.
    EXPECT_NEAR(rx->KeyGetValue(1), 57.29577951308232, 1e-3);
}

// Goes through the public importer and not the file classes, so the skeleton has to survive from
// one import to the next. The two imports that belong together share a scene and a settings
// object.
TEST(AmcMotionTest, ImporterReadsTheSkeletonThenItsMotion)
{
    AmcScene s;
    const std::string data = TessTest::SourceDir() + "/tests/data/motion/";
    FbxIOSettings* settings = FbxIOSettings::Create(s.manager, "IOSRoot");
    // Opens and imports one file with an importer of its own. If opening fails the import is not
    // tried, and the status holds the opening error.
    auto import = [&](const char* file, FbxIOSettings* with) {
        FbxImporter* importer = FbxImporter::Create(s.manager, "");
        const bool ok = importer->OpenFile((data + file).c_str(), -1, with) && importer->ImportInto(s.scene);
        // Copied into a string before Destroy, since the status belongs to the importer.
        const std::string message = importer->GetStatus().GetMessage();
        importer->Destroy();
        return std::make_pair(ok, message);
    };
    // A motion without a skeleton read before it is refused with a message saying so.
    const auto lone = import("walk.amc", FbxIOSettings::Create(s.manager, "IOSRoot"));
    // This import gets fresh settings, so nothing read elsewhere can serve as its skeleton.
    EXPECT_FALSE(lone.first);
    EXPECT_NE(lone.second.find("no ASF skeleton loaded"), std::string::npos) << lone.second;
    const auto cycle = import("cycle.asf", settings);
    EXPECT_FALSE(cycle.first);
    // The whole message is compared: it names the file without its folder and the line at which
    // reading stopped.
    EXPECT_EQ(cycle.second, "File is corrupted (or invalid) cycle.asf: line 73: the skeleton cannot be read");

    // Uses the settings object that just went through the failed import, so a refused skeleton
    // must not block a good one.
    ASSERT_TRUE(import("walk.asf", settings).first);
    const auto motion = import("walk.amc", settings);
    ASSERT_TRUE(motion.first) << motion.second;
    FbxNode* femur = s.scene->GetRootNode()->FindChildByName("lfemur", true);
    ASSERT_NE(femur, nullptr);
    // The motion animates the nodes the skeleton import made: no second node of the name.
    int femurs = 0;
    for (int i = 0; i < s.scene->GetMemberCount(); ++i) {
        FbxObject* member = s.scene->GetMember(i);
        // Adds 1 for a member that is a node and has the name; the type test keeps other objects
        // called "lfemur" out of the count.
        femurs += member->Is(FbxNode::StaticClassId()) && std::string(member->GetName()) == "lfemur";
    }
    EXPECT_EQ(femurs, 1);
    // The std::string on one side makes this a comparison of characters and not of pointers. The
    // end of the bone is a node of its own, placed under the bone.
    EXPECT_EQ(s.scene->GetRootNode()->FindChildByName("ltibia_End", true)->GetParent()->GetName(),
              std::string("ltibia"));
    FbxObject* node = femur->LclRotation.GetCurveNode(false);
    ASSERT_NE(node, nullptr);
    FbxAnimCurve* rx = static_cast<FbxAnimCurveNode*>(node)->GetCurve(0);
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(rx->KeyGetCount(), 5);
    EXPECT_NEAR(rx->KeyGetValue(4), -50.0, 1e-4);
    // The rate comes from ":SAMPLES-PER-SECOND 120"; ":FRAME-RANGE 1-5" starts the take one frame in.
    EXPECT_EQ(rx->KeyGetTime(0).Get(), FbxTickTime::kTicksPerSecond / 120);
    // Keys lie at (k + 1) / 120 second, whereas a direct ReadMotion call with start 0 puts them at
    // k / 120.
    EXPECT_EQ(rx->KeyGetTime(1).Get(), FbxTickTime::kTicksPerSecond * 2 / 120);
}

} // namespace

namespace {

// Global positions of the named nodes at the frames (frame k at k / 120 s).
std::vector<FbxVec4d> JointPath(FbxScene* scene, const std::vector<std::string>& names, int frames)
{
    // Positions are grouped by joint and then by frame: with 5 frames, entry 7 is frame 2 of the
    // second name. ExpectSameJointPaths depends on this order for its labels.
    std::vector<FbxVec4d> path;
    for (const std::string& name : names) {
        FbxNode* node = scene->GetRootNode()->FindChildByName(name.c_str(), true);
        EXPECT_NE(node, nullptr) << name;
        // A missing node adds no positions, so the path comes out shorter and the size comparison
        // between two paths fails as well.
        if (!node) continue;
        for (int k = 0; k < frames; ++k)
            path.push_back(node->EvaluateGlobalTransform(FbxTickTime(FbxTickTime::kTicksPerSecond * k / 120)).GetTranslation());
    }
    return path;
}

// The files imported in order into the scene, through one IO-settings object.
void ImportFiles(AmcScene& s, const std::vector<std::string>& paths)
{
    // One object for all files, because a motion file needs the skeleton that an earlier import
    // through the same settings has read.
    FbxIOSettings* settings = FbxIOSettings::Create(s.manager, "IOSRoot");
    for (const std::string& path : paths) {
        FbxImporter* importer = FbxImporter::Create(s.manager, "");
        // A fatal assertion in a helper leaves only the helper, so callers that must stop wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings) && importer->ImportInto(s.scene))
                << path << ": " << importer->GetStatus().GetMessage();
        importer->Destroy();
    }
}

// The walk skeleton and motion imported into a fresh scene, its skeleton root marked for export.
void ImportWalk(AmcScene& s)
{
    const std::string data = TessTest::SourceDir() + "/tests/data/motion/";
    // The order matters: the motion is refused unless its skeleton has been read first.
    ImportFiles(s, {data + "walk.asf", data + "walk.amc"});
    FbxNode* skeletonRoot = s.scene->GetRootNode()->FindChildByName("root", true);
    ASSERT_NE(skeletonRoot, nullptr);
    // The ASF writer finds the skeleton to write by this flag; without it the export ends with
    // "Scene must have a single root node".
    skeletonRoot->SetUserFlag(true);
}

// The scene written as <stem>.asf then <stem>.amc (5 frames at 120 fps) through the given export settings.
void ExportAcclaim(AmcScene& s, FbxIOSettings* out, const TessTest::TempFolder& folder, const std::string& stem)
{
    // The skeleton goes first, as the AMC writer refuses to work until an ASF file has been
    // written through the same settings object.
    for (const char* ext : {"asf", "amc"}) {
        FbxExporter* exporter = FbxExporter::Create(s.manager, "");
        const int format = s.manager->GetFormatRegistry()->FindWriterByExtension(ext);
        ASSERT_TRUE(exporter->OpenFile(folder.Disk(stem + "." + ext).c_str(), format, out))
                << exporter->GetStatus().GetMessage();
        // The options are set after OpenFile and anew for each file, so these values hold when
        // Export runs, whatever opening does with the settings.
        out->SetIntOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", 5);
        out->SetDoubleOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", 120.0);
        out->SetExportFrameRate(FbxTickTime::eFrames120, 120.0);
        const bool ok = exporter->Export(s.scene);
        const std::string message = exporter->GetStatus().GetMessage();
        // Destroyed before the result is asserted, so a failed export does not leave the exporter
        // behind; the message was copied for that reason.
        exporter->Destroy();
        ASSERT_TRUE(ok) << ext << ": " << message;
    }
}

// <stem>.asf and <stem>.amc read into a new scene: the joints pass where they passed before.
void ExpectSameJointPaths(const TessTest::TempFolder& folder, const std::string& stem,
                          const std::vector<std::string>& joints, const std::vector<FbxVec4d>& before)
{
    // A separate manager and scene, so the joints can come only from the two files on disk.
    AmcScene back;
    ImportFiles(back, {folder.Disk(stem + ".asf"), folder.Disk(stem + ".amc")});
    const std::vector<FbxVec4d> after = JointPath(back.scene, joints, 5);
    // Has to hold before the loop, which indexes both paths with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Undoes the order JointPath uses: i / 5 is the joint and i % 5 the frame, so i = 12 is
        // frame 2 of the third joint.
        SCOPED_TRACE(joints[i / 5] + " frame " + std::to_string(i % 5));
        // The tolerance is wider than for single keys, since a global position gathers the
        // rounding of every joint above it and of the numbers written as text.
        EXPECT_NEAR(after[i].x, before[i].x, 1e-2);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-2);
        EXPECT_NEAR(after[i].z, before[i].z, 1e-2);
    }
}

TEST(AmcMotionTest, WrittenSkeletonAndMotionReadBackToTheSameJointPaths)
{
    AmcScene s;
    ASSERT_NO_FATAL_FAILURE(ImportWalk(s));
    // Covers the root, joints along the leg, one in the back, and the end of a bone, which shows
    // the rotation and length of the bone before it.
    const std::vector<std::string> joints = {"root", "upperback", "lfemur", "ltibia", "ltibia_End"};
    const std::vector<FbxVec4d> before = JointPath(s.scene, joints, 5);
    FbxNode* femur = s.scene->GetRootNode()->FindChildByName("lfemur", true);
    // Kept as a copy, to be compared with the node after the exports.
    const FbxVec4d femurPre = femur->PivotPreRotation(0);

    TessTest::TempFolder folder;
    FbxIOSettings* out = FbxIOSettings::Create(s.manager, "IOSRoot");
    ASSERT_NO_FATAL_FAILURE(ExportAcclaim(s, out, folder, "out"));
    // A start of 1.5 frames rounds up: the written range begins at frame 2.
    {
        // 3 / 240 second is 1.5 frames at 120 frames per second.
        out->SetTimeOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart",
                           FbxTickTime(FbxTickTime::kTicksPerSecond * 3 / 240));
        FbxExporter* exporter = FbxExporter::Create(s.manager, "");
        const int format = s.manager->GetFormatRegistry()->FindWriterByExtension("amc");
        // Only the motion is written here; its skeleton is the one ExportAcclaim has already
        // written through the same settings.
        ASSERT_TRUE(exporter->OpenFile(folder.Disk("late.amc").c_str(), format, out));
        out->SetIntOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", 5);
        out->SetDoubleOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate", 120.0);
        out->SetTimeOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart",
                           FbxTickTime(FbxTickTime::kTicksPerSecond * 3 / 240));
        ASSERT_TRUE(exporter->Export(s.scene)) << exporter->GetStatus().GetMessage();
        exporter->Destroy();
        std::ifstream late(folder.Disk("late.amc"));
        std::stringstream text;
        text << late.rdbuf();
        // Five frames from frame 2 end at 2 + 5 - 1 = 6, as the range includes both ends.
        EXPECT_NE(text.str().find(":FRAME-RANGE 2-6\n"), std::string::npos) << text.str();
    }
    // The caller's scene is left as it was.
    EXPECT_EQ(femur->PivotPreRotation(0), femurPre);
    EXPECT_EQ(JointPath(s.scene, joints, 5).size(), before.size());
    // Compares the first pair of files; late.amc is checked by its range line alone.
    ExpectSameJointPaths(folder, "out", joints, before);
}

// Pivots, scaling offsets and post-rotations are not part of an Acclaim skeleton: the AMC writer folds them into
// the motion it writes, so the joints read back move where the scene's joints move.
TEST(AmcMotionTest, PivotsAndPostRotationsAreFoldedIntoTheWrittenMotion)
{
    AmcScene s;
    ASSERT_NO_FATAL_FAILURE(ImportWalk(s));
    FbxNode* femur = s.scene->GetRootNode()->FindChildByName("lfemur", true);
    FbxNode* tibia = s.scene->GetRootNode()->FindChildByName("ltibia", true);
    ASSERT_TRUE(femur && tibia);
    // Offsets on two neighbouring joints, so the folding of the child has to allow for what was
    // changed on its parent.
    femur->AssignPivotRotationPivot(0, FbxVec4d(1.5, -2.0, 0.5, 1.0));
    femur->AssignPivotPostRotation(0, FbxVec4d(10.0, 0.0, 25.0, 0.0));
    tibia->AssignPivotRotationPivot(0, FbxVec4d(0.0, 3.0, -1.0, 1.0));
    tibia->AssignPivotScalingOffset(0, FbxVec4d(0.25, 0.0, 0.5, 1.0));
    // The two changed joints, the bone end that shows the effect of the tibia's own pivot, and
    // upperback, which has no change of its own.
    const std::vector<std::string> joints = {"lfemur", "ltibia", "ltibia_End", "upperback"};
    // Measured after the pivots are set, so the paths to be matched already contain their effect.
    const std::vector<FbxVec4d> before = JointPath(s.scene, joints, 5);
    // Read back from the node, so the later check compares the stored value with itself and not
    // with the literals above.
    const FbxVec4d pivot = femur->PivotRotationPivot(0);

    TessTest::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(ExportAcclaim(s, FbxIOSettings::Create(s.manager, "IOSRoot"), folder, "pivots"));
    // The folding happens on a copy: the caller's pivots stay.
    EXPECT_EQ(femur->PivotRotationPivot(0), pivot);
    ExpectSameJointPaths(folder, "pivots", joints, before);
}

} // namespace

namespace {

// Builds a skeleton of two nodes per row and exports it with the writer of the row's file. Both
// nodes have a skeleton attribute, so the refusals come from the names, the missing mark or the
// missing skeleton file.
TEST(AmcMotionTest, WritersRefuseScenesTheyCannotDescribe)
{
    struct Case {
        const char* what;
        const char* rootName;
        const char* childName;
        bool flag;
        const char* file;
        // A part of the expected message; empty means that the export must succeed.
        const char* message;
    } cases[] = {
        {"no marked skeleton root", "hips", "spine", false, "x.asf", "Scene must have a single root node"},
        {"a blank in a name", "hips", "left leg", true, "x.asf", "Spaces are not allowed in ASF node names"},
        {"a child named root", "hips", "root", true, "x.asf", "Model name \"root\" is only allowed for the ASF root node"},
        {"the root itself may be named root", "root", "spine", true, "x.asf", ""},
        {"motion before any skeleton", "hips", "spine", true, "x.amc", "no ASF skeleton loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmcScene s;
        FbxNode* root = FbxNode::CreateIn(s.scene, c.rootName);
        FbxNode* child = FbxNode::CreateIn(s.scene, c.childName);
        root->SetNodeAttribute(FbxSkeleton::CreateIn(s.scene, ""));
        child->SetNodeAttribute(FbxSkeleton::CreateIn(s.scene, ""));
        root->AddChild(child);
        s.scene->GetRootNode()->AddChild(root);
        // The flag goes on the skeleton's top node, which is a child of the scene's root node and
        // not that node itself.
        root->SetUserFlag(c.flag);
        TessTest::TempFolder folder;
        FbxExporter* exporter = FbxExporter::Create(s.manager, "");
        // Skips "x.", so file names in the table need a stem of exactly one letter.
        const std::string ext = std::string(c.file).substr(2);
        const int format = s.manager->GetFormatRegistry()->FindWriterByExtension(ext.c_str());
        // New for each row, which is what the last one needs: its scene has a marked skeleton, yet
        // no ASF file was written through these settings, so the motion is refused.
        FbxIOSettings* settings = FbxIOSettings::Create(s.manager, "IOSRoot");
        // Opening succeeds in all rows, the refused ones included; the scene is judged only in
        // Export.
        ASSERT_TRUE(exporter->OpenFile(folder.Disk(c.file).c_str(), format, settings));
        const bool ok = exporter->Export(s.scene);
        const std::string message = exporter->GetStatus().GetMessage();
        exporter->Destroy();
        EXPECT_EQ(ok, *c.message == 0) << message;
        if (*c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

} // namespace
