// Cloning with dependents and reconnection policies; gathering nodes with their transform curve nodes; blend-shape
// deformation of control points.
#include <gtest/gtest.h>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/animation/FbxGeometryDeformation.h"
#include "sdk/fbx/animation/FbxNodeCurveCollector.h"
#include "sdk/fbx/core/FbxTimeCode.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"

using namespace Tessarine::fbx;

namespace {

using CloneEnv = AnimNodeSupport::AnimNodeEnv;

// a <- b <- c (each a source of the one before), a -> d (a is a source of d, outside the clone).
struct CloneGraph {
    FbxObject* a;
    FbxObject* b;
    FbxObject* c;
    FbxObject* d;
    explicit CloneGraph(FbxManager* manager)
        : a(FbxObject::Create(manager, "a"))
        , b(FbxObject::Create(manager, "b"))
        , c(FbxObject::Create(manager, "c"))
        , d(FbxObject::Create(manager, "d"))
    {
        // Connections run from source to destination, so cloning a follows b and then c as
        // dependents. Nothing leads from a to d that way, which keeps d outside the clone.
        a->RootProperty().ConnectSrcObject(b);
        b->RootProperty().ConnectSrcObject(c);
        d->RootProperty().ConnectSrcObject(a);
    }
};

} // namespace

TEST_F(CloneEnv, CloneWithDependentsReconnectsToClones)
{
    CloneGraph graph(manager);
    // Without an explicit set, the call gathers the sources at any depth shown here, so b and c
    // are cloned too. The checks below walk down the copy one level at a time.
    FbxObject* clone = FbxCloneManager::Clone(graph.a, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, graph.a);
    EXPECT_STREQ(clone->GetName(), "a");
    FbxObject* cloneB = clone->RootProperty().GetSrcObject(0);
    ASSERT_NE(cloneB, nullptr);
    EXPECT_NE(cloneB, graph.b) << "the source's clone, not the source";
    EXPECT_STREQ(cloneB->GetName(), "b");
    FbxObject* cloneC = cloneB->RootProperty().GetSrcObject(0);
    ASSERT_NE(cloneC, nullptr);
    EXPECT_NE(cloneC, graph.c);
    // The destination outside the set takes the clone as well as the original.
    EXPECT_TRUE(graph.d->RootProperty().IsConnectedSrcObject(clone));
    EXPECT_TRUE(graph.d->RootProperty().IsConnectedSrcObject(graph.a));
    EXPECT_EQ(FbxCloneManager::Clone(nullptr, nullptr), nullptr);
}

TEST_F(CloneEnv, ClonePoliciesAndDepth)
{
    CloneGraph graph(manager);
    FbxCloneManager::CloneSet set;
    // Only a and its direct source b are cloned; sources outside the set stay connected to the originals, and no
    // external destination is joined.
    const FbxCloneSetEntry entry(FbxCloneManager::kConnectToClone | FbxCloneManager::kConnectToOriginal, 0, 0);
    set.emplace(graph.a, entry);
    // The depth of 1 stops after the direct source: b is added and c is not, so the set holds a
    // and b.
    FbxCloneManager::AddDependents(set, graph.a, entry, nullptr, 1);
    ASSERT_EQ(set.size(), 2u);
    ASSERT_TRUE(FbxCloneManager::Clone(set, nullptr));
    // Cloning writes its results into the entries of the set. The brackets would insert an entry
    // for an absent object, so look up just those known to be in the set.
    FbxObject* cloneA = set[graph.a].clone;
    FbxObject* cloneB = set[graph.b].clone;
    ASSERT_NE(cloneA, nullptr);
    ASSERT_NE(cloneB, nullptr);
    // The three checks follow the policy: b is in the set, so its clone is linked; c is not, so
    // the original is linked; and d gains no link to the new object.
    EXPECT_TRUE(cloneA->RootProperty().IsConnectedSrcObject(cloneB));
    EXPECT_TRUE(cloneB->RootProperty().IsConnectedSrcObject(graph.c));
    EXPECT_FALSE(graph.d->RootProperty().IsConnectedSrcObject(cloneA));
    EXPECT_TRUE(set[graph.a].propertyConnectionsDone);

    // Without the clone bit a clone keeps no link to the clones of its sources.
    FbxCloneManager::CloneSet plain;
    const FbxCloneSetEntry originals(FbxCloneManager::kConnectToOriginal, 0, 0);
    plain.emplace(graph.a, originals);
    plain.emplace(graph.b, originals);
    ASSERT_TRUE(FbxCloneManager::Clone(plain, nullptr));
    // The original bit covers sources outside the set. Here b is inside it, so the clone of a is
    // linked neither to b nor to its clone and has no source at all.
    EXPECT_EQ(plain[graph.a].clone->RootProperty().GetSrcObjectCount(), 0);
    // A set entry that cannot be cloned reports failure.
    FbxCloneManager::CloneSet broken;
    broken.emplace(graph.a, FbxCloneSetEntry(0, 0, 7));
    EXPECT_FALSE(FbxCloneManager::Clone(broken, nullptr));
}

