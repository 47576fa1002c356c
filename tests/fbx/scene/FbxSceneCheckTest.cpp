#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"

using namespace Tessarine::fbx;

namespace {

class CheckCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        messages.DeleteAll();
        manager->Destroy();
    }
    FbxNode* Node(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }
    // A quad over four control points on a node "Body".
    FbxMesh* Quad()
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        mesh->InitControlPoints(4);
        mesh->BeginPolygon();
        for (int32_t i = 0; i < 4; ++i) mesh->AddPolygon(i);
        mesh->EndPolygon();
        Node("Body")->SetNodeAttribute(mesh);
        return mesh;
    }
    std::vector<std::string> Run(int32_t flags, bool* valid = nullptr)
    {
        messages.DeleteAll();
        status.Clear();
        FbxSceneCheck check(scene, &status, &messages);
        const bool result = check.Validate(flags);
        if (valid) *valid = result;
        std::vector<std::string> out;
        for (const FbxText* text : messages) out.emplace_back(text->GetChars());
        return out;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxErrorState status;
    FbxDynArray<FbxText*> messages;
};

TEST_F(CheckCase, LoopsThroughChildLinksAreCycles)
{
    FbxNode* a = Node("A");
    FbxNode* b = Node("B", a);
    FbxNode* c = Node("C");
    // B is also C's child: shared, but no loop.
    ASSERT_TRUE(c->RootProperty().ConnectSrcObject(b));
    bool valid = false;
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckCycles, &valid).empty());
    EXPECT_TRUE(valid);

    // A node of no scene below B, whose child is A again: A -> B -> Foreign -> A.
    FbxNode* foreign = FbxNode::Create(manager, "Foreign");
    ASSERT_TRUE(b->RootProperty().ConnectSrcObject(foreign));
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckCycles, &valid).empty());
    EXPECT_TRUE(valid);
    ASSERT_TRUE(foreign->RootProperty().ConnectSrcObject(a));
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckCycles, &valid).empty());
    EXPECT_FALSE(valid);
    EXPECT_EQ(status.GetCode(), FbxErrorState::MalformedScene);
    EXPECT_STREQ(status.GetMessage(), "Cycle(s) detected in the scene graph");
    // Content checks alone do not look for cycles; a null scene passes everything.
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckGeometryData, &valid).empty());
    EXPECT_TRUE(valid);
    FbxSceneCheck none(nullptr, &status, &messages);
    EXPECT_TRUE(none.Validate(31));
}

