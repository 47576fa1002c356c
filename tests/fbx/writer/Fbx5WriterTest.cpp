// The FBX 5 writer: scenes written in the FBX 5 layout (binary and ASCII files, and nested into another file's
// open block through the exporter) and read back by the FBX 5 reader; records checked with the container's reader.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "support/FbxMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace Tessarine::fbx;

// The records of a container: the first one at a path of names below the list ("Limits" then "TAuto" ...).
const FbxFieldRecord* FindRecord(const std::vector<FbxFieldRecord>& records, std::initializer_list<const char*> path,
                                 int skip = 0)
{
    // The search never backtracks. It goes down into the first record that matches at each level,
    // so {"Model", "Limits"} gives null when the first "Model" has no "Limits", even if a later
    // one does. An empty path also gives null. The result points into the given list's own storage
    // and is valid only while that list lives unchanged.
    const std::vector<FbxFieldRecord>* level = &records;
    const FbxFieldRecord* found = nullptr;
    for (const char* name : path) {
        found = nullptr;
        for (const FbxFieldRecord& record : *level) {
            if (record.name != name) continue;
            // Matches are skipped at the top level only, where equally named records such as
            // "Model" repeat: with skip 1 the second match is taken. Below the top level the first
            // match counts whatever skip was.
            if (level == &records && skip-- > 0) continue;
            found = &record;
            break;
        }
        if (!found) return nullptr;
        level = &found->children;
    }
    return found;
}

// The length comes from the value's count and not from a terminating zero, so this is for text
// values only. For a number the scalar member is read instead.
std::string TextOf(const FbxFieldValue& value) { return std::string(reinterpret_cast<const char*>(value.data), value.count); }

// Order and repeats are kept, so comparing the result with a literal list checks which records
// exist, how many there are and the order they were written in.
std::vector<std::string> NamesOf(const std::vector<FbxFieldRecord>& records)
{
    std::vector<std::string> names;
    for (const FbxFieldRecord& record : records) names.push_back(record.name);
    return names;
}

