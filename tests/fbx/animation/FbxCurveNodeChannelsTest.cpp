// Curve nodes seen as legacy channel trees: the tree shares the curves' kernels, evaluates rotations with
// quaternion interpolation and carries the layers that MergeLayersAndTimeWarps folds into the curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

using AnimNodeSupport::LinearKernel;

int64_t TreeTicks(double seconds) { return static_cast<int64_t>(std::llround(seconds * kFbxTicksSecond)); }

class TreeEnv : public AnimNodeSupport::AnimNodeEnv {
protected:
    FbxNode* MakeTreeNode()
    {
        FbxNode* node = FbxNode::Create(manager, "node");
        scene->RootProperty().ConnectSrcObject(node);
        return node;
    }
};

TEST_F(TreeEnv, CurveNodeBuildsItsChannelTree)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* node = MakeTreeNode();
    const double translation[3] = {1.0, 2.0, 3.0};
    node->LclTranslation.Set(translation);
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* x = MakeCurve({{0, 5.0f}, {TreeTicks(1), 6.0f}});
    ASSERT_TRUE(curveNode->ConnectToChannel(x, 0));

    FbxChannelNodeRef tree = FbxChannelNodeRef::FromCurveNode(curveNode);
    ASSERT_FALSE(tree.IsNull());
    EXPECT_STREQ(tree.Name(), "T");
    EXPECT_STREQ(tree.Get()->GetType(), "Translation");
    ASSERT_EQ(tree.GetChildCount(), 3u);
    EXPECT_STREQ(tree.ChildAt(2).Name(), "Z");
    // Channel X shares the curve's kernel; Y and Z carry their values in kernels of the tree.
    EXPECT_EQ(tree.CurveAt(0), x->GetKFCurve());
    ASSERT_NE(tree.CurveAt(1), nullptr);
    EXPECT_FLOAT_EQ(tree.CurveAt(1)->GetDefaultValue(), 2.0f);
    EXPECT_EQ(tree.CurveAt(1)->KeyGetCount(), 0);
    // Building again keeps the same tree and its kernels.
    KFCurve* temporary = tree.CurveAt(2);
    EXPECT_EQ(curveNode->BuildChannelNode(true), tree.Get());
    EXPECT_EQ(tree.CurveAt(2), temporary);
    EXPECT_EQ(tree.GetChildCount(), 3u);

    // A default written into the tree's kernels comes back to the channels without curves.
    tree.CurveAt(2)->SetDefaultValue(9.0f);
    curveNode->PullCurveDefaults();
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(2).GetDouble(), 9.0);

    double values[3] = {};
    EXPECT_EQ(tree.Get()->Evaluate(values, 3, FbxTickTime(TreeTicks(0.5))), 3);
    EXPECT_NEAR(values[0], 5.5, 1e-6);
    EXPECT_NEAR(values[1], 2.0, 1e-6);

    // Giving the tree back leaves the curve and its kernel intact (twice is harmless).
    tree.Release(curveNode);
    EXPECT_TRUE(tree.IsNull());
    EXPECT_EQ(curveNode->GetChannelNode(), nullptr);
    curveNode->ReleaseChannelNode();
    ASSERT_NE(x->GetKFCurve(), nullptr);
    EXPECT_EQ(x->KeyGetCount(), 2);
    EXPECT_NEAR(x->Evaluate(FbxTickTime(TreeTicks(1))), 6.0, 1e-6);

    // One channel: the kernel hangs on the tree itself; no tree with noCreate when none exists.
    FbxObjectProperty single = MakeAnimatable("weight", 0.25);
    FbxAnimCurveNode* scalar = stack->GetLayer(0)->CreateCurveNode(single);
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->BuildChannelNode(true), nullptr);
    FbxChannelNode* own = scalar->BuildChannelNode(false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetChildCount(), 0);
    EXPECT_STREQ(own->GetType(), "Number");
    ASSERT_NE(own->GetCurve(), nullptr);
    EXPECT_FLOAT_EQ(own->GetCurve()->GetDefaultValue(), 0.25f);
    // A curve connected later replaces the temporary kernel at the next build.
    FbxAnimCurve* weight = MakeCurve({{0, 1.0f}});
    scalar->ConnectToChannel(weight, 0);
    EXPECT_EQ(scalar->BuildChannelNode(false)->GetCurve(), weight->GetKFCurve());
    scalar->ReleaseChannelNode();
    EXPECT_EQ(weight->KeyGetCount(), 1);
    // Destroying a curve node with a tree leaves its curves' kernels alone.
    ASSERT_NE(curveNode->BuildChannelNode(false), nullptr);
    curveNode->Destroy();
    EXPECT_EQ(x->KeyGetCount(), 2);
}

