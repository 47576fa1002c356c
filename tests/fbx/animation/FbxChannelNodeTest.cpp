// Legacy channel trees (children, layers, time warps, quaternion evaluation, the "Channel" field form) and the
// bridges between legacy curves, animation curves and curve nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxTimeCode.h"
#include "sdk/fbx/io/FbxFieldFile.h"

using namespace Tessarine::fbx;

namespace {

using AnimNodeSupport::LinearKernel;

// The product is rounded to the nearest tick rather than truncated, so a time whose product falls
// a hair below a whole tick in floating point still lands on that tick.
int64_t ChannelTicks(double seconds) { return static_cast<int64_t>(std::llround(seconds * kFbxTicksSecond)); }

// A channel with children "X", "Y", "Z" holding the kernels.
FbxChannelNode* ChannelVector(const char* name, const char* type, int32_t layout, KFCurve* x, KFCurve* y, KFCurve* z)
{
    // The caller gets the node and must destroy it or hand it to a parent. Children are added in
    // the order X, Y, Z, so child 0 is X and child 2 is Z, which the tests rely on when they read
    // by index.
    FbxChannelNode* node = FbxChannelNode::Create(name, type, layout);
    const char* names[] = {"X", "Y", "Z"};
    KFCurve* curves[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        FbxChannelNode* child = FbxChannelNode::Create(names[i]);
        // The kernel goes with the child from here: the tests destroy the whole tree and do not
        // free these kernels on their own. A null kernel is accepted and leaves a child without a
        // curve.
        child->SetCurve(curves[i]);
        node->AddChild(child);
    }
    return node;
}

using ChannelEnv = AnimNodeSupport::AnimNodeEnv;

} // namespace

TEST(FbxChannelNodeTest, TreeLookUpAndLayers)
{
    FbxChannelNode* root = FbxChannelNode::Create("Transform");
    FbxChannelNode* t = ChannelVector("T", "Translation", 1, nullptr, nullptr, nullptr);
    FbxChannelNode* rotation = ChannelVector("Rotation", "Lcl Rotation", 2, nullptr, nullptr, nullptr);
    ASSERT_TRUE(root->AddChild(t));
    ASSERT_TRUE(root->AddChild(rotation));
    EXPECT_FALSE(root->AddChild(t)) << "a channel has one parent";
    // A node cannot be its own child: that would close a cycle, and a walk down the tree would
    // never end.
    EXPECT_FALSE(root->AddChild(root));

    FbxChannelNodeRef ref(root);
    EXPECT_EQ(ref.GetChildCount(), 2u);
    // Matching ignores case and accepts the "Lcl" form: neither "t" nor "Lcl Translation" is the
    // exact name of this node, yet both lead to it.
    EXPECT_EQ(ref.FindChild("t").Get(), t);
    EXPECT_EQ(ref.FindChild("Lcl Translation").Get(), t);
    // A rotation channel answers to "R" by its kind.
    EXPECT_EQ(ref.FindChild("R").Get(), rotation);
    EXPECT_EQ(ref.FindChild("Lcl Rotation").Get(), rotation);
    // Depth first: the first "X" is the translation's.
    EXPECT_EQ(ref.FindChild("x").Get(), t->GetChild(0));
    // A failed look-up and an index past the end both give a null handle, and a null handle still
    // answers queries (no child, count 0), so look-ups can be chained and tested once with IsNull.
    EXPECT_TRUE(ref.FindChild("S").IsNull());
    EXPECT_TRUE(ref.ChildAt(2).IsNull());
    EXPECT_TRUE(FbxChannelNodeRef().ChildAt(0).IsNull());
    EXPECT_EQ(FbxChannelNodeRef().GetChildCount(), 0u);

    // Layers stay in id order; id 0 is the channel itself; a second layer of an id replaces the first.
    EXPECT_EQ(ref.GetLayer(0).Get(), root);
    // The ids are set out of order (3, then 1, then 3 again), so the count of 2 below shows that
    // the third call replaced a layer instead of adding one.
    EXPECT_TRUE(root->SetLayer(3, FbxChannelNode::Create("three")));
    EXPECT_TRUE(root->SetLayer(1, FbxChannelNode::Create("one")));
    EXPECT_TRUE(root->SetLayer(3, FbxChannelNode::Create("three again")));
    FbxChannelNode* zero = FbxChannelNode::Create("zero");
    // A refused layer does not pass to the channel, so the caller still has to destroy it, as the
    // next line does.
    EXPECT_FALSE(root->SetLayer(0, zero));
    FbxChannelNode::Destroy(zero);
    EXPECT_EQ(root->GetLayerCount(), 2);
    EXPECT_STREQ(ref.GetLayer(1).Name(), "one");
    EXPECT_STREQ(ref.GetLayer(3).Name(), "three again");
    // GetLayer takes an id, not a position: with ids 1 and 3 stored, 2 finds nothing although two
    // layers are present.
    EXPECT_TRUE(ref.GetLayer(2).IsNull());
    // The children and layers go down with the root, and the handle resets itself. The raw
    // pointers t and rotation dangle after this.
    ref.DestroyNode();
    EXPECT_TRUE(ref.IsNull());
}

