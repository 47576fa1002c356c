// The FBX 5 writer: scenes written in the FBX 5 layout (binary and ASCII files, and nested into another file's
// open block through the exporter) and read back by the FBX 5 reader; records checked with the container's reader.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace Tessarine::fbx;

class Fbx5WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        exporter = FbxExporter::Create(manager, "");
        exporter->UseOptions(settings);
        scene = FbxScene::Create(manager, "scene");
        char pattern[] = "/tmp/fbx5w_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made ? made : "/tmp";
    }
    void TearDown() override
    {
        if (!std::getenv("FBX5_KEEP")) for (const std::string& path : written) std::remove(path.c_str());
        ::rmdir(folder.c_str());
        manager->Destroy();
    }

    // Writes the scene into a file of its own (mode 1 binary, else ASCII); false when any step failed.
    bool Write(FbxScene* source, const std::string& name, int mode)
    {
        const std::string path = folder + "/" + name;
        written.push_back(path);
        FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
        writer.SetWriteMode(mode);
        if (!writer.OpenFile(path.c_str())) return false;
        const bool ok = writer.WriteDocument(source);
        return writer.CloseFile() && ok;
    }
    // Reads a written file into a new scene.
    FbxScene* Read(const std::string& name)
    {
        FbxScene* target = FbxScene::Create(manager, "read");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(settings);
        FbxErrorState status;
        FbxFileReader5 reader(*manager, importer, 0, &status);
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        reader.GetReadOptions(true);
        EXPECT_TRUE(reader.Read(target)) << status.GetMessage();
        reader.CloseFile();
        return target;
    }
    FbxNode* AddNode(FbxNode* parent, const char* name)
    {
        FbxNode* node = FbxNode::Create(manager, name);
        parent->AddChild(node);
        scene->AddNode(node);
        return node;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxExporter* exporter = nullptr;
    FbxScene* scene = nullptr;
    std::string folder;
    std::vector<std::string> written;
};

// Nodes come back with their hierarchy, transform values, visibility and shading in both file forms.
TEST_F(Fbx5WriterTest, NodesRoundTrip)
{
    FbxNode* arm = AddNode(scene->GetRootNode(), "Arm");
    FbxNode* hand = AddNode(arm, "Hand");
    AddNode(scene->GetRootNode(), "Other");
    const double armT[3] = {1.0, 2.5, -3.0};
    const double handR[3] = {0.0, 90.0, 0.0};
    arm->LclTranslation.Set(armT);
    hand->LclRotation.Set(handR);
    hand->SetVisibility(false);
    for (int mode : {1, 3}) {
        const std::string name = "nodes" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        FbxScene* read = Read(name);
        FbxNode* root = read->GetRootNode();
        ASSERT_EQ(root->GetChildCount(), 2) << mode;
        FbxNode* readArm = root->FindChildByName("Arm", false);
        ASSERT_NE(readArm, nullptr);
        ASSERT_EQ(readArm->GetChildCount(), 1);
        FbxNode* readHand = readArm->GetChild(0);
        EXPECT_STREQ(readHand->GetName(), "Hand");
        double t[3], r[3];
        readArm->LclTranslation.Get(t);
        readHand->LclRotation.Get(r);
        EXPECT_DOUBLE_EQ(t[1], 2.5);
        EXPECT_DOUBLE_EQ(t[2], -3.0);
        EXPECT_DOUBLE_EQ(r[1], 90.0);
        EXPECT_FALSE(readHand->GetVisibility());
        EXPECT_TRUE(readArm->GetVisibility());
    }
}