// Channels added or removed after the tree was built: the tree follows, and no kernel of a curve is taken by it.
TEST_F(TreeEnv, ChannelTreeFollowsChangedChannels)
{
    FbxAnimCurveNode* curveNode = FbxAnimCurveNode::Create(manager, "custom");
    curveNode->AddChannel("A", 1.0);
    FbxAnimCurve* a = MakeCurve({{0, 1.0f}, {TreeTicks(1), 3.0f}});
    curveNode->ConnectToChannel(a, 0);
    FbxChannelNode* tree = curveNode->BuildChannelNode(false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetCurve(), a->GetKFCurve());

    curveNode->AddChannel("B", 2.0);
    FbxAnimCurve* b = MakeCurve({{0, 5.0f}});
    curveNode->ConnectToChannel(b, 1);
    curveNode->AddChannel("C", 7.0);
    tree = curveNode->BuildChannelNode(false);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetChildCount(), 3);
    EXPECT_EQ(tree->GetCurve(), nullptr);
    EXPECT_EQ(tree->GetChild(0)->GetCurve(), a->GetKFCurve());
    EXPECT_EQ(tree->GetChild(1)->GetCurve(), b->GetKFCurve());
    EXPECT_FLOAT_EQ(tree->GetChild(2)->GetCurve()->GetDefaultValue(), 7.0f);

    curveNode->ResetChannels();
    curveNode->AddChannel("A", 1.0);
    curveNode->ConnectToChannel(b, 0);
    tree = curveNode->BuildChannelNode(false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetChildCount(), 0);
    EXPECT_EQ(tree->GetCurve(), b->GetKFCurve());
    curveNode->ReleaseChannelNode();
    EXPECT_EQ(a->KeyGetCount(), 2);
    EXPECT_EQ(b->KeyGetCount(), 1);
    EXPECT_NEAR(a->Evaluate(FbxTickTime(TreeTicks(0.5))), 2.0, 1e-5);
    curveNode->Destroy();
}

TEST_F(TreeEnv, QuaternionEvaluationThroughTheCurveNode)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* node = MakeTreeNode();
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(node->LclRotation);
    ASSERT_NE(curveNode, nullptr);
    ASSERT_EQ(curveNode->GetLayout(), FbxAnimCurveNode::eLayoutRotation);
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float end[3] = {90.0f, 90.0f, 0.0f};
    for (int32_t c = 0; c < 3; ++c) {
        curveNode->ConnectToChannel(MakeCurve({{0, start[c]}, {TreeTicks(1), end[c]}}), c);
    }
    const FbxTickTime middle(TreeTicks(0.5));
    double euler[3] = {};
    curveNode->Evaluate(euler, middle);
    EXPECT_NEAR(euler[0], 45.0, 1e-5);
    EXPECT_NEAR(euler[1], 45.0, 1e-5);

    ASSERT_TRUE(curveNode->SetQuaternionInterpolation(1));
    double blended[3] = {};
    curveNode->Evaluate(blended, middle);
    // The same rotation as a spherical blend of the key rotations.
    FbxAffineMatrix matrix;
    matrix.SetRotationEuler(FbxVec4d(start[0], start[1], start[2], 0.0));
    const FbxQuat q0 = matrix.GetQuaternion();
    matrix.SetRotationEuler(FbxVec4d(end[0], end[1], end[2], 0.0));
    const FbxQuat q1 = matrix.GetQuaternion();
    matrix.SetRotationQuaternion(q0.Slerp(q1, 0.5));
    FbxAffineMatrix result;
    result.SetRotationEuler(FbxVec4d(blended[0], blended[1], blended[2], 0.0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(result.ElementAt(r, c), matrix.ElementAt(r, c), 1e-6) << r << "," << c;
    EXPECT_GT(std::fabs(blended[0] - 45.0) + std::fabs(blended[1] - 45.0) + std::fabs(blended[2]), 1.0);
    // At a key the keys' angles come back; the mode reaches an existing tree, and mode 0 is Euler again.
    double atKey[3] = {};
    curveNode->Evaluate(atKey, FbxTickTime(TreeTicks(1)));
    EXPECT_NEAR(atKey[0], 90.0, 1e-5);
    ASSERT_TRUE(curveNode->SetQuaternionInterpolation(0));
    EXPECT_EQ(curveNode->GetChannelNode()->GetQuaternionInterpolation(), 0);
    curveNode->Evaluate(euler, middle);
    EXPECT_NEAR(euler[1], 45.0, 1e-5);
}

TEST_F(TreeEnv, MergeLayersAndTimeWarpsMergesTwoLayers)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* node = MakeTreeNode();
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* x = MakeCurve({{0, 1.0f}, {TreeTicks(1), 2.0f}});
    curveNode->ConnectToChannel(x, 0);

    // As a reader leaves it: the curve node's tree with two layers read below it.
    FbxChannelNode* tree = FbxChannelNodeRef::FromCurveNode(curveNode).Get();
    ASSERT_NE(tree, nullptr);
    const float layerValues[2] = {10.0f, 100.0f};
    for (int32_t id = 1; id <= 2; ++id) {
        FbxChannelNode* layer = FbxChannelNode::Create("T", "Translation", 1);
        FbxChannelNode* child = FbxChannelNode::Create("X");
        KFCurve* kernel = KFCurveCreate();
        KFCurveKeyData data;
        data.time = TreeTicks(0.5);
        data.value = layerValues[id - 1];
        data.flags = kKFCurveInterpolationLinear;
        kernel->KeyAdd(data.time, data);
        child->SetCurve(kernel);
        layer->AddChild(child);
        ASSERT_TRUE(tree->SetLayer(id, layer));
    }
    MergeLayersAndTimeWarps(node, stack->GetLayer(0));

    EXPECT_EQ(curveNode->GetChannelNode(), nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    struct MergedRow {
        double seconds;
        double value;
    };
    for (const MergedRow& row : {MergedRow{0.0, 111.0}, {0.5, 111.5}, {1.0, 112.0}}) {
        EXPECT_NEAR(x->Evaluate(FbxTickTime(TreeTicks(row.seconds))), row.value, 1e-4) << row.seconds;
    }
}

// Stores the channel (destroyed after) as a binary FBX 6 field file.
void WriteTreeChannel(FbxChannelNode* written, const std::string& path)
{
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 6100, true, false)) << status.GetMessage();
    ASSERT_TRUE(file.WritePreamble());
    file.BeginBody();
    written->Store(file, nullptr, 4005);
    ASSERT_TRUE(file.CloseFile());
    FbxChannelNode::Destroy(written);
}