TEST(FbxChannelNodeTest, CurvesAttachDetachAndTimeWarps)
{
    KFCurve* own = LinearKernel({{0, 1}});
    FbxChannelNodeRef leaf = FbxChannelNodeRef::CreateNamed("leaf");
    // Index -1 stands for the node's own curve and indices from 0 for the children's, so 0 finds
    // nothing on a node without children.
    leaf.SetCurveAt(own, -1);
    EXPECT_EQ(leaf.CurveAt(-1), own);
    EXPECT_EQ(leaf.CurveAt(0), nullptr);
    // A childless node is destroyed without its kernel, which stays the caller's.
    leaf.DestroyNode();
    EXPECT_EQ(own->KeyGetCount(), 1);

    // Warp value in seconds: t -> 2t, so the warped curve runs twice as fast.
    FbxChannelNode* warp = FbxChannelNode::Create("warp", "TimeWarp");
    warp->SetCurve(LinearKernel({{0, 0}, {1, 2}}));
    // The y curve rises by 5 per second. Once warped, 0.5 s reads the old value at 1 s (5) and 1 s
    // reads the old value at 2 s (10). The kernel that survived above is reused for X and now goes
    // with the tree.
    FbxChannelNode* node = ChannelVector("T", "Translation", 1, own, LinearKernel({{0, 0}, {2, 10}}), nullptr);
    FbxTimeWarpTable table;
    table.Add(7, warp);
    EXPECT_EQ(table.Find(7), warp);
    EXPECT_EQ(table.IdOf(warp), 7);
    EXPECT_EQ(table.Find(8), nullptr);
    // The node merely refers to the warp, which belongs to the table; that is why node and table
    // are torn down separately at the end.
    node->SetTimeWarp(warp);
    EXPECT_EQ(FbxChannelNodeRef(node).TimeWarp().Get(), warp);
    // The warp is worked into the children's curves and the link is then dropped, which keeps the
    // same warp from being applied twice.
    ASSERT_TRUE(node->ApplyTimeWarp());
    EXPECT_EQ(node->GetTimeWarp(), nullptr);
    const KFCurve* y = node->GetChild(1)->GetCurve();
    EXPECT_NEAR(y->Evaluate(ChannelTicks(0.5)), 5.0, 1e-4);
    EXPECT_NEAR(y->Evaluate(ChannelTicks(1.0)), 10.0, 1e-4);
    EXPECT_FALSE(node->ApplyTimeWarp()) << "no link any more";
    FbxChannelNode::Destroy(node);
    table.DestroyNodes();
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(FbxChannelNodeTest, MergeLayersAddsValues)
{
    // X of the base runs from 1 to 3 over two seconds; X of the layer is a constant 10 with its
    // one key at 1 s. The merged curve has keys at the union of the times: 1 + 10 at 0 s, 2 + 10
    // at 1 s (the 2 is interpolated) and 3 + 10 at 2 s.
    FbxChannelNode* base =
            ChannelVector("T", "Translation", 1, LinearKernel({{0, 1}, {2, 3}}), LinearKernel({}, 4.0f), nullptr);
    FbxChannelNode* layer = ChannelVector("T", "Translation", 1, LinearKernel({{1, 10}}), LinearKernel({}, 0.5f),
                                          LinearKernel({{0, 1}, {1, 2}}));
    // The base takes the layer over, so the test destroys the base alone; treat the layer pointer
    // as gone once the layers are merged.
    ASSERT_TRUE(base->SetLayer(1, layer));
    ASSERT_TRUE(base->MergeLayers());
    EXPECT_EQ(base->GetLayerCount(), 0);
    const KFCurve* x = base->GetChild(0)->GetCurve();
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetValue(0), 11.0, 1e-5);
    EXPECT_NEAR(x->KeyGetValue(1), 12.0, 1e-5);
    EXPECT_NEAR(x->KeyGetValue(2), 13.0, 1e-5);
    // Curves without keys add their default values; a channel without kernel takes the layer's keys.
    EXPECT_NEAR(base->GetChild(1)->GetDefaultValue(), 4.5, 1e-6);
    const KFCurve* z = base->GetChild(2)->GetCurve();
    ASSERT_NE(z, nullptr);
    EXPECT_NEAR(z->Evaluate(ChannelTicks(1)), 2.0, 1e-5);
    // With no layer left there is nothing to merge, and the call reports that with false.
    EXPECT_FALSE(base->MergeLayers());
    FbxChannelNode::Destroy(base);
}