TEST_F(CloneEnv, NodeCurveCollectorModes)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* root = scene->GetRootNode();
    FbxNode* top = FbxNode::Create(manager, "top");
    FbxNode* middle = FbxNode::Create(manager, "middle");
    FbxNode* deep = FbxNode::Create(manager, "deep");
    root->AddChild(top);
    top->AddChild(middle);
    middle->AddChild(deep);
    middle->SetTransformInheritType(2);
    top->SetTransformInheritType(2);
    FbxAnimCurveNode* moving = stack->GetLayer(0)->CreateCurveNode(top->LclTranslation);
    ASSERT_NE(moving, nullptr);
    // The two curve nodes sit on different levels, translation on the top node and scaling on the
    // middle one, so the curve lists show how deep a mode went.
    FbxAnimCurveNode* scaling = stack->GetLayer(0)->CreateCurveNode(middle->LclScaling);

    FbxNodeCurveCollector collector;
    // Direct children are taken and nothing below them, so the scaling curve node of the middle
    // node is not found.
    collector.Collect(root, FbxNodeCurveCollector::eChildren);
    EXPECT_EQ(collector.GetNodes(), std::vector<FbxNode*>({top}));
    EXPECT_EQ(collector.GetTranslationCurveNodes(), std::vector<FbxAnimCurveNode*>({moving}));
    EXPECT_TRUE(collector.GetScalingCurveNodes().empty());
    EXPECT_EQ(collector.GetRoot(), root);

    // Each run starts afresh: the top node from the run before is not listed twice. Parents come
    // before their children.
    collector.Collect(root, FbxNodeCurveCollector::eDescendants);
    EXPECT_EQ(collector.GetNodes(), std::vector<FbxNode*>({top, middle, deep}));
    EXPECT_EQ(collector.GetScalingCurveNodes(), std::vector<FbxAnimCurveNode*>({scaling}));

    // Only below the top level: the top node's own inherit type does not count.
    collector.Collect(root, FbxNodeCurveCollector::eNonInheritingScale);
    // Both the top and the middle node have inherit type 2, but the top one is a direct child of
    // the root and is passed over; the deep node keeps its default type and does not qualify.
    EXPECT_EQ(collector.GetNodes(), std::vector<FbxNode*>({middle}));

    // An excluded attribute type hides the node and its subtree.
    middle->SetNodeAttribute(FbxNull::Create(manager, "null"));
    collector.Collect(root, FbxNodeCurveCollector::eDescendants, {static_cast<int32_t>(FbxAttributeType::Null)});
    // The deep node has no attribute of its own and vanishes because the walk does not go past its
    // excluded parent.
    EXPECT_EQ(collector.GetNodes(), std::vector<FbxNode*>({top}));
    collector.Clear();
    EXPECT_EQ(collector.GetRoot(), nullptr);
    EXPECT_TRUE(collector.GetTranslationCurveNodes().empty());
}