// Reads the file's "Channel" field into the tree; the file goes.
void ReadTreeChannel(FbxChannelNodeRef& tree, const std::string& path)
{
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr));
    std::filesystem::remove(path);
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Channel"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_TRUE(tree.ReadFields(file, nullptr));
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

// A legacy "Channel" field read into a curve node's tree: the keys land in the curves' kernels, the layer it carries
// merges into them afterwards.
TEST_F(TreeEnv, ChannelFieldReadIntoTheCurveNodeTree)
{
    const std::string path =
            (std::filesystem::temp_directory_path() / ("tess_tree_channel_" + std::to_string(::getpid()) + ".fbx"))
                    .string();
    {
        FbxChannelNode* written = FbxChannelNode::Create("T", "Translation", 1);
        const char* names[] = {"X", "Y"};
        KFCurve* kernels[] = {LinearKernel({{0.0, 7.0f}, {1.0, 9.0f}}), LinearKernel({{0.0, 4.0f}})};
        for (int i = 0; i < 2; ++i) {
            FbxChannelNode* child = FbxChannelNode::Create(names[i]);
            child->SetCurve(kernels[i]);
            written->AddChild(child);
        }
        FbxChannelNode* layer = FbxChannelNode::Create("T", "Translation", 1);
        FbxChannelNode* layerX = FbxChannelNode::Create("X");
        layerX->SetCurve(LinearKernel({{0.5, 100.0f}}));
        layer->AddChild(layerX);
        written->SetLayer(1, layer);
        WriteTreeChannel(written, path);
    }

    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* node = MakeTreeNode();
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* x = MakeCurve({{0, 1.0f}});
    curveNode->ConnectToChannel(x, 0);
    FbxChannelNodeRef tree = FbxChannelNodeRef::FromCurveNode(curveNode);
    ASSERT_FALSE(tree.IsNull());
    ReadTreeChannel(tree, path);
    // The children of the file joined the tree's own: still three, X holding the curve's kernel with the file's keys.
    ASSERT_EQ(tree.GetChildCount(), 3u);
    EXPECT_EQ(tree.CurveAt(0), x->GetKFCurve());
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_NEAR(x->Evaluate(FbxTickTime(TreeTicks(0.5))), 8.0, 1e-5);
    EXPECT_EQ(tree.CurveAt(1)->KeyGetCount(), 1);
    ASSERT_FALSE(tree.GetLayer(1).IsNull());

    MergeLayersAndTimeWarps(node, stack->GetLayer(0));
    EXPECT_EQ(curveNode->GetChannelNode(), nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->Evaluate(FbxTickTime(TreeTicks(0.5))), 108.0, 1e-4);
}