TEST_F(CheckCase, LayerElementsAgainstTheirExpectedCounts)
{
    using Channel = FbxLayerChannel;
    struct Row {
        const char* name;
        int32_t type;
        bool uv;
        int32_t mapping;
        int32_t reference;
        int32_t directCount;
        std::vector<int32_t> indices;
        std::vector<std::string> messages;
    };
    const std::string normal = "Mesh(Body) [LayerElementNormal(0)]: ";
    const Row rows[] = {
            {"short direct",
             kFbxLayerNormal,
             false,
             Channel::eByPolygonVertex,
             Channel::eDirect,
             2,
             {},
             {normal + "Reference mode eDirect but normals DirectArray.Count (2) < expected count (4)"}},
            {"empty direct", kFbxLayerNormal, false, Channel::eByPolygonVertex, Channel::eDirect, 0, {}, {}},
            {"all same direct", kFbxLayerNormal, false, Channel::eAllSame, Channel::eDirect, 1, {}, {}},
            {"no mapping", kFbxLayerNormal, false, Channel::eNoMappingInformation, 7, 0, {}, {}},
            {"material direct",
             kFbxLayerMaterial,
             false,
             Channel::eAllSame,
             Channel::eDirect,
             0,
             {},
             {"Mesh(Body) [LayerElementMaterial(0)]: Reference mode is not eIndexToDirect"}},
            {"smoothing indexed",
             kFbxLayerSmoothing,
             false,
             Channel::eByPolygon,
             Channel::eIndexToDirect,
             1,
             {0},
             {"Mesh(Body) [LayerElementSmoothing(0)]: Reference mode is not eDirect"}},
            {"-1 by polygon vertex",
             kFbxLayerNormal,
             false,
             Channel::eByPolygonVertex,
             Channel::eIndexToDirect,
             1,
             {-1, 0, 0, 0},
             {}},
            {"-1 by polygon", kFbxLayerNormal, false, Channel::eByPolygon, Channel::eIndexToDirect, 1, {-1}, {}},
            {"-1 by edge", kFbxLayerNormal, false, Channel::eByEdge, Channel::eIndexToDirect, 1, {-1}, {}},
            {"-1 by control point",
             kFbxLayerNormal,
             false,
             Channel::eByVertice,
             Channel::eIndexToDirect,
             1,
             {0, -1, 0, 0},
             {normal + "Invalid index"}},
            {"-1 all same",
             kFbxLayerNormal,
             false,
             Channel::eAllSame,
             Channel::eIndexToDirect,
             1,
             {-1},
             {normal + "Invalid index"}},
            {"index at the bound",
             kFbxLayerNormal,
             false,
             Channel::eByVertice,
             Channel::eIndex,
             1,
             {0, 4, 9, 9},
             {normal + "Invalid index"}},
            {"mapping out of range",
             kFbxLayerNormal,
             false,
             7,
             Channel::eDirect,
             4,
             {},
             {normal + "Invalid mapping mode(7)"}},
            {"reference out of range",
             kFbxLayerNormal,
             false,
             Channel::eByVertice,
             5,
             0,
             {9},
             {normal + "Invalid reference mode(5)"}},
            {"short uv",
             kFbxLayerTextureDiffuse,
             true,
             Channel::eByPolygonVertex,
             Channel::eDirect,
             3,
             {},
             {"Mesh(Body) [LayerElementUV(0)]: Reference mode eDirect but uv DirectArray.Count (3) < expected count "
              "(4)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxMesh* mesh = Quad();
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxLayerChannel* element = mesh->GetLayer(0)->CreateElementOfType(row.type, row.uv);
        ASSERT_NE(element, nullptr);
        element->SetMappingMode(static_cast<Channel::MappingInformationType>(row.mapping));
        element->SetReferenceMode(static_cast<Channel::ReferenceInformationType>(row.reference));
        if (row.directCount > 0) element->GetDirectArray()->AddZeroed(row.directCount);
        for (int32_t index : row.indices) element->GetIndexArray()->Add(&index, kFbxInt32Type);

        bool valid = true;
        EXPECT_EQ(Run(FbxSceneCheck::eCheckGeometryData, &valid), row.messages);
        EXPECT_EQ(valid, row.messages.empty());
        EXPECT_EQ(status.GetCode(), row.messages.empty() ? FbxErrorState::Success : FbxErrorState::MalformedScene);
        mesh->Destroy();
        scene->FindNodeByName("Body")->Destroy();
    }
}

TEST_F(CheckCase, PolygonVerticesGroupsAndLabels)
{
    FbxMesh* mesh = Quad();
    mesh->AddPolygonGroupElement();
    FbxLayerChannel* groups = mesh->GetLayer(0)->PolygonGroupElement();
    ASSERT_NE(groups, nullptr);
    groups->SetMappingMode(FbxLayerChannel::eByPolygon);
    groups->SetReferenceMode(FbxLayerChannel::eIndex);
    const int32_t group = 1;
    groups->GetIndexArray()->Add(&group, kFbxInt32Type);
    mesh->BeginPolygon();
    for (int32_t point : {0, 4, 7}) mesh->AddPolygon(point);
    mesh->EndPolygon();
    // A second node carries the unnamed mesh.
    Node("Copy")->SetNodeAttribute(mesh);
    EXPECT_STREQ(FbxSceneCheck::GeometryLabel(mesh).GetChars(), "Body (2) references");

    EXPECT_EQ(Run(FbxSceneCheck::eCheckGeometryData),
              (std::vector<std::string>{"Mesh(Body (2) references) [PolygonVertices]: Invalid index"}));
    // With two polygons the group index 1 is in range; a third value at the bound is not.
    const int32_t outside = 2;
    groups->GetIndexArray()->Add(&outside, kFbxInt32Type);
    mesh->SetName("Skin");
    EXPECT_STREQ(FbxSceneCheck::GeometryLabel(mesh).GetChars(), "Skin");
    EXPECT_EQ(Run(FbxSceneCheck::eCheckGeometryData),
              (std::vector<std::string>{"Mesh(Skin) [PolygonVertices]: Invalid index",
                                        "Mesh(Skin) [LayerElementPolygonGroup(0)]: Invalid index"}));
}

TEST_F(CheckCase, NurbsAndGlobalSettingsEnumerations)
{
    FbxNurbs* nurbs = FbxNurbs::CreateIn(scene, "Patch");
    ASSERT_NE(nurbs, nullptr);
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckGeometryData).empty());
    nurbs->SetSurfaceMode(7);
    EXPECT_EQ(Run(FbxSceneCheck::eCheckGeometryData),
              (std::vector<std::string>{"Nurbs(Patch) Invalid surface mode(7)"}));

    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    ASSERT_NE(settings, nullptr);
    settings->TimeMode.Set(18);
    settings->TimeProtocol.Set(-3);
    settings->SnapOnFrameMode.Set(4);
    const std::vector<std::string> global = {"GlobalSettings: Invalid TimeMode value(18)",
                                             "GlobalSettings: Invalid TimeProtocol value(-3)",
                                             "GlobalSettings: Invalid SnapOnFrameMode value(4)"};
    nurbs->SetSurfaceMode(4);
    EXPECT_TRUE(Run(FbxSceneCheck::eCheckGeometryData | FbxSceneCheck::eCheckOther).empty());
    EXPECT_EQ(Run(FbxSceneCheck::eCheckAnimationEmptyLayers), global);
    bool valid = true;
    EXPECT_EQ(Run(FbxSceneCheck::eCheckAnimationCurveData, &valid), global);
    EXPECT_FALSE(valid);
}

