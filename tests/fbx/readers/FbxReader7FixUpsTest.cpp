// The scene after an FBX 7 read: shape completion (positions, normals, indices from the file that lie outside the
// base, the weight move) and the fix-ups that do not need a file (base layers, producer cameras, old skeletons,
// old light angles, constraint connections).

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderShared.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Tessarine::fbx;

namespace {

class Reader7Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        reader = new FbxFileReader7(*manager, nullptr, 0, &status);
    }
    void TearDown() override
    {
        delete reader;
        manager->Destroy();
    }

    // A unit quad in z = 0 (two triangles over four points), with control-point normals when asked.
    FbxMesh* Quad(bool normalsByPoint)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "quad");
        mesh->InitControlPoints(4);
        const FbxVec4d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(points[i], i);
        for (const int* tri : {(const int[]){0, 1, 2}, (const int[]){0, 2, 3}}) {
            mesh->BeginPolygon();
            for (int k = 0; k < 3; ++k) mesh->AddPolygon(tri[k]);
            mesh->EndPolygon();
        }
        mesh->BuildEdgeArray();
        if (normalsByPoint) mesh->GenerateNormals(true, true, false);
        return mesh;
    }

    // A sparse shape of the base: indices and offsets as a file stores them.
    FbxShape* Shape(FbxGeometry* base, const char* name, const std::vector<int32_t>& indices,
                    const std::vector<FbxVec4d>& offsets, FbxBlendShapeChannel** channelOut = nullptr)
    {
        FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "blend");
        blend->SetGeometry(base);
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "channel");
        blend->AddBlendShapeChannel(channel);
        FbxShape* shape = FbxShape::CreateIn(scene, name);
        channel->AddTargetShape(shape);
        shape->SetControlPointIndicesCount(int32_t(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i) shape->GetControlPointIndices()[i] = indices[i];
        shape->InitControlPoints(int32_t(offsets.size()));
        for (size_t i = 0; i < offsets.size(); ++i) shape->SetControlPointAt(offsets[i], int32_t(i));
        if (channelOut) *channelOut = channel;
        return shape;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxErrorState status;
    FbxFileReader7* reader = nullptr;
};

TEST_F(Reader7Scene, ShapesBecomeCompleteAbsoluteGeometries)
{
    FbxMesh* base = Quad(true);
    FbxShape* shape = Shape(base, "up", {2}, {FbxVec4d(0, 0, 1)});
    CompleteShapes(reader->Private(), scene);
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const FbxVec4d expected = i == 2 ? FbxVec4d(1, 1, 1) : base->GetControlPointAt(i);
        EXPECT_EQ(shape->GetControlPointAt(i).x, expected.x) << i;
        EXPECT_EQ(shape->GetControlPointAt(i).z, expected.z) << i;
    }
    // Normals per control point, generated from the moved positions.
    FbxVec4dChannel* normals = shape->GetLayer(0) ? shape->GetLayer(0)->GetNormals() : nullptr;
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByVertice);
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 4);
    EXPECT_LT(normals->GetDirectArray()->GetVec4dAt(1).z, 0.99);
    EXPECT_EQ(status.GetCode(), 0);
}