// ---- animation curves in field files ----

std::string TreeFilePath(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_anim_curve_" + std::to_string(::getpid()) + "_" + name))
            .string();
}

// Memory handlers that count the curve kernels (KFCurve blocks) made while they are installed and note every
// block released; blocks made before go back to the default handlers.
struct KernelCount {
    static inline std::unordered_set<void*> live;
    static inline std::unordered_set<void*> released;
    static void* Allocate(size_t size)
    {
        void* block = MemDefaultAllocate(size);
        if (block && size == sizeof(KFCurve)) live.insert(block);
        return block;
    }
    static void Release(void* block)
    {
        if (!block) return;
        live.erase(block);
        released.insert(block);
        MemDefaultRelease(block);
    }
    KernelCount()
    {
        live.clear();
        released.clear();
        MemSetAllocateHandler(&Allocate);
        MemSetReleaseHandler(&Release);
    }
    ~KernelCount()
    {
        MemSetAllocateHandler(MemGetDefaultAllocateHandler());
        MemSetReleaseHandler(MemGetDefaultReleaseHandler());
    }
};

// A take's channel of a file read into a curve node's tree with child channels the curve node does not have (a
// damaged or foreign file): their kernels go with the tree, and the kernels of the curves stay with the curves,
// whether the tree has one child per channel or holds its one channel's kernel itself.
TEST_F(TreeEnv, ChannelsTheCurveNodeLacksGoWithTheTree)
{
    struct Case {
        const char* label;
        const char* type;
        std::vector<const char*> children; // of the written channel, one key each
        int firstKeys;                     // the first channel's curve's keys after the read
    } cases[] = {
        {"three channels and a fourth", "Translation", {"X", "Y", "Z", "W"}, 1}, // X read into the curve's kernel
        {"one channel with children", "Number", {"Q", "R"}, 2},
    };
    for (const Case& c : cases) {
        const std::string path = TreeFilePath("lacking.fbx");
        FbxChannelNode* written = FbxChannelNode::Create("T", c.type, 1);
        for (const char* name : c.children) {
            FbxChannelNode* child = FbxChannelNode::Create(name);
            child->SetCurve(LinearKernel({{0.0, 3.0f}}));
            written->AddChild(child);
        }
        WriteTreeChannel(written, path);
        FbxAnimStack* stack = MakeStack(c.label, 1);
        FbxAnimCurveNode* curveNode = nullptr;
        if (c.children.size() > 2) {
            curveNode = stack->GetLayer(0)->CreateCurveNode(MakeTreeNode()->LclTranslation);
        } else {
            curveNode = stack->GetLayer(0)->CreateCurveNode(MakeAnimatable("weight", 0.5));
        }
        ASSERT_NE(curveNode, nullptr) << c.label;
        FbxAnimCurve* first = MakeCurve({{0, 1.0f}, {TreeTicks(1), 2.0f}});
        curveNode->ConnectToChannel(first, 0);
        const KFCurve* kernel = first->GetKFCurve();
        {
            KernelCount count;
            FbxChannelNodeRef tree = FbxChannelNodeRef::FromCurveNode(curveNode);
            ASSERT_FALSE(tree.IsNull()) << c.label;
            ReadTreeChannel(tree, path);
            EXPECT_GT(tree.GetChildCount(), curveNode->GetChannelsCount() > 1 ? 3u : 0u) << c.label;
            tree.Release(curveNode);
            EXPECT_EQ(KernelCount::live.size(), 0u) << c.label << ": kernels the tree made outlive it";
            EXPECT_EQ(KernelCount::released.count(const_cast<KFCurve*>(kernel)), 0u)
                    << c.label << ": the curve's kernel went with the tree";
        }
        EXPECT_EQ(first->GetKFCurve(), kernel) << c.label;
        EXPECT_EQ(first->KeyGetCount(), c.firstKeys) << c.label;
    }
}