TEST_F(CloneEnv, GeometryDeformationBlendsTargets)
{
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    scene->RootProperty().ConnectSrcObject(geometry);
    geometry->InitControlPoints(2);
    geometry->SetControlPointAt(FbxVec4d(0, 0, 0), 0);
    geometry->SetControlPointAt(FbxVec4d(1, 0, 0), 1);
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    scene->RootProperty().ConnectSrcObject(channel);
    geometry->RootProperty().ConnectSrcObject(blend);
    ASSERT_TRUE(blend->AddBlendShapeChannel(channel));
    // An in-between target at 50 % and the full one at 100 %; beyond 100 % the last pair is scaled on.
    FbxShape* half = FbxShape::Create(manager, "half");
    half->InitControlPoints(2);
    half->SetControlPointAt(FbxVec4d(0, 2, 0), 0);
    half->SetControlPointAt(FbxVec4d(1, 0, 0), 1);
    FbxShape* full = FbxShape::Create(manager, "full");
    full->InitControlPoints(2);
    full->SetControlPointAt(FbxVec4d(0, 4, 0), 0);
    full->SetControlPointAt(FbxVec4d(1, 2, 0), 1);
    ASSERT_TRUE(channel->AddTargetShape(half, 50.0));
    ASSERT_TRUE(channel->AddTargetShape(full, 100.0));

    FbxGeometryDeformation deformation;
    EXPECT_FALSE(deformation.Prepare(nullptr, nullptr));
    ASSERT_TRUE(deformation.Prepare(nullptr, geometry));
    ASSERT_EQ(deformation.GetPointCount(), 2);
    struct Row {
        double percent;
        double y0;
        double y1;
    };
    // At 25 % the points are halfway from base to the first target: y0 = 1. At 75 % they are
    // halfway between the targets: y0 = (2 + 4) / 2 = 3 and y1 = (0 + 2) / 2 = 1. At 150 % the
    // step of 2 per 50 % goes on: y0 = 4 + 2 = 6 and y1 = 2 + 2 = 4.
    const Row rows[] = {{0, 0, 0}, {25, 1, 0}, {50, 2, 0}, {75, 3, 1}, {100, 4, 2}, {150, 6, 4}};
    for (const Row& row : rows) {
        channel->DeformPercent.Set(row.percent);
        FbxVec4d points[2];
        // The points are deformed in place, so each row needs a fresh copy of the base; otherwise
        // the offsets of earlier rows would pile up.
        ASSERT_TRUE(deformation.CopyControlPoints(points));
        ASSERT_TRUE(deformation.ApplyBlendShapes(points, FbxTickTime(0)));
        EXPECT_NEAR(points[0][1], row.y0, 1e-9) << row.percent;
        EXPECT_NEAR(points[1][1], row.y1, 1e-9) << row.percent;
        EXPECT_NEAR(points[1][0], 1.0, 1e-9);
    }
    // A sparse target moves only the base points it names; channels add up.
    channel->DeformPercent.Set(0.0);
    FbxBlendShapeChannel* sparseChannel = FbxBlendShapeChannel::Create(manager, "sparse");
    scene->RootProperty().ConnectSrcObject(sparseChannel);
    ASSERT_TRUE(blend->AddBlendShapeChannel(sparseChannel));
    FbxShape* sparse = FbxShape::Create(manager, "sparse");
    sparse->InitControlPoints(1);
    sparse->SetControlPointAt(FbxVec4d(1, 10, 0), 0);
    // The index maps the target's point 0 to base point 1. The target holds a position, not an
    // offset: y goes from 0 to 10, so 50 % gives 5, and base point 0 stays where it is.
    sparse->AddControlPointIndex(1);
    ASSERT_TRUE(sparseChannel->AddTargetShape(sparse, 100.0));
    sparseChannel->DeformPercent.Set(50.0);
    {
        FbxVec4d points[2];
        deformation.CopyControlPoints(points);
        deformation.ApplyBlendShapes(points, FbxTickTime(0));
        EXPECT_NEAR(points[0][1], 0.0, 1e-9);
        EXPECT_NEAR(points[1][1], 5.0, 1e-9);
    }
    sparseChannel->DeformPercent.Set(0.0);

    // An animated weight is read at the time.
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxAnimCurveNode* node = stack->GetLayer(0)->CreateCurveNode(channel->DeformPercent);
    ASSERT_NE(node, nullptr);
    node->ConnectToChannel(MakeCurve({{0, 0.0f}, {kFbxTicksSecond, 100.0f}}), 0);
    // The weight rises from 0 to 100 over one second, so a quarter of a second gives 25. The curve
    // takes the place of the value set on the property before.
    EXPECT_NEAR(FbxGeometryDeformation::ChannelWeight(*channel, FbxTickTime(kFbxTicksSecond / 4)), 25.0, 1e-4);
    FbxVec4d points[2];
    deformation.CopyControlPoints(points);
    // The geometry has no skin, so there is nothing to apply and the result is false.
    EXPECT_FALSE(deformation.ApplySkin(points, FbxTickTime(0)));
    deformation.Release();
    // Releasing drops what Prepare set up, so the blend shapes that worked before are now refused.
    EXPECT_FALSE(deformation.ApplyBlendShapes(points, FbxTickTime(0)));
}