TEST(FbxChannelNodeTest, QuaternionInterpolation)
{
    // X and Y turn together while Z stays at 0. Two moving axes are needed: with a single one, the
    // Euler blend and the quaternion blend would both give 45 degrees halfway and could not be
    // told apart.
    FbxChannelNode* r = ChannelVector("R", "Lcl Rotation", 2, LinearKernel({{0, 0}, {1, 90}}),
                                      LinearKernel({{0, 0}, {1, 90}}), LinearKernel({{0, 0}, {1, 0}}));
    double euler[3];
    // The result is the number of values written. Before the mode is switched each angle is
    // interpolated on its own, so halfway from 0 to 90 gives 45.
    ASSERT_EQ(r->Evaluate(euler, 3, FbxTickTime(ChannelTicks(0.5))), 3);
    EXPECT_NEAR(euler[0], 45.0, 1e-4);
    EXPECT_FALSE(r->SetQuaternionInterpolation(5));
    ASSERT_TRUE(r->SetQuaternionInterpolation(1));
    double blended[3];
    r->Evaluate(blended, 3, FbxTickTime(ChannelTicks(0.5)));
    // The blend of the key rotations' quaternions, as rotation matrices.
    FbxAffineMatrix m0;
    m0.SetRotationEuler(FbxVec4d(0, 0, 0, 0));
    FbxAffineMatrix m1;
    m1.SetRotationEuler(FbxVec4d(90, 90, 0, 0));
    const FbxQuat expected = m0.GetQuaternion().Slerp(m1.GetQuaternion(), 0.5);
    FbxAffineMatrix got;
    got.SetRotationEuler(FbxVec4d(blended[0], blended[1], blended[2], 0));
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped; a magnitude of 1 means equal orientations. Comparing Euler angles directly could
    // fail, since different triples can give one rotation.
    EXPECT_NEAR(std::fabs(got.GetQuaternion().DotProduct(expected)), 1.0, 1e-9);
    EXPECT_GT(std::fabs(blended[0] - 45.0) + std::fabs(blended[1] - 45.0), 1.0) << "not the Euler blend";
    // On a key both agree.
    r->Evaluate(blended, 3, FbxTickTime(ChannelTicks(1)));
    EXPECT_NEAR(blended[1], 90.0, 1e-4);
    // A buffer shorter than the channels gets what fits.
    EXPECT_EQ(r->Evaluate(blended, 2, FbxTickTime(0)), 2);
    // A null buffer counts as zero values written, whatever size is passed with it.
    EXPECT_EQ(r->Evaluate(nullptr, 3, FbxTickTime(0)), 0);
    FbxChannelNode::Destroy(r);
}