// Writes the curve into an "AnimationCurve" block and reads it back into a new curve through ReadKeys.
void TreeRoundTrip(const FbxAnimCurve& written, FbxAnimCurve& read, bool binary, bool legacyForm)
{
    const std::string path = TreeFilePath(binary ? "binary.fbx" : "text.fbx");
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        file.SetVersion7Form(true);
        ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 7400, binary, false)) << status.GetMessage();
        ASSERT_TRUE(file.WritePreamble());
        file.BeginBody();
        file.FieldWriteBegin("AnimationCurve");
        file.FieldWriteBlockBegin();
        EXPECT_TRUE(written.Store(file, legacyForm));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        ASSERT_TRUE(file.CloseFile()) << status.GetMessage();
    }
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr));
    std::filesystem::remove(path);
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("AnimationCurve"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    ASSERT_EQ(file.FieldReadBegin("KeyVer"), written.KeyGetCount() > 0);
    if (written.KeyGetCount() > 0) {
        EXPECT_EQ(file.FieldReadInt(), legacyForm ? 4007 : 4009);
        file.FieldReadEnd();
        file.FieldReadRewindBlock();
    }
    EXPECT_TRUE(read.ReadKeys(file));
    EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
}

uint32_t TreeBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(TreeEnv, AnimationCurveRoundTripsThroughFieldFiles)
{
    FbxAnimCurve* curve = FbxAnimCurve::CreateIn(scene, "curve");
    curve->SetDefaultValue(0.1f);
    const float values[4] = {1.0f / 3.0f, -2.5f, 7.25e-3f, 4.0f};
    const uint32_t interpolations[4] = {kFbxKeyInterpolationCubic, kFbxKeyInterpolationLinear,
                                        kFbxKeyInterpolationConstant, kFbxKeyInterpolationCubic};
    for (int k = 0; k < 4; ++k) {
        FbxAnimCurveKey key(FbxTickTime(TreeTicks(0.5 * k)), values[k]);
        key.SetInterpolation(interpolations[k]);
        curve->KeyAdd(FbxTickTime(TreeTicks(0.5 * k)), key);
    }
    curve->SetBeforeExtrapolationMode(FbxAnimCurveBase::eMirrorRepetition);
    curve->SetBeforeExtrapolationCount(3);
    curve->SetAfterExtrapolationMode(FbxAnimCurveBase::eRepetition);
    curve->SetAfterExtrapolationCount(2);
    const KFCurve& kernel = *curve->GetKFCurve();

    struct FileRow {
        bool binary;
        bool legacyForm;
    };
    for (const FileRow& row : {FileRow{true, false}, {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(::testing::Message() << "binary " << row.binary << " legacy " << row.legacyForm);
        FbxAnimCurve* read = FbxAnimCurve::CreateIn(scene, "read");
        TreeRoundTrip(*curve, *read, row.binary, row.legacyForm);
        const KFCurve& copy = *read->GetKFCurve();
        EXPECT_FLOAT_EQ(read->GetDefaultValue(), 0.1f);
        ASSERT_EQ(copy.KeyGetCount(), 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(copy.KeyGetTime(k), kernel.KeyGetTime(k));
            EXPECT_EQ(TreeBits(copy.KeyGetValue(k)), TreeBits(kernel.KeyGetValue(k)));
            EXPECT_EQ(copy.KeyGetAttr(k)->flags, kernel.KeyGetAttr(k)->flags);
            for (int w = 0; w < 4; ++w) EXPECT_EQ(copy.KeyGetAttr(k)->data[w], kernel.KeyGetAttr(k)->data[w]);
        }
        // The extrapolation settings come back on the curve and drive its evaluation.
        EXPECT_EQ(read->GetBeforeExtrapolationMode(), FbxAnimCurveBase::eMirrorRepetition);
        EXPECT_EQ(read->GetBeforeExtrapolationCount(), 3);
        EXPECT_EQ(read->GetAfterExtrapolationMode(), FbxAnimCurveBase::eRepetition);
        EXPECT_EQ(read->GetAfterExtrapolationCount(), 2);
        const FbxTickTime after(TreeTicks(1.75));
        EXPECT_EQ(TreeBits(read->Evaluate(after)), TreeBits(curve->Evaluate(after)));
    }

    // A curve without keys writes only its default; a record without "Default" leaves the reader untouched.
    FbxAnimCurve* empty = FbxAnimCurve::CreateIn(scene, "empty");
    empty->SetDefaultValue(-3.0f);
    FbxAnimCurve* target = FbxAnimCurve::CreateIn(scene, "target");
    TreeRoundTrip(*empty, *target, false, false);
    EXPECT_FLOAT_EQ(target->GetDefaultValue(), -3.0f);
    EXPECT_EQ(target->KeyGetCount(), 0);
}

} // namespace