// A take's channels come back as curves with their keys; the write leaves the document's take records and the
// animation as they were (no record is made for the take, the computed spans are only written).
TEST_F(Fbx5WriterTest, TakesRoundTripAndLeaveTheSceneUnchanged)
{
    FbxNode* mover = AddNode(scene->GetRootNode(), "Mover");
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Walk Cycle");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "Base");
    stack->AddMember(layer);
    auto* curve = static_cast<FbxAnimCurve*>(mover->LclTranslation.GetCurve(layer, "T", "X", true));
    ASSERT_NE(curve, nullptr);
    const int64_t second = 46186158000;
    for (const auto& [time, value] : {std::pair<int64_t, float>{0, 1.0f}, {second, 4.0f}, {2 * second, -2.0f}}) {
        FbxAnimCurveKey key(FbxTickTime(time), value);
        key.SetInterpolation(kFbxKeyInterpolationLinear);
        curve->KeyAdd(FbxTickTime(time), key);
    }
    ASSERT_EQ(scene->FindTakeRecord("Walk Cycle"), nullptr);
    for (int mode : {1, 3}) {
        const std::string name = "takes" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        EXPECT_EQ(scene->FindTakeRecord("Walk Cycle"), nullptr) << "the write made a take record";
        EXPECT_EQ(curve->KeyGetCount(), 3);
        FbxScene* read = Read(name);
        FbxNode* readMover = read->GetRootNode()->FindChildByName("Mover", false);
        ASSERT_NE(readMover, nullptr);
        auto* readStack = static_cast<FbxAnimStack*>(read->RootProperty().FindSrcObjectMatching(
                FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()), "Walk Cycle"));
        ASSERT_NE(readStack, nullptr) << mode;
        FbxAnimLayer* readLayer = readStack->GetLayer(0);
        ASSERT_NE(readLayer, nullptr);
        auto* readCurve = static_cast<FbxAnimCurve*>(readMover->LclTranslation.GetCurve(readLayer, "T", "X", false));
        ASSERT_NE(readCurve, nullptr) << mode;
        ASSERT_EQ(readCurve->KeyGetCount(), 3);
        EXPECT_FLOAT_EQ(readCurve->KeyGetValue(1), 4.0f);
        EXPECT_EQ(readCurve->KeyGetTime(2).Get(), 2 * second);
        const FbxTakeRecord* take = read->FindTakeRecord("Walk Cycle");
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->localTimeSpan.GetStop().Get(), 2 * second);
    }
}

// Bind and rest poses, characters with their links and a character pose's own scene come back.
TEST_F(Fbx5WriterTest, PosesCharactersAndCharacterPosesRoundTrip)
{
    FbxNode* hips = AddNode(scene->GetRootNode(), "Hips");
    FbxNode* spine = AddNode(hips, "Spine");
    FbxPose* bind = FbxPose::CreateIn(scene, "Bind");
    bind->SetPoseKind(true);
    FbxMatrix4x4 matrix;
    matrix.SetElement(3, 0, 5.0);
    bind->Add(hips, matrix);
    bind->Add(spine, FbxMatrix4x4());
    FbxPose* rest = FbxPose::CreateIn(scene, "Rest");
    rest->SetPoseKind(false);
    rest->Add(spine, matrix, true);

    FbxCharacter* hero = FbxCharacter::CreateIn(scene, "Hero");
    FbxCharacterLink link;
    link.node = hips;
    link.translationOffset = FbxVec4d(0.0, 2.0, 0.0, 1.0);
    int32_t hipsId = -1;
    ASSERT_TRUE(FbxCharacter::GetNodeId("Hips", hipsId));
    ASSERT_TRUE(hero->SetLink(hipsId, link));

    FbxCharacterPose* characterPose = FbxCharacterPose::CreateIn(scene, "Stance");
    FbxScene* poseScene = characterPose->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    FbxNode* poseNode = FbxNode::Create(manager, "PoseHips");
    poseScene->GetRootNode()->AddChild(poseNode);
    const double poseT[3] = {0.0, 90.0, 0.0};
    poseNode->LclTranslation.Set(poseT);

    for (int mode : {1, 3}) {
        const std::string name = "poses" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        FbxScene* read = Read(name);
        FbxPose* readBind = nullptr;
        FbxPose* readRest = nullptr;
        for (int32_t i = 0; i < read->GetPoseCount(); ++i) {
            FbxPose* pose = FbxPose::Cast(read->GetPose(i));
            if (pose && pose->IsBindPose()) readBind = pose;
            else if (pose) readRest = pose;
        }
        ASSERT_NE(readBind, nullptr) << mode;
        ASSERT_EQ(readBind->GetCount(), 2) << mode;
        EXPECT_STREQ(readBind->GetNode(0)->GetName(), "Hips");
        EXPECT_DOUBLE_EQ(readBind->GetMatrix(0).ElementAt(3, 0), 5.0);
        ASSERT_NE(readRest, nullptr);
        ASSERT_EQ(readRest->GetCount(), 1);
        EXPECT_TRUE(readRest->IsLocalMatrix(0));

        ASSERT_EQ(read->GetCharacterCount(), 1) << mode;
        auto* readHero = static_cast<FbxCharacter*>(read->GetCharacter(0));
        FbxCharacterLink readLink;
        ASSERT_TRUE(readHero->GetLink(hipsId, &readLink));
        ASSERT_NE(readLink.node, nullptr);
        EXPECT_STREQ(readLink.node->GetName(), "Hips");
        EXPECT_DOUBLE_EQ(readLink.translationOffset[1], 2.0);

        const auto poses = read->RootProperty().GetSrcObjectCountMatching(
                FbxObjectQuery::ObjectType(FbxCharacterPose::StaticClassId()));
        ASSERT_EQ(poses, 1) << mode;
        auto* readPose = static_cast<FbxCharacterPose*>(read->RootProperty().GetSrcObjectMatching(
                FbxObjectQuery::ObjectType(FbxCharacterPose::StaticClassId()), 0));
        FbxNode* readPoseNode = readPose->GetPoseScene()->GetRootNode()->FindChildByName("PoseHips", false);
        ASSERT_NE(readPoseNode, nullptr) << mode;
        double t[3];
        readPoseNode->LclTranslation.Get(t);
        EXPECT_DOUBLE_EQ(t[1], 90.0);
    }
}