TEST(FbxChannelNodeTest, ChannelFieldRoundTrip)
{
    // The process id in the name keeps test processes that run side by side from writing the same
    // file.
    const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_channel_" + std::to_string(::getpid()) + ".fbx");
    FbxChannelNode* warp = FbxChannelNode::Create("warp", "TimeWarp");
    FbxTimeWarpTable table;
    // One table serves both writing and reading, which lets the channel read back point at this
    // very warp object.
    table.Add(5, warp);
    {
        FbxChannelNode* node =
                ChannelVector("T", "Translation", 1, LinearKernel({{0, 1}, {1, 2}}, 1.0f), nullptr, nullptr);
        // This layer has no curves at all, yet it must come back with its three children.
        node->SetLayer(1, ChannelVector("T", "Translation", 1, nullptr, nullptr, nullptr));
        node->SetTimeWarp(warp);
        FbxErrorState status;
        FbxFieldFile file(1, &status);
        ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 6100, false, false)) << status.GetMessage();
        ASSERT_TRUE(file.WritePreamble());
        file.BeginBody();
        FbxChannelNodeRef(node).StoreAsChannel(file, &table);
        // A channel without a name is incomplete.
        file.FieldWriteBegin("Channel");
        file.FieldWriteString("");
        file.FieldWriteEnd();
        ASSERT_TRUE(file.CloseFile());
        // Destroying the channel leaves the warp alive in the table; the read channel's link is
        // compared with it further down.
        FbxChannelNode::Destroy(node);
    }
    FbxErrorState status;
    FbxFieldFile file(1, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr)) << status.GetMessage();
    // The path is removed as soon as the file is open, so an assertion that fails later leaves
    // nothing in the temporary directory; reading goes on through the open file.
    std::filesystem::remove(path);
    ASSERT_TRUE(file.OpenProject());
    // Each call takes the next "Channel" field: this one reads the complete channel, and the call
    // near the end reaches the incomplete one.
    FbxChannelNodeRef read = FbxChannelNodeRef::ReadChannelField(file, &table);
    ASSERT_FALSE(read.IsNull());
    EXPECT_STREQ(read.Name(), "T");
    EXPECT_EQ(read.GetChildCount(), 3u);
    EXPECT_STREQ(read.ChildAt(2).Name(), "Z");
    // The curve comes back with its keys (key version 4005) and default value; channels without one have none.
    const KFCurve* x = read.CurveAt(0);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_EQ(x->KeyGetTime(1), ChannelTicks(1));
    EXPECT_EQ(x->KeyGetValue(1), 2.0f);
    EXPECT_EQ(x->GetDefaultValue(), 1.0f);
    EXPECT_EQ(read.CurveAt(1), nullptr);
    EXPECT_EQ(read.TimeWarp().Get(), warp);
    ASSERT_FALSE(read.GetLayer(1).IsNull());
    EXPECT_EQ(read.GetLayer(1).GetChildCount(), 3u);
    // This has to be checked before the next read, which is expected to fail and set the code to
    // 1.
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_TRUE(FbxChannelNodeRef::ReadChannelField(file, &table).IsNull());
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetMessage(), "Incomplete Animation data.");
    // Without a table the link is not resolved.
    read.DestroyNode();
    table.DestroyNodes();
}