TEST_F(Reader7Scene, ShapeIndicesOutsideTheBaseAreDroppedWithoutGrowth)
{
    FbxMesh* base = Quad(false);
    // 2^31 read into 32 bits, one past the end and a negative index beside a valid one.
    FbxShape* shape =
            Shape(base, "bad", {INT_MIN, 1, 4, -3, INT_MAX},
                  {FbxVec4d(9, 9, 9), FbxVec4d(0, 0, 2), FbxVec4d(9, 9, 9), FbxVec4d(9, 9, 9), FbxVec4d(9, 9, 9)});
    CompleteShapes(reader->Private(), scene);
    EXPECT_EQ(status.GetCode(), 3);
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    EXPECT_EQ(shape->GetControlPointAt(1).z, 2.0);
    EXPECT_EQ(shape->GetControlPointAt(1).x, 1.0);
    EXPECT_EQ(shape->GetControlPointAt(0).z, 0.0);
    EXPECT_EQ(shape->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(shape->GetControlPointIndices()[0], 1);
}

TEST_F(Reader7Scene, ShapeWeightPropertyMovesToDeformPercentWithItsCurves)
{
    FbxMesh* base = Quad(true);
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    node->SetNodeAttribute(base);
    FbxBlendShapeChannel* channel = nullptr;
    Shape(base, "smile", {0}, {FbxVec4d(0, 0, 1)}, &channel);
    // The weight on the node (the geometry has none), animated in one layer.
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("double");
    bool found = false;
    FbxObjectProperty weight = FbxObjectProperty::Create(node, number, "smile", "", false, &found);
    ASSERT_TRUE(weight.IsValid());
    const double value = 42.0;
    weight.SetValue(&value, 12, true);
    weight.ModifyFlag(2, true);
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "stack");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "layer");
    stack->AddMember(layer);
    auto* curveNode = static_cast<FbxAnimCurveNode*>(weight.GetCurveNodeInLayer(layer, true));
    ASSERT_NE(curveNode, nullptr);
    curveNode->SetChannelValue(0, 7.0);

    CompleteShapes(reader->Private(), scene);
    double percent = 0;
    channel->DeformPercent.Get(percent);
    EXPECT_EQ(percent, 42.0);
    EXPECT_FALSE(node->FindProperty("smile").IsValid());
    auto* moved = static_cast<FbxAnimCurveNode*>(channel->DeformPercent.GetCurveNodeInLayer(layer, false));
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->GetChannelValue(0, 0.0f), 7.0f);
}

TEST_F(Reader7Scene, FixUpsOfLayersCamerasSkeletonsLightsAndConstraints)
{
    // An animation stack without layers gets one "Base Layer"; one with a layer keeps it alone.
    FbxAnimStack* empty = FbxAnimStack::CreateIn(scene, "empty");
    FbxAnimStack* full = FbxAnimStack::CreateIn(scene, "full");
    FbxAnimLayer* own = FbxAnimLayer::CreateIn(scene, "own");
    full->AddMember(own);
    // A "Producer Front" camera node that no connection placed in the scene's tree goes into the camera settings;
    // one below a parent stays.
    FbxNode* front = FbxNode::CreateIn(scene, "Producer Front");
    FbxCamera* frontCamera = FbxCamera::CreateIn(scene, "frontCamera");
    front->SetNodeAttribute(frontCamera);
    const double focal = 77.0;
    frontCamera->FindProperty("FocalLength").SetValue(&focal, 12, true);
    FbxNode* parent = FbxNode::CreateIn(scene, "parent");
    scene->GetRootNode()->AddChild(parent);
    FbxNode* nested = FbxNode::CreateIn(scene, "Producer Top");
    nested->SetNodeAttribute(FbxCamera::CreateIn(scene, "topCamera"));
    parent->AddChild(nested);
    FbxFileReader7Private& p = reader->Private();
    p.modelTable.Add("Producer Front", front);
    p.modelTable.Add("Producer Top", nested);
    p.modelTable.Add("parent", parent);
    RegisterObject(p, 11, front);
    // An old skeleton below a plain node with "Rrs" becomes "RSrs"; a new one keeps it.
    FbxNode* oldBone = FbxNode::CreateIn(scene, "oldBone");
    FbxNode* newBone = FbxNode::CreateIn(scene, "newBone");
    for (FbxNode* bone : {oldBone, newBone}) {
        bone->SetNodeAttribute(FbxSkeleton::CreateIn(scene, ""));
        bone->InheritType.Set(2);
        parent->AddChild(bone);
    }
    oldBone->SetLegacyModel(true);
    // A light of an old file takes its cone from "HotSpot" unless "InnerAngle" was read.
    FbxLight* light = FbxLight::CreateIn(scene, "light");
    const FbxValueType& number = *FbxManager::GetDataTypeFromName("double");
    bool found = false;
    FbxObjectProperty hotSpot = FbxObjectProperty::Create(light, number, "HotSpot", "", false, &found);
    const double spot = 12.5;
    hotSpot.SetValue(&spot, 12, true);
    // A position constraint of an old file names its constrained object as the property's destination.
    FbxConstraintPosition* constraint = FbxConstraintPosition::CreateIn(scene, "constraint");
    FbxNode* target = FbxNode::CreateIn(scene, "constrained");
    FbxObjectProperty constrained = constraint->FindProperty("Constrained Object");
    ASSERT_TRUE(constrained.IsValid());
    ASSERT_TRUE(target->RootProperty().ConnectSrcProperty(constrained));

    FbxFieldFile* none = nullptr;
    ASSERT_EQ(p.container, none);
    ApplyReader7FixUps(p, scene);

    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxAnimLayer::StaticClassId());
    ASSERT_EQ(empty->RootProperty().GetSrcObjectCountMatching(layers), 1);
    EXPECT_STREQ(empty->RootProperty().GetSrcObjectMatching(layers, 0)->GetName(), "Base Layer");
    EXPECT_EQ(full->RootProperty().GetSrcObjectCountMatching(layers), 1);

    EXPECT_EQ(p.modelTable.GetCount(), 2);
    EXPECT_EQ(FindObjectById(p, 11), nullptr);
    EXPECT_EQ(p.objectToId.GetCount(), 0);
    EXPECT_EQ(nested->GetParent(), parent);
    double copied = 0;
    scene->GetCameraSettings()->ProducerFront()->FindProperty("FocalLength").GetValue(&copied, 12);
    EXPECT_EQ(copied, 77.0);

    int32_t inherit = 0;
    oldBone->InheritType.Get(inherit);
    EXPECT_EQ(inherit, 1);
    newBone->InheritType.Get(inherit);
    EXPECT_EQ(inherit, 2);

    double inner = 0;
    light->FindProperty("InnerAngle").GetValue(&inner, 12);
    EXPECT_EQ(inner, 12.5);

    EXPECT_EQ(constrained.GetSrcObject(0), target);
    EXPECT_EQ(constrained.GetDstObject(0), nullptr);
}

