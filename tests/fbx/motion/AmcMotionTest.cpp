// Acclaim AMC motions: the header pass (format, rate, frame range), frames read into bone curves and filtered,
// their refusals, and the curves attached to the skeleton's nodes.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/motion/FbxAmcFile.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

using namespace Tessarine::fbx;

namespace {

std::string AmcFixture(const char* name)
{
    std::ifstream in(TessTest::SourceDir() + "/tests/data/motion/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct AmcScene {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "s");
    FbxAsfSkeleton skeleton;
    ~AmcScene() { manager->Destroy(); }

    bool LoadSkeleton(const char* asf, bool baseT = true, bool baseR = true)
    {
        FbxAsfFile file;
        const std::string text = AmcFixture(asf);
        return file.OpenMemory(text.data(), text.size()) && file.ReadSkeleton(skeleton, true, baseT, baseR);
    }
};

TEST(AmcMotionTest, HeaderPassFindsRateRangeAndRefusesFormats)
{
    const std::string frames = "1\nroot 0 0 0 0 0 0\n2\nroot 0 0 0 0 0 0\n3\nroot 0 0 0 0 0 0\n4\n5\n";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        long long first, count;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxAmcFile file;
        ASSERT_TRUE(file.OpenMemory(c.text.data(), c.text.size()));
        FbxAmcHeader header;
        ASSERT_EQ(file.ReadHeader(header), c.ok);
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
    ASSERT_TRUE(file.ReadHeader(header));
    EXPECT_EQ(header.frames, 5);
    ASSERT_TRUE(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / header.rate, header.frames, true, true));

    // Varying rotations keep one key per frame; with the rest pose in the pre-rotations the keys are the file's
    // values. Constant channels lose their inner keys (the first and last stay).
    struct Channel {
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
        ASSERT_EQ(values.size(), 5u);
        if (c.varies) {
            ASSERT_EQ(curve->KeyGetCount(), 5);
            for (int k = 0; k < 5; ++k) EXPECT_NEAR(curve->KeyGetValue(k), values[size_t(k)], 1e-4);
        } else {
            EXPECT_LE(curve->KeyGetCount(), 2);
            EXPECT_NEAR(curve->KeyGetValue(0), values[0], 1e-4);
        }
    }
    // Root translations are in the skeleton's length units: 0.5 at 0.45 inches per unit.
    FbxAnimCurve* tx = s.skeleton.root->curves[0];
    ASSERT_NE(tx, nullptr);
    EXPECT_NEAR(tx->KeyGetValue(0), 0.5 * 2.54 / 0.45, 1e-4);
    EXPECT_EQ(tx->KeyGetTime(4).Get(), FbxTickTime::kTicksPerSecond * 4 / 120);

    // The curves go onto the nodes' "Lcl" properties in the named stack.
    FbxAnimStack* stack = FbxAnimStack::CreateIn(s.scene, "Take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(s.scene, "Layer0");
    stack->AddMember(layer);
    FbxNode* root = s.skeleton.BuildNodes(s.scene, "Take", false, true, true);
    ASSERT_NE(root, nullptr);
    FbxObject* node = root->LclTranslation.GetCurveNodeInLayer(reinterpret_cast<FbxObject*>(layer), false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<FbxAnimCurveNode*>(node)->GetCurve(0), tx);
    EXPECT_EQ(s.skeleton.root->curves[0], nullptr);
}

TEST(AmcMotionTest, RefusesBadFramesAndKeepsOneFramePoseInLocalValues)
{
    struct Case {
        const char* what;
        const char* text;
        bool ok;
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
        ASSERT_TRUE(s.LoadSkeleton("walk.asf", false, false));
        FbxAmcFile file;
        ASSERT_TRUE(file.OpenMemory(c.text, std::strlen(c.text)));
        EXPECT_EQ(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / 30, 0, false, false), c.ok);
        EXPECT_EQ(file.GetLastError(), c.error);
        if (!c.ok) continue;
        // A single frame keeps no curve: the pose is left in the local values.
        FbxAsfBone* lowerback = s.skeleton.FindByName("lowerback");
        for (FbxAnimCurve* curve : lowerback->curves) EXPECT_EQ(curve, nullptr);
        EXPECT_NEAR(lowerback->localRotation.x, 10.0, 1e-4);
        EXPECT_NEAR(s.skeleton.root->localTranslation.y, 2 * 2.54 / 0.45, 1e-4);
    }
    // An angle unit of radians scales the rotation values.
    AmcScene s;
    ASSERT_TRUE(s.LoadSkeleton("walk-rad.asf"));
    FbxAmcFile file;
    const char* text = "1\nltibia 0.5\n2\nltibia 1\n";
    ASSERT_TRUE(file.OpenMemory(text, std::strlen(text)));
    ASSERT_TRUE(file.ReadMotion(s.scene, s.skeleton, 0.0, 1.0 / 30, 0, true, true));
    FbxAnimCurve* rx = s.skeleton.FindByName("ltibia")->curves[3];
    ASSERT_NE(rx, nullptr);
    EXPECT_NEAR(rx->KeyGetValue(1), 57.29577951308232, 1e-3);
}

} // namespace