TEST(FbxChannelNodeTest, LegacyCurveRefAnswersForBothKinds)
{
    FbxLegacyCurveRef empty;
    EXPECT_EQ(empty.GetBeforeExtrapolationMode(), 1);
    EXPECT_EQ(empty.GetAfterExtrapolationCount(), 0);
    EXPECT_EQ(empty.GetDefaultValue(), 0.0f);
    EXPECT_EQ(empty.GetKeyCount(), 0);
    // Nothing is checked afterwards; the call on an empty reference just has to return.
    empty.SetKeyStore(nullptr);

    KFCurve* kernel = LinearKernel({{0, 1}, {1, 2}}, 3.0f);
    kernel->SetPostExtrapolation(kKFCurveExtrapolationRepetition);
    kernel->SetPostExtrapolationCount(4);
    FbxLegacyCurveRef legacy(kernel);
    EXPECT_FALSE(legacy.IsAnimCurve());
    EXPECT_EQ(legacy.GetKeyCount(), 2);
    EXPECT_EQ(legacy.GetDefaultValue(), 3.0f);
    // Modes come back as numbers: repetition reads as 2 here, while an empty reference above
    // answers 1.
    EXPECT_EQ(legacy.GetAfterExtrapolationMode(), 2);
    EXPECT_EQ(legacy.GetAfterExtrapolationCount(), 4);
    // The reference does not own the kernel it wraps, so the test destroys it.
    KFCurveDestroy(kernel);
}

TEST_F(ChannelEnv, LegacyCurvesIntoAnimationCurves)
{
    FbxAnimCurve* curve = MakeCurve({{0, 9.0f}});
    FbxLegacyCurveRef ref;
    // The type of the object is checked, so a wrong one leaves the reference empty instead of half
    // set.
    ref.ConstructFromAnimCurve(scene);
    EXPECT_TRUE(ref.IsEmpty()) << "a scene is not a curve";
    ref.ConstructFromAnimCurve(curve);
    ASSERT_TRUE(ref.IsAnimCurve());
    EXPECT_EQ(ref.GetKeyCount(), 1);

    KFCurve* legacy = LinearKernel({{0, 1}, {1, 2}, {2, 4}}, 5.0f);
    legacy->SetPreExtrapolation(kKFCurveExtrapolationMirror);
    // Copying replaces the keys: the curve's single key of value 9 is gone and the count is 3, not
    // 4. At 1.5 s the value lies midway between 2 and 4.
    ASSERT_TRUE(CopyLegacyCurve(curve, legacy));
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->GetBeforeExtrapolationMode(), 3);
    EXPECT_NEAR(curve->Evaluate(FbxTickTime(ChannelTicks(1.5))), 3.0, 1e-5);
    EXPECT_FALSE(CopyLegacyCurve(nullptr, legacy));

    // The kernel itself becomes the curve's key store.
    ref.SetKeyStore(legacy);
    // The pointers are equal because nothing is copied here. The kernel now belongs to the curve,
    // so this test does not destroy it, unlike the one before.
    EXPECT_EQ(curve->GetKFCurve(), legacy);
    EXPECT_EQ(ref.GetDefaultValue(), 5.0f);
}

TEST_F(ChannelEnv, PropertyAnimationQueries)
{
    FbxAnimStack* stack = MakeStack("take", 2);
    FbxAnimLayer* base = stack->GetLayer(0);
    FbxAnimLayer* second = stack->GetLayer(1);
    FbxObjectProperty source = MakeAnimatable("source", 1.0);
    FbxObjectProperty target = MakeAnimatable("target", 2.0);
    FbxObject* owner = source.GetOwnerObject();
    EXPECT_FALSE(HasAnimatedProperty(owner));
    EXPECT_FALSE(IsChannelAnimated(owner, "source", "source"));

    FbxAnimCurveNode* node = base->CreateCurveNode(source);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(source.GetCurveNodeInLayer(base, false), static_cast<FbxObject*>(node));
    EXPECT_EQ(source.GetCurveNodeInLayer(second, false), nullptr);
    // MakeCurve takes key times in ticks, whereas LinearKernel takes seconds; mixing them up would
    // put the second key one tick after the first.
    FbxAnimCurve* keyed = MakeCurve({{0, 1.0f}, {ChannelTicks(1), 2.0f}});
    node->ConnectToChannel(keyed, 0);
    EXPECT_TRUE(HasAnimatedProperty(owner));
    EXPECT_TRUE(IsChannelAnimated(owner, "source", node->GetChannelName(0)));
    EXPECT_FALSE(IsChannelAnimated(owner, "source", "nothing"));
    EXPECT_FALSE(IsChannelAnimated(owner, nullptr, "X"));
    EXPECT_FALSE(IsChannelAnimated(owner, "Source", node->GetChannelName(0))) << "names are case-sensitive";

    // The target shares the source's curves on the layers where the source is animated only.
    CopyPropertyAnimation(target, source, scene);
    auto* copied = static_cast<FbxAnimCurveNode*>(target.GetCurveNodeInLayer(base, false));
    ASSERT_NE(copied, nullptr);
    // The very same curve object hangs on both curve nodes, so a change to its keys shows on
    // source and target alike.
    EXPECT_EQ(copied->GetCurve(0), keyed);
    EXPECT_EQ(target.GetCurveNodeInLayer(second, false), nullptr);
    EXPECT_TRUE(HasAnimatedProperty(target.GetOwnerObject()));
    // A null scene must be tolerated; no result is checked.
    CopyPropertyAnimation(target, source, nullptr);
}