// The exporter's nested write puts a scene's FBX 5 records into the open block of another container, with the
// legacy layout and the nine pose-scene options off meanwhile; both are back as they were afterwards.
TEST_F(Fbx5WriterTest, NestedWriteInsideAnOpenBlock)
{
    AddNode(scene->GetRootNode(), "Inner");
    static constexpr const char* kOptions[] = {"Model",     "Material",  "Texture",
                                               "Shape",     "Gobo",      "Pivot",
                                               "Animation", "Global_Settings", "EMBEDDED"};
    const FbxValueType& boolType = *FbxManager::GetDataTypeFromName("Bool");
    const FbxValueType& textType = *FbxManager::GetDataTypeFromName("KString");
    // The options live under "Export|AdvOptGrp|Fbx" (each level made when the settings lack it).
    FbxObjectProperty group = settings->FindOption("Export");
    if (!group.IsValid()) group = settings->AddRoot("Export", textType);
    for (const char* level : {"AdvOptGrp", "Fbx"}) {
        FbxObjectProperty next = group.FindChild(level);
        group = next.IsValid() ? next : settings->AddGroup(group, level, textType);
    }
    ASSERT_TRUE(group.IsValid());
    const bool on = true;
    for (const char* option : kOptions) settings->AddOption(group, option, boolType, option, &on);
    const std::string path = folder + "/nested.fbx";
    written.push_back(path);
    FbxFieldFile container(0, nullptr);
    FbxFileHeaderRecord header;
    header.fileVersion = 7200;
    ASSERT_TRUE(container.OpenForWriteWithHeader(path.c_str(), nullptr, false, false, &header));
    container.SetLegacyLayout(false);
    container.FieldWriteBegin("PoseScene");
    container.FieldWriteBlockBegin();
    EXPECT_TRUE(exporter->WriteNestedFbx5(scene, &container));
    container.FieldWriteBlockEnd();
    container.FieldWriteEnd();
    EXPECT_FALSE(container.IsLegacyLayout());
    for (const char* option : kOptions)
        EXPECT_TRUE(settings->GetBoolOption((std::string("Export|AdvOptGrp|Fbx|") + option).c_str(), false)) << option;

    const FbxFieldSection& section = container.Sections()[0];
    const FbxFieldRecord* poseScene = nullptr;
    for (const FbxFieldRecord& record : section.records) {
        if (record.name == "PoseScene") poseScene = &record;
    }
    ASSERT_NE(poseScene, nullptr);
    std::vector<std::string> names;
    for (const FbxFieldRecord& record : poseScene->children) names.push_back(record.name);
    // No media, takes, gobos or global settings with their options off: the model and the scene information.
    EXPECT_EQ(names, (std::vector<std::string>{"Model", "SceneGenericPersistence"})) << names.size();
    EXPECT_FALSE(exporter->WriteNestedFbx5(scene, nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not created");
}

} // namespace