// Each test gets its own manager, settings, exporter, empty scene and folder. The exporter and the
// fixture share one settings object, so an option changed through settings takes effect in the
// next write. Writers report into the exporter's status, which is where the tests read their
// messages.
class Fbx5WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        exporter = FbxExporter::Create(manager, "");
        exporter->UseOptions(settings);
        scene = FbxScene::Create(manager, "scene");
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal. It returns null on failure, and the files then go straight
        // into /tmp.
        char pattern[] = "/tmp/fbx5w_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made ? made : "/tmp";
    }
    void TearDown() override
    {
        // The files have to go first, because rmdir removes only an empty folder. With FBX5_KEEP
        // set in the environment the files stay for inspection, and the folder stays with them.
        if (!std::getenv("FBX5_KEEP")) for (const std::string& path : written) std::remove(path.c_str());
        ::rmdir(folder.c_str());
        // The tests do not destroy the nodes, scenes and importers they create. The manager they
        // were created with goes last, after the files.
        manager->Destroy();
    }

    // Writes the scene into a file of its own (mode 1 binary, else ASCII); false when any step failed.
    bool Write(FbxScene* source, const std::string& name, int mode, const char* version = "")
    {
        const std::string path = folder + "/" + name;
        // The path is noted before the file is opened, so TearDown also removes a file whose write
        // failed halfway.
        written.push_back(path);
        // The writer is given the exporter's status, so after a false result the reason is in
        // exporter->GetStatus().
        FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
        writer.SetWriteMode(mode);
        writer.SetFileVersion(version);
        if (!writer.OpenFile(path.c_str())) return false;
        const bool ok = writer.WriteDocument(source);
        // CloseFile stands on the left of && on purpose: with ok first, a failed write would skip
        // the close. The result is true only when both the write and the close succeeded.
        return writer.CloseFile() && ok;
    }
    // Writes the scene into a file and hands its records (section 0, and the count of sections) to the check
    // before the file closes.
    template <typename Check>
    void WriteAndInspect(const std::string& name, int mode, Check check)
    {
        const std::string path = folder + "/" + name;
        written.push_back(path);
        FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
        writer.SetWriteMode(mode);
        // A failed ASSERT leaves only the function it stands in. Here it ends this helper, and the
        // calling test goes on with its next statement.
        ASSERT_TRUE(writer.OpenFile(path.c_str()));
        ASSERT_TRUE(writer.WriteDocument(scene)) << exporter->GetStatus().GetMessage();
        // The check must copy what it wants to keep, since the records belong to the container of
        // the open writer. An ASSERT that fails inside the check returns from the check only, so
        // the file is still closed below.
        check(writer.Container()->Sections());
        EXPECT_TRUE(writer.CloseFile());
    }
    // Reads a written file into a new scene.
    FbxScene* Read(const std::string& name)
    {
        // A new scene for each call keeps the passes apart: nothing read from the binary file can
        // satisfy a check meant for the ASCII file.
        FbxScene* target = FbxScene::Create(manager, "read");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(settings);
        FbxErrorState status;
        FbxFileReader5 reader(*manager, importer, 0, &status);
        const std::string path = folder + "/" + name;
        // EXPECT is used throughout this method because ASSERT needs a function that returns void.
        // A failed open or read is therefore recorded, and the caller still gets a scene, possibly
        // an empty one, which its own ASSERTs must catch.
        EXPECT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        // The options are read before the scene, with parsing allowed. An ASCII file has no
        // summary section to answer from, so this call has to be able to parse the file.
        reader.GetReadOptions(true);
        EXPECT_TRUE(reader.Read(target)) << status.GetMessage();
        reader.CloseFile();
        return target;
    }
    // Bool options "Export|AdvOptGrp|Fbx|<name>" holding true, made where the settings lack them.
    void AddFbxOptions(std::initializer_list<const char*> names)
    {
        const FbxValueType& boolType = *FbxManager::GetDataTypeFromName("Bool");
        const FbxValueType& textType = *FbxManager::GetDataTypeFromName("KString");
        // The path "Export", "AdvOptGrp", "Fbx" is walked from the root, and a level is created
        // only where it is missing. Calling this again, or with settings that already hold part of
        // the path, makes no second group.
        FbxObjectProperty group = settings->FindOption("Export");
        if (!group.IsValid()) group = settings->AddRoot("Export", textType);
        for (const char* level : {"AdvOptGrp", "Fbx"}) {
            FbxObjectProperty next = group.FindChild(level);
            group = next.IsValid() ? next : settings->AddGroup(group, level, textType);
        }
        const bool on = true;
        for (const char* name : names) {
            if (!group.FindChild(name).IsValid()) settings->AddOption(group, name, boolType, name, &on);
            // The option is set even when it was just created as true, because one that already
            // existed may hold false. "Model", for example, is set through the path
            // "Export|AdvOptGrp|Fbx|Model".
            settings->SetBoolOption((std::string("Export|AdvOptGrp|Fbx|") + name).c_str(), true);
        }
    }
    // The node is created with the manager and not in the scene, so it has to be joined to both:
    // to its parent for the hierarchy and to the scene as a member. The order of calls in a test
    // is the order of the nodes, which some record checks rely on.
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
    // Mode 1 gives the binary form and 3 the ASCII form. The mode is part of the file name,
    // nodes1.fbx and nodes3.fbx, so the second pass cannot read the first pass's file.
    for (int mode : {1, 3}) {
        const std::string name = "nodes" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        FbxScene* read = Read(name);
        FbxNode* root = read->GetRootNode();
        // Two children, "Arm" and "Other": "Hand" hangs below "Arm" and would raise this to three
        // if the hierarchy were flattened.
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
        // The parent has to stay visible. Otherwise a reader that hid every node would pass the
        // check on "Hand".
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
    // The last argument asks for the curve to be created. The lookup after reading passes false,
    // so a curve lost on the way gives null there and is not replaced by an empty one.
    auto* curve = static_cast<FbxAnimCurve*>(mover->LclTranslation.GetCurve(layer, "T", "X", true));
    ASSERT_NE(curve, nullptr);
    // Times are in ticks, 46186158000 to the second. The three keys lie at 0, 1 and 2 seconds, so
    // the last one is at tick 92372316000.
    const int64_t second = 46186158000;
    for (const auto& [time, value] : {std::pair<int64_t, float>{0, 1.0f}, {second, 4.0f}, {2 * second, -2.0f}}) {
        FbxAnimCurveKey key(FbxTickTime(time), value);
        key.SetInterpolation(kFbxKeyInterpolationLinear);
        curve->KeyAdd(FbxTickTime(time), key);
    }
    // This is checked before the first write so that the same check after each write means
    // something: a record found later can only come from writing.
    ASSERT_EQ(scene->FindTakeRecord("Walk Cycle"), nullptr);
    for (int mode : {1, 3}) {
        const std::string name = "takes" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        EXPECT_EQ(scene->FindTakeRecord("Walk Cycle"), nullptr) << "the write made a take record";
        EXPECT_EQ(curve->KeyGetCount(), 3);
        FbxScene* read = Read(name);
        FbxNode* readMover = read->GetRootNode()->FindChildByName("Mover", false);
        ASSERT_NE(readMover, nullptr);
        // The stack is looked up by class and name among the objects connected to the scene, so
        // another kind of object called "Walk Cycle" would not match. Finding it also shows that
        // the space in the name survives.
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
        // The read scene does have a take record, unlike the written one. Its stop equals the last
        // key's time, 92372316000 ticks, although the source scene had no record to take a span
        // from.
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
    // Only this one element is set, so a 5.0 at (3, 0) after reading shows which matrix came back.
    // In the bind pose it belongs to "Hips", the first entry; "Spine" gets a default matrix.
    matrix.SetElement(3, 0, 5.0);
    bind->Add(hips, matrix);
    bind->Add(spine, FbxMatrix4x4());
    FbxPose* rest = FbxPose::CreateIn(scene, "Rest");
    rest->SetPoseKind(false);
    // The third argument marks the matrix as local to the parent. It is kept per entry, and the
    // check after reading asks for it with IsLocalMatrix(0).
    rest->Add(spine, matrix, true);

    FbxCharacter* hero = FbxCharacter::CreateIn(scene, "Hero");
    FbxCharacterLink link;
    link.node = hips;
    link.translationOffset = FbxVec4d(0.0, 2.0, 0.0, 1.0);
    int32_t hipsId = -1;
    // Links are addressed by id, and the id is looked up from the slot name "Hips". That name
    // belongs to the character's slots; the scene node of the same name is tied to it only through
    // link.node.
    ASSERT_TRUE(FbxCharacter::GetNodeId("Hips", hipsId));
    ASSERT_TRUE(hero->SetLink(hipsId, link));

    FbxCharacterPose* characterPose = FbxCharacterPose::CreateIn(scene, "Stance");
    FbxScene* poseScene = characterPose->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    // The character pose owns a separate scene. This node has its own name, so finding "PoseHips"
    // in the read pose scene cannot be confused with the main scene's "Hips".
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
            // The poses are told apart by kind and not by index, so the test does not depend on
            // the order in which they come back.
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

        // Exactly one: an additional character that turned up in the read scene beside "Hero"
        // would fail here too.
        ASSERT_EQ(read->GetCharacterCount(), 1) << mode;
        auto* readHero = static_cast<FbxCharacter*>(read->GetCharacter(0));
        FbxCharacterLink readLink;
        ASSERT_TRUE(readHero->GetLink(hipsId, &readLink));
        // The link must refer to a node of the read scene, so the reader has to have resolved it.
        // A link with its offset kept but its node lost stops here, before the name is used.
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
    // These are the same nine names as in the call below. They are needed again for the check
    // after the write, and an initializer list cannot be made from an array, so both lists have to
    // be changed together.
    static constexpr const char* kOptions[] = {"Model",     "Material",  "Texture",
                                               "Shape",     "Gobo",      "Pivot",
                                               "Animation", "Global_Settings", "EMBEDDED"};
    AddFbxOptions({"Model", "Material", "Texture", "Shape", "Gobo", "Pivot", "Animation", "Global_Settings",
                   "EMBEDDED"});
    const std::string path = folder + "/nested.fbx";
    written.push_back(path);
    FbxFieldFile container(0, nullptr);
    FbxFileHeaderRecord header;
    header.fileVersion = 7200;
    ASSERT_TRUE(container.OpenForWriteWithHeader(path.c_str(), nullptr, false, false, &header));
    // The layout is set explicitly so that the check after the nested write compares against a
    // known state: the write turns the legacy layout on for its own records and has to restore
    // false.
    container.SetLegacyLayout(false);
    container.FieldWriteBegin("PoseScene");
    // The caller opens and closes the block; the nested write only adds records inside it. They
    // therefore end up as children of "PoseScene" and not at the top level of the container.
    container.FieldWriteBlockBegin();
    EXPECT_TRUE(exporter->WriteNestedFbx5(scene, &container));
    container.FieldWriteBlockEnd();
    container.FieldWriteEnd();
    EXPECT_FALSE(container.IsLegacyLayout());
    // The fallback value is false, so an option that had been removed would fail here as well as
    // one left switched off.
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
    // Without a container the write is refused, and the reason goes into the exporter's status.
    EXPECT_FALSE(exporter->WriteNestedFbx5(scene, nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not created");
}

// Records as the FBX 5 layout gives them: limits, gobos shared by equal lights, media clips named uniquely, takes
// without the "Default" stack, and the summary section of binary files only.
TEST_F(Fbx5WriterTest, RecordsOfLimitsGobosMediaTakesAndSummary)
{
    // This node has to be added first. FindRecord looks for "Limits" only in the first "Model"
    // record, and that is the first node's.
    FbxNode* limited = AddNode(scene->GetRootNode(), "Limited");
    FbxTransformLimits& limits = limited->GetTranslationLimits();
    limits.SetActive(true);
    // Only the minimum for Y differs from zero. The expected block accordingly has "TYMin" with
    // -5.0, but no minimum for X or Z and no maximum at all.
    limits.AssignMinVector(FbxVec4d(0.0, -5.0, 0.0, 0.0));
    // The first and third lights name the same file. Three lights therefore give two "Gobo"
    // records and three "LightGobo" links: a.tga is gobo-0, b.tga is gobo-1, and the third light
    // links to gobo-0 again.
    const char* const goboFiles[] = {"C:\\g\\a.tga", "C:\\g\\b.tga", "C:\\g\\a.tga"};
    for (int i = 0; i < 3; ++i) {
        FbxNode* node = AddNode(scene->GetRootNode(), ("Lamp" + std::to_string(i)).c_str());
        FbxLight* light = FbxLight::CreateIn(scene, "");
        light->FileName.SetText(goboFiles[i]);
        node->SetNodeAttribute(light);
    }
    // Clips are counted by full path and named by file name. The first texture gives "wood", the
    // second "wood1" since its folder differs, the third repeats the first path and adds no clip,
    // the fourth gives "wood2", and the last has no file and no clip. Five textures make three
    // clips.
    const char* const textureFiles[] = {"C:\\x\\wood.png", "C:\\y\\wood.png", "C:\\x\\wood.png",
                                        "C:\\z\\wood.png", ""};
    std::vector<FbxFileTexture*> textures;
    for (const char* file : textureFiles) {
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "tex");
        if (*file) texture->SetFileName(file);
        // A value set beforehand makes the restoring visible: the write uses other names for these
        // textures, and "kept" has to be back afterwards.
        texture->AssignMediaName("kept");
        textures.push_back(texture);
    }
    // This is the only stack in the scene. Since it is left out of the takes, "Takes" is still
    // written but holds nothing except "Current".
    FbxAnimStack::CreateIn(scene, "Default");

    for (int mode : {1, 3}) {
        WriteAndInspect("records" + std::to_string(mode) + ".fbx", mode, [&](const std::vector<FbxFieldSection>& sections) {
            const std::vector<FbxFieldRecord>& top = sections[0].records;
            const FbxFieldRecord* block = FindRecord(top, {"Model", "Limits"});
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(NamesOf(block->children),
                      (std::vector<std::string>{"TAuto", "RAuto", "SAuto", "TEnable", "TYDefault", "TYMin"}));
            // Integers are read through scalar.i and floating-point values through scalar.d; a
            // check has to use the member that fits the record's type.
            EXPECT_EQ(FindRecord(block->children, {"TAuto"})->values[0].scalar.i, 0);
            EXPECT_DOUBLE_EQ(FindRecord(block->children, {"TYMin"})->values[0].scalar.d, -5.0);

            const FbxFieldRecord* gobos = FindRecord(top, {"GoboManager"});
            ASSERT_NE(gobos, nullptr);
            EXPECT_EQ(NamesOf(gobos->children),
                      (std::vector<std::string>{"Gobo", "Gobo", "LightGobo", "LightGobo", "LightGobo"}));
            // The numbering follows first use by the lights, but the records do not: the first
            // "Gobo" record is gobo-1, while the first light links to gobo-0.
            EXPECT_EQ(TextOf(FindRecord(gobos->children, {"Gobo", "GoboName"})->values[0]), "gobo-1");
            std::vector<std::string> linked;
            for (const FbxFieldRecord& r : gobos->children) {
                // The gobo's name is the second value of a link record, hence index 1.
                if (r.name == "LightGobo") linked.push_back(TextOf(r.values[1]));
            }
            EXPECT_EQ(linked, (std::vector<std::string>{"gobo-0", "gobo-1", "gobo-0"}));

            const FbxFieldRecord* clips = FindRecord(top, {"Media", "Video"});
            ASSERT_NE(clips, nullptr);
            std::vector<std::string> clipNames;
            for (const FbxFieldRecord& r : clips->children) clipNames.push_back(TextOf(r.values[0]));
            EXPECT_EQ(clipNames, (std::vector<std::string>{"wood", "wood1", "wood2"}));

            const FbxFieldRecord* takes = FindRecord(top, {"Takes"});
            ASSERT_NE(takes, nullptr);
            EXPECT_EQ(NamesOf(takes->children), (std::vector<std::string>{"Current"}));
            // The second section exists in the binary form only, so sections[1] may be touched
            // only when the mode is 1.
            EXPECT_EQ(sections.size(), mode == 1 ? 2u : 1u);
            if (mode == 1) {
                const FbxFieldRecord* count = FindRecord(sections[1].records, {"Summary", "ContentCount", "Model"});
                ASSERT_NE(count, nullptr);
                // Four models: "Limited" and the three lamps. The root node is not counted.
                EXPECT_EQ(count->values[0].scalar.i, 4);
            }
        });
        // The media names the texture records used are the textures' own again after the write.
        for (FbxFileTexture* texture : textures) EXPECT_STREQ(texture->MediaNameText().GetChars(), "kept");
    }
}

// The binary form carries a summary section after the main one: the reader's header pre-read answers from it
// alone, without parsing the file (the text form has none, so a pre-read without parsing finds nothing).
TEST_F(Fbx5WriterTest, SummaryOfTheBinaryFormIsWhatTheHeaderPreReadGives)
{
    AddFbxOptions({"Template"}); // the writer sets it from the scene, then writes it
    FbxNode* a = AddNode(scene->GetRootNode(), "A");
    AddNode(a, "B");
    struct Row {
        int mode;
        bool templateNode;
    };
    // Two rows use mode 1, so a running index names the files: summary0.fbx, summary1.fbx and
    // summary2.fbx.
    int index = 0;
    for (const Row row : {Row{1, false}, Row{1, true}, Row{3, false}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << (row.templateNode ? " template" : ""));
        // The node stays in the scene for the rows that follow, so the order of the rows matters.
        // The row without a template has to come first to give a count of 2 ("A" and "B"); with
        // this node it is 3. The ASCII row leaves the loop before the count is checked.
        if (row.templateNode) AddNode(scene->GetRootNode(), "~fbxexport~");
        const std::string name = "summary" + std::to_string(index++) + ".fbx";
        ASSERT_TRUE(Write(scene, name, row.mode)) << exporter->GetStatus().GetMessage();

        // New settings for each row keep the values of an earlier pre-read from answering for this
        // one.
        FbxIOSettings* readSettings = FbxIOSettings::Create(manager, "read");
        FillFbxReaderSettings(*readSettings);
        FbxImporter* importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(readSettings);
        FbxErrorState status;
        FbxFileReader5 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName((folder + "/" + name).c_str())) << status.GetMessage();
        // False forbids parsing the file. The result then tells whether a summary was found, which
        // is the case for the binary form only.
        const bool summary = reader.GetReadOptions(false);
        EXPECT_EQ(summary, row.mode == 1);
        if (!summary) continue;
        const auto option = [&](const char* leaf) {
            return std::string("Import|AdvOptGrp|FileFormat|Fbx|") + leaf;
        };
        // The fallback is the opposite of the expected value, so an option the pre-read never
        // filled in fails the check instead of passing by chance. The password check below does
        // the same with true.
        EXPECT_EQ(readSettings->GetBoolOption(option("Template").c_str(), !row.templateNode), row.templateNode);
        EXPECT_EQ(readSettings->GetIntOption(option("Model_Count").c_str()), row.templateNode ? 3 : 2);
        EXPECT_FALSE(readSettings->GetBoolOption(option("Password_Enable").c_str(), true));
        // Summary version 101: the header's scene information is read from it.
        EXPECT_NE(reader.HeaderSceneInfo(), nullptr);
        reader.CloseFile();
    }
}

// A write leaves the caller's scene as it was: no take records, curve nodes or other objects added, pivot
// states and visibility unchanged, a material's "Shininess" curve (written scaled by 100) untouched.
TEST_F(Fbx5WriterTest, TheSceneIsUnchangedByAWrite)
{
    FbxNode* node = AddNode(scene->GetRootNode(), "Node");
    AddNode(node, "Child")->SetVisibility(false);
    // Pivot state 1 is set before the writes so that the later check would notice a write that
    // left it changed.
    node->SetPivotState(1, 1);
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "Base");
    stack->AddMember(layer);
    FbxSurfacePhong* phong = FbxSurfacePhong::CreateIn(scene, "Shiny");
    // The FBX 5 "Shininess" channel: written scaled by 100.
    FbxObjectProperty shine = FbxObjectProperty::Create(phong, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Shininess");
    shine.ModifyFlag(2, true);
    // The channel needs a curve node on this layer first, then a curve on its channel 0. Passing
    // true creates the node if there is none.
    auto* curveNode = static_cast<FbxAnimCurveNode*>(shine.GetCurveNodeInLayer(layer, true));
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* shininess = curveNode->CreateCurve(curveNode->GetName(), 0);
    ASSERT_NE(shininess, nullptr);
    FbxAnimCurveKey key(FbxTickTime(0), 0.37f);
    shininess->KeyAdd(FbxTickTime(0), key);
    // The counts are taken after everything has been set up, so a later difference can only come
    // from a write. The translation has no animation here; a curve node made for it while writing
    // would raise the second count.
    const int32_t sources = scene->RootProperty().GetSrcObjectCount();
    const int32_t nodeSources = node->LclTranslation.GetSrcObjectCount();
    for (const char* version : {"", "FBX53_MB55"}) {
        for (int mode : {1, 3}) {
            // Version and mode are both part of the file name, so the four passes write four
            // different files.
            ASSERT_TRUE(Write(scene, std::string("same") + version + std::to_string(mode) + ".fbx", mode, version));
            EXPECT_EQ(scene->RootProperty().GetSrcObjectCount(), sources) << version << mode;
            EXPECT_EQ(node->LclTranslation.GetSrcObjectCount(), nodeSources);
            EXPECT_EQ(scene->FindTakeRecord("Take 001"), nullptr);
            int32_t state = 0;
            node->GetPivotState(1, state);
            EXPECT_EQ(state, 1);
            EXPECT_FALSE(node->GetChild(0)->GetVisibility());
            ASSERT_EQ(shininess->KeyGetCount(), 1);
            // The comparison is exact on purpose. A curve scaled by 100 in place and scaled back
            // could differ from 0.37f in its last bits and would be caught here.
            EXPECT_EQ(shininess->KeyGetValue(0), 0.37f);
            EXPECT_STREQ(node->GetName(), "Node");
        }
    }
    // The written key holds the scaled value.
    WriteAndInspect("shine.fbx", 3, [&](const std::vector<FbxFieldSection>& sections) {
        const FbxFieldRecord* take = FindRecord(sections[0].records, {"Takes", "Take"});
        ASSERT_NE(take, nullptr);
        const FbxFieldRecord* material = FindRecord(take->children, {"Material"});
        ASSERT_NE(material, nullptr);
        const FbxFieldRecord* channel = FindRecord(material->children, {"Channel", "Key"});
        ASSERT_NE(channel, nullptr);
        // The value follows the time in a key record, hence index 1. 0.37 times 100 is 37; the
        // tolerance covers 0.37f not being an exact decimal and the passage through the text form.
        EXPECT_NEAR(channel->values[1].scalar.d, 37.0, 1e-4);
    });
    EXPECT_EQ(shininess->KeyGetValue(0), 0.37f);
}

// A camera node comes back with its focal length and near plane; a light with its intensity.
TEST_F(Fbx5WriterTest, CameraAndLightRoundTrip)
{
    FbxNode* cameraNode = AddNode(scene->GetRootNode(), "Cam");
    FbxCamera* camera = FbxCamera::CreateIn(scene, "");
    // The camera is an attribute of the node, so it is reached through the node after reading.
    // GetCamera has to give something before its properties can be compared.
    cameraNode->SetNodeAttribute(camera);
    camera->FindProperty("FocalLength").SetDouble(85.0);
    camera->FindProperty("NearPlane").SetDouble(3.0);
    FbxNode* lightNode = AddNode(scene->GetRootNode(), "Lamp");
    FbxLight* light = FbxLight::CreateIn(scene, "");
    lightNode->SetNodeAttribute(light);
    light->FindProperty("Intensity").SetDouble(42.0);
    for (int mode : {1, 3}) {
        const std::string name = "camera" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        FbxScene* read = Read(name);
        FbxNode* readCameraNode = read->GetRootNode()->FindChildByName("Cam", false);
        ASSERT_NE(readCameraNode, nullptr);
        FbxCamera* readCamera = readCameraNode->GetCamera();
        ASSERT_NE(readCamera, nullptr) << mode;
        EXPECT_DOUBLE_EQ(readCamera->FindProperty("FocalLength").GetDouble(), 85.0) << mode;
        EXPECT_DOUBLE_EQ(readCamera->FindProperty("NearPlane").GetDouble(), 3.0) << mode;
        FbxNode* readLightNode = read->GetRootNode()->FindChildByName("Lamp", false);
        ASSERT_NE(readLightNode, nullptr);
        ASSERT_NE(readLightNode->GetLight(), nullptr);
        EXPECT_DOUBLE_EQ(readLightNode->GetLight()->FindProperty("Intensity").GetDouble(), 42.0) << mode;
    }
}

// Each section's option leaves its records out; the model records stay whatever the options say.
TEST_F(Fbx5WriterTest, OptionsLeaveSectionsOut)
{
    AddNode(scene->GetRootNode(), "Node");
    // The "Character" row needs a character in the scene: the first row expects both "CHARACTER"
    // and "Constraints" to be present.
    FbxCharacter::CreateIn(scene, "Hero");
    AddFbxOptions({"Texture", "Animation", "Gobo", "Character", "Global_Settings"});
    // The first row switches nothing off and is the baseline in which every listed name must be
    // present. Each later row switches off one option and names the records that have to disappear
    // with it.
    const struct {
        const char* option;
        std::vector<std::string> absent;
    } rows[] = {{nullptr, {}},
                {"Texture", {"Media"}},
                {"Animation", {"Takes"}},
                {"Gobo", {"GoboManager"}},
                {"Character", {"CHARACTER", "Constraints"}},
                {"Global_Settings", {"AmbientRenderSettings", "FogOptions", "RendererSetting", "Settings"}}};
    const std::vector<std::string> all = {"Media",     "Model",       "Takes",         "GoboManager",
                                          "CHARACTER", "Constraints", "AmbientRenderSettings", "FogOptions",
                                          "RendererSetting", "Settings"};
    int file = 0;
    for (const auto& row : rows) {
        const std::string path = row.option ? std::string("Export|AdvOptGrp|Fbx|") + row.option : "";
        if (row.option) settings->SetBoolOption(path.c_str(), false);
        WriteAndInspect("options" + std::to_string(file++) + ".fbx", 1, [&](const std::vector<FbxFieldSection>& sections) {
            const std::vector<std::string> names = NamesOf(sections[0].records);
            for (const std::string& name : all) {
                // Every name is checked in both directions, so an option that also removed another
                // section would fail. "Model" is in the full list but in no row's absent list and
                // must be there each time.
                const bool expectedAbsent =
                        std::find(row.absent.begin(), row.absent.end(), name) != row.absent.end();
                const bool present = std::find(names.begin(), names.end(), name) != names.end();
                EXPECT_EQ(present, !expectedAbsent) << (row.option ? row.option : "all on") << ": " << name;
            }
        });
        // The option goes back on before the next row; otherwise the absences would add up from
        // row to row.
        if (row.option) settings->SetBoolOption(path.c_str(), true);
    }
}

// The writer's refusals: documents it cannot write, a write or close without a file.
TEST_F(Fbx5WriterTest, FailuresAreReported)
{
    // One writer without a file serves all the refusals. The messages show the order of its
    // checks: a null document first, then the kind of document, and the missing file only for a
    // scene it could write.
    FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
    EXPECT_FALSE(writer.WriteDocument(nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "Invalid document handle");
    EXPECT_FALSE(writer.WriteDocument(FbxNode::Create(manager, "notAScene")));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "Document not supported");
    // The status is cleared so that the next message is sure to come from the next call.
    exporter->GetStatus().Clear();
    EXPECT_FALSE(writer.WriteDocument(scene));
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not created");
    EXPECT_FALSE(writer.HasOpenFile());
    EXPECT_FALSE(writer.CloseFile());
    EXPECT_STREQ(exporter->GetStatus().GetMessage(), "File not opened");
    // A failure left in the status from before does not stop the next write.
    ASSERT_TRUE(Write(scene, "after.fbx", 1)) << exporter->GetStatus().GetMessage();
}

// A scene written into a caller's stream in memory reads back from it.
TEST_F(Fbx5WriterTest, StreamWriteReadsBack)
{
    FbxNode* node = AddNode(scene->GetRootNode(), "Streamed");
    const double t[3] = {7.0, 8.0, 9.0};
    node->LclTranslation.Set(t);
    for (int mode : {1, 3}) {
        // The stream is declared outside the inner block because it has to outlive the writer and
        // is then read. Each mode gets an empty one, so no bytes of the binary pass remain for the
        // ASCII pass.
        TessTest::FbxMemoryStream stream;
        {
            FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
            writer.SetWriteMode(mode);
            ASSERT_TRUE(writer.OpenStream(&stream, nullptr));
            ASSERT_TRUE(writer.WriteDocument(scene)) << exporter->GetStatus().GetMessage();
            // The writer is closed and then destroyed at the end of this block, so the bytes are
            // complete before the reader opens the same stream.
            ASSERT_TRUE(writer.CloseFile());
        }
        ASSERT_FALSE(stream.Bytes().empty());
        FbxScene* read = FbxScene::Create(manager, "read");
        FbxErrorState status;
        // This reader works without an importer, unlike the one in Read, and reports into a status
        // of its own.
        FbxFileReader5 reader(*manager, nullptr, 0, &status);
        ASSERT_TRUE(reader.OpenStream(&stream, nullptr)) << status.GetMessage();
        reader.GetReadOptions(true);
        ASSERT_TRUE(reader.Read(read)) << status.GetMessage();
        FbxNode* readNode = read->GetRootNode()->FindChildByName("Streamed", false);
        ASSERT_NE(readNode, nullptr) << mode;
        double r[3];
        readNode->LclTranslation.Get(r);
        EXPECT_DOUBLE_EQ(r[2], 9.0);
    }
}

} // namespace