TEST_F(ChannelEnv, TimeWarpsFromCurvesAndLinks)
{
    FbxAnimCurve* warpCurve = MakeCurve({{0, 0.0f}, {kFbxTicksSecond, 2.0f}});
    FbxChannelNodeRef warp = FbxChannelNodeRef::BuildTimeWarp(warpCurve, "fallback");
    ASSERT_FALSE(warp.IsNull());
    EXPECT_STREQ(warp.Get()->GetType(), "TimeWarp");
    EXPECT_STREQ(warp.Name(), "curve");
    // The warp holds a copy: the curve's keys stay the curve's.
    ASSERT_NE(warp.CurveAt(-1), nullptr);
    EXPECT_NE(warp.CurveAt(-1), warpCurve->GetKFCurve());
    EXPECT_EQ(warp.CurveAt(-1)->KeyGetCount(), 2);
    warpCurve->SetName("");
    FbxChannelNodeRef named = FbxChannelNodeRef::BuildTimeWarp(warpCurve, "fallback");
    EXPECT_STREQ(named.Name(), "fallback");
    FbxChannelNode::Destroy(named.Get()); // with its kernel: a handle would leave a childless node's kernel alone
    EXPECT_TRUE(FbxChannelNodeRef::BuildTimeWarp(nullptr, "x").IsNull());

    // The curve node's time-warp curve (a curve connected to the node itself) leads to the warp of the table.
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxObjectProperty property = MakeAnimatable("warped", 1.0);
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(property);
    ASSERT_NE(curveNode, nullptr);
    FbxTimeWarpTable table;
    // The curve is registered along with its warp, so the table can go from a curve to an id and a
    // link can be found from the curve alone.
    table.Add(3, warp.Get(), warpCurve);
    EXPECT_EQ(table.IdOfCurve(warpCurve), 3);
    FbxChannelNodeRef channel = FbxChannelNodeRef::CreateNamed("warped");
    // Nothing is connected to the curve node yet, so there is no warp to find and the call returns
    // false.
    EXPECT_FALSE(channel.LinkTimeWarp(curveNode, table));
    curveNode->RootProperty().ConnectSrcObject(warpCurve);
    ASSERT_TRUE(channel.LinkTimeWarp(curveNode, table));
    EXPECT_EQ(channel.TimeWarp().Get(), warp.Get());
    // The channel goes first and the warp it points to stays, to be freed with the table.
    channel.DestroyNode();
    table.DestroyNodes();
}