TEST_F(Reader7Scene, OldLayeredTexturesTakeTheirTexturesAlphasAndSwitchersReplaceEachOther)
{
    // Without an importer the reader's own version counts: no file, version 0, so the alphas come from the
    // textures.
    FbxLayeredTexture* layered = FbxLayeredTexture::CreateIn(scene, "layered");
    for (double alpha : {0.25, 0.75}) {
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "texture");
        texture->SetDefaultAlpha(alpha);
        layered->RootProperty().ConnectSrcObject(texture);
    }
    ASSERT_EQ(layered->GetLayerRecordCount(), 2);
    // Two top-level camera switchers: the second one read becomes the scene's, the first one's node goes.
    FbxFileReader7Private& p = reader->Private();
    FbxNode* switchers[2] = {};
    for (int i = 0; i < 2; ++i) {
        switchers[i] = FbxNode::CreateIn(scene, i == 0 ? "switcherA" : "switcherB");
        switchers[i]->SetNodeAttribute(FbxCameraSwitcher::CreateIn(scene, ""));
        p.modelTable.Add(switchers[i]->GetName(), switchers[i]);
        RegisterObject(p, 40 + i, switchers[i]);
    }
    ApplyReader7FixUps(p, scene);
    double alpha = 0;
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    EXPECT_EQ(alpha, 0.75);
    EXPECT_EQ(scene->GetCameraSettings()->GetCameraSwitcher(), switchers[1]->GetCameraSwitcher());
    EXPECT_EQ(FindObjectById(p, 40), nullptr);
    EXPECT_EQ(FindObjectById(p, 41), switchers[1]);
    EXPECT_EQ(p.modelTable.Find("switcherA"), nullptr);
    EXPECT_EQ(p.modelTable.Find("switcherB"), switchers[1]);
}

TEST_F(Reader7Scene, NestedDocumentPrefixesAreStrippedOnceEvenInALoop)
{
    FbxDocument* outer = FbxDocument::Create(manager, "Outer");
    FbxDocument* inner = FbxDocument::CreateIn(outer, "Inner");
    FbxObject* named = FbxObject::CreateIn(inner, "Inner::thing");
    FbxObject* other = FbxObject::CreateIn(inner, "Other::thing");
    FbxObject* top = FbxObject::CreateIn(outer, "Outer::top");
    inner->RootProperty().ConnectSrcObject(outer);
    StripDocumentNamePrefixes(outer);
    EXPECT_STREQ(named->GetName(), "thing");
    EXPECT_STREQ(other->GetName(), "Other::thing");
    // The outer document belongs to a document only through the loop: its objects lose their prefix as well.
    EXPECT_EQ(outer->GetDocument() != nullptr, std::string(top->GetName()) == "top");
}

} // namespace