TEST_F(CheckCase, EmptyLayersAndUnknownKeyFlags)
{
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
    ASSERT_NE(stack, nullptr);
    FbxAnimLayer* empty = FbxAnimLayer::CreateIn(stack, "Base");
    ASSERT_NE(empty, nullptr);
    bool valid = true;
    EXPECT_EQ(Run(FbxSceneCheck::eCheckAnimationEmptyLayers, &valid),
              (std::vector<std::string>{"Empty AnimLayer 0 on AnimStack(0) [Take 001]"}));
    EXPECT_FALSE(valid);
    EXPECT_EQ(status.GetCode(), FbxErrorState::Success);
    FbxSceneCheck quiet(scene, nullptr, nullptr);
    EXPECT_TRUE(quiet.CheckAnimation(FbxSceneCheck::eCheckAnimationEmptyLayers));
    EXPECT_FALSE(quiet.CheckAnimation(FbxSceneCheck::eCheckAnimationCurveData));

    FbxAnimCurve* first = FbxAnimCurve::CreateIn(scene, "first");
    FbxAnimCurve* second = FbxAnimCurve::CreateIn(scene, "second");
    ASSERT_NE(second, nullptr);
    first->KeyAdd(FbxTickTime(0));
    second->KeyAdd(FbxTickTime(0));
    second->KeyAdd(FbxTickTime(100));
    EXPECT_TRUE(first->KeySetInterpolation(0, kFbxKeyInterpolationCubic));
    EXPECT_TRUE(first->KeySetTangentMode(0, kFbxKeyTangentAuto));
    EXPECT_TRUE(second->KeySetInterpolation(0, 0x1));
    EXPECT_TRUE(second->KeySetInterpolation(1, kFbxKeyInterpolationCubic));
    EXPECT_TRUE(second->KeySetTangentMode(1, 0));
    EXPECT_EQ(Run(FbxSceneCheck::eCheckAnimationCurveData, &valid),
              (std::vector<std::string>{"AnimationCurve(1): Unknown Interpolation flag",
                                        "AnimationCurve(1): Unknown TangentMode flag"}));
    EXPECT_FALSE(valid);
    EXPECT_EQ(status.GetCode(), FbxErrorState::MalformedScene);
}

} // namespace