TEST(FbxChannelNodeTest, ReadChildChannelsFromFile)
{
    const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_channels_" + std::to_string(::getpid()) + ".fbx");
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 6100, true, false)) << status.GetMessage();
        ASSERT_TRUE(file.WritePreamble());
        file.BeginBody();
        for (const char* name : {"T", "Visibility"}) {
            FbxChannelNode* node = FbxChannelNode::Create(name);
            node->SetCurve(LinearKernel({{0, 3}}, 3.0f));
            // The nodes are written one after another without a parent, so the reader below has to
            // collect them under a channel of its own.
            node->Store(file, nullptr, 4005);
            FbxChannelNode::Destroy(node);
        }
        ASSERT_TRUE(file.CloseFile());
    }
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr)) << status.GetMessage();
    std::filesystem::remove(path);
    ASSERT_TRUE(file.OpenProject());
    FbxChannelNodeRef temp = FbxChannelNodeRef::CreateNamed("temp");
    // A null handle marks the end of the channels, so the loop counts the channels read, and each
    // one has also been added to temp.
    int read = 0;
    while (!FbxChannelNodeRef::ReadChildChannel(file, temp, nullptr).IsNull()) ++read;
    EXPECT_EQ(read, 2);
    ASSERT_EQ(temp.GetChildCount(), 2u);
    // "Lcl Translation" finds the "T" channel; names ignore case.
    EXPECT_EQ(temp.FindChild("Lcl Translation").Get(), temp.ChildAt(0).Get());
    EXPECT_EQ(temp.FindChild("visibility").Get(), temp.ChildAt(1).Get());
    EXPECT_EQ(temp.CurveAt(1)->GetDefaultValue(), 3.0f);
    EXPECT_TRUE(FbxChannelNodeRef::ReadChildChannel(file, FbxChannelNodeRef(), nullptr).IsNull());
    temp.DestroyNode();
}

TEST(FbxChannelNodeTest, DeepNestingIsRefused)
{
    const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_deep_channels_" + std::to_string(::getpid()) + ".fbx");
    // This has to exceed the depth of 64 that the reader accepts, or nothing would be refused.
    constexpr int kLevels = 80;
    {
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 6100, true, false)) << status.GetMessage();
        ASSERT_TRUE(file.WritePreamble());
        file.BeginBody();
        // Blocks are opened without closing any, so each channel lies inside the one before; the
        // second loop then closes them from the inside out.
        for (int i = 0; i < kLevels; ++i) {
            file.FieldWriteBegin("Channel");
            file.FieldWriteString("c");
            file.FieldWriteBlockBegin();
        }
        for (int i = 0; i < kLevels; ++i) {
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
        ASSERT_TRUE(file.CloseFile());
    }
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr)) << status.GetMessage();
    std::filesystem::remove(path);
    ASSERT_TRUE(file.OpenProject());
    FbxChannelNodeRef read = FbxChannelNodeRef::ReadChannelField(file, nullptr);
    // Hitting the limit sets an error code but still returns the part already read, which the
    // caller has to destroy.
    ASSERT_FALSE(read.IsNull());
    EXPECT_EQ(status.GetCode(), 1);
    int depth = 0;
    // The loop counts the steps down from the top channel: 64 steps mean 65 nodes, the last of
    // them without children.
    for (FbxChannelNodeRef node = read; node.GetChildCount() > 0; node = node.ChildAt(0)) ++depth;
    EXPECT_EQ(depth, 64);
    read.DestroyNode();
}

TEST_F(ChannelEnv, MergeLayersAndTimeWarpsReducesConstantKeys)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxObjectProperty property = MakeAnimatable("flat", 1.0);
    auto* curveNode = stack->GetLayer(0)->CreateCurveNode(property);
    ASSERT_NE(curveNode, nullptr);
    // The key at 1 s lies between equal neighbours and adds nothing, so three of the four keys
    // remain. The one at 2 s is needed: without it the rise to 2 would start earlier.
    FbxAnimCurve* curve =
            MakeCurve({{0, 1.0f}, {ChannelTicks(1), 1.0f}, {ChannelTicks(2), 1.0f}, {ChannelTicks(3), 2.0f}});
    curveNode->ConnectToChannel(curve, 0);
    MergeLayersAndTimeWarps(property.GetOwnerObject(), stack->GetLayer(0));
    EXPECT_EQ(curve->KeyGetCount(), 3);
    MergeLayersAndTimeWarps(nullptr, stack->GetLayer(0));
}
