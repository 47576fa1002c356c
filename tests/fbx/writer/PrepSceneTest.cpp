// The scene preparations of the FBX 6 and FBX 7 writers: what a prepared scene looks like for the records, and
// that the caller's scene after any write equals the scene before it (flags, names, property values and flags,
// connections, curve keys), for every version.

#include "Fbx6WriterScene.h"

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxScenePrep7.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace Tessarine::fbx;
using namespace Tessarine::fbx::Fbx6Test;

namespace {

// Each test gets its own manager and a scene freshly built in it, so what one test adds or renames
// never reaches another. Destroying the manager is the fixture's only cleanup; object pointers a
// test has gathered must not be used after that.
class PrepScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = BuildPrepScene(manager);
    }
    void TearDown() override { manager->Destroy(); }

    // Looks a node up by the name it carries at that moment. Preparation renames clashing nodes in
    // the scene itself, so a name that finds a node while the scene is prepared may find nothing
    // after the restore. The cast is unchecked and passes a null result through.
    FbxNode* Node(const char* name) { return static_cast<FbxNode*>(scene->FindNodeByName(name)); }
    // Walks the objects connected as sources to the scene's root property and returns the first
    // one with the given class and exact name, or null. As with nodes, the name compared is the
    // current one, so names given by a preparation can be searched for.
    FbxObject* Find(const char* className, const char* name)
    {
        const FbxClassHandle classId = manager->FindClassByName(className);
        for (int i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i) {
            FbxObject* object = scene->RootProperty().GetSrcObject(i);
            if (object->Is(classId) && std::string(object->GetName()) == name) return object;
        }
        return nullptr;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Reports the first line that differs (the accounts are long).
void ExpectSameScene(const std::string& before, const std::string& after)
{
    // Equal accounts are the normal case and need no line-by-line pass.
    if (before == after) return;
    std::istringstream a(before), b(after);
    std::string lineA, lineB, owner;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        // Both accounts ended together without a differing line. Texts that differ just in a final
        // newline reach this point and count as equal.
        if (!moreA && !moreB) break;
        // One account ending early is a difference too, and its side is reported as "<end>".
        // Stopping at the first difference matters, because one inserted line would shift the
        // lines after it and make them differ as well.
        if (!moreA || !moreB || lineA != lineB) {
            ADD_FAILURE() << "scene changed in " << owner << "\n before: " << (moreA ? lineA : "<end>")
                          << "\n after:  " << (moreB ? lineB : "<end>");
            return;
        }
        // A line that does not start with a space is taken as the heading for the indented lines
        // after it, so a changed detail is reported with its heading. It is updated after the
        // comparison: if a heading itself differs, the message names the previous one.
        if (!lineA.empty() && lineA[0] != ' ') owner = lineA;
    }
}

struct VersionRow {
    const char* version;
    int generation; // 6 or 7
};

// One scene goes through all the versions in turn and is compared each time with the same account,
// taken before the first write. Anything a write leaves behind therefore shows up at its own row,
// named by the trace.
TEST_F(PrepScene, SceneUnchangedAfterWrite)
{
    static const VersionRow kRows[] = {{"FBX201000", 6}, {"FBX200900", 6}, {"FBX200611", 6}, {"FBX200900v7", 6},
                                       {"", 6},          {"FBX201100", 7}, {"FBX201200", 7}, {"FBX201300", 7},
                                       {"FBX201400", 7}, {"FBX201600", 7}, {"FBX201800", 7}};
    // A material no node uses keeps its texture: the older forms move textures into geometry layers and back.
    FbxSurfacePhong* spare = FbxSurfacePhong::CreateIn(scene, "Spare");
    FbxFileTexture* wood = FbxFileTexture::CreateIn(scene, "Wood");
    wood->SetFileName("/tmp/x/wood.png");
    // The texture is connected to the colour property, not to the material object, so the link
    // that must survive is a property connection.
    spare->FindProperty("DiffuseColor").ConnectSrcObject(wood);
    // A mesh no node uses, with material and diffuse texture elements: the file leaves them out, the scene keeps
    // them.
    FbxMesh* spareMesh = FbxMesh::CreateIn(scene, "SpareMesh");
    spareMesh->InitControlPoints(3);
    const int32_t spareLayer = spareMesh->CreateLayer();
    FbxLayerChannel* spareMaterials = spareMesh->GetLayer(spareLayer)->CreateElementOfType(kFbxLayerMaterial);
    FbxLayerChannel* spareTextures = spareMesh->GetLayer(spareLayer)->CreateElementOfType(kFbxLayerTextureDiffuse);
    ASSERT_NE(spareMaterials, nullptr);
    ASSERT_NE(spareTextures, nullptr);
    for (FbxLayerChannel* element : {spareMaterials, spareTextures}) {
        element->SetMappingMode(FbxLayerChannel::eAllSame);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    }
    TessTest::TempFolder folder;
    // Taken after the spare material, texture and mesh are added; taken earlier, those additions
    // would count as changes made by the writer.
    const std::string before = DescribeScene(scene);
    for (const VersionRow& row : kRows) {
        SCOPED_TRACE(row.version);
        // The generation selects the writer through its registered description, so the version
        // string alone does not decide it: "FBX200900v7" and the empty version go through the FBX
        // 6 writer here.
        const char* description = row.generation == 6 ? "FBX 6.0 binary (*.fbx)" : "FBX binary (*.fbx)";
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(description);
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(row.version);
        const std::string path = folder.Disk("prep.fbx");
        ASSERT_TRUE(exporter->OpenFile(path.c_str(), format)) << exporter->GetStatus().GetMessage();
        exporter->Export(scene);
        // The exporter is destroyed before the scene is compared and the file read, so the
        // comparison also covers whatever its destruction does to the scene.
        exporter->Destroy();
        ExpectSameScene(before, DescribeScene(scene));
        // Compares pointers, not contents: the layer must hold the very same element objects
        // again, and an equal copy would fail.
        EXPECT_EQ(spareMesh->GetLayer(spareLayer)->ElementOfType(kFbxLayerMaterial), spareMaterials);
        EXPECT_EQ(spareMesh->GetLayer(spareLayer)->ElementOfType(kFbxLayerTextureDiffuse), spareTextures);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search covers the whole file, so it holds only while no mesh in the scene has such
        // elements written. The string keeps zero bytes, so the search does not stop at the first
        // one in the binary data.
        EXPECT_EQ(bytes.find("LayerElementMaterial"), std::string::npos);
        EXPECT_EQ(bytes.find("LayerElementTexture"), std::string::npos);
    }
    // Leaving animation and audio out changes nothing lasting either.
    FbxIOSettings* options = FbxIOSettings::Create(manager, "IOSRoot");
    const FbxValueType& group = FbxDataTypeHandle(FbxDataTypeIndex::Compound);
    FbxObjectProperty fbx = options->FindPropertyByPath("Export");
    if (!fbx.IsValid()) fbx = options->AddRoot("Export", group);
    // Descends one level at a time, reusing a group that exists and adding one that doesn't.
    // Afterwards the variable stands for "Export|AdvOptGrp|Fbx", the parent of the two options
    // below.
    for (const char* level : {"AdvOptGrp", "Fbx"}) {
        const FbxObjectProperty child = fbx.FindChild(level);
        fbx = child.IsValid() ? child : options->AddGroup(fbx, level, group);
    }
    const bool off = false;
    options->AddOption(fbx, "Animation", FbxDataTypeHandle(FbxDataTypeIndex::Bool), nullptr, &off);
    options->AddOption(fbx, "Audio", FbxDataTypeHandle(FbxDataTypeIndex::Bool), nullptr, &off);
    options->SetBoolOption("Export|AdvOptGrp|Fbx|Animation", false);
    options->SetBoolOption("Export|AdvOptGrp|Fbx|Audio", false);
    // The second argument is the opposite of the expected value, so a path that leads to no option
    // cannot pass as one that is switched off.
    ASSERT_FALSE(options->GetBoolOption("Export|AdvOptGrp|Fbx|Animation", true));
    FbxScenePrep7 prep;
    // The preparation is run directly, without a writer, so that the prepared state can be
    // inspected before it is undone.
    prep.Prepare(scene, "FBX201800", options);
    EXPECT_FALSE(Find("FbxAnimStack", "Take 001")->GetObjectFlags(FbxObject::FlagSavable));
    prep.Restore();
    ExpectSameScene(before, DescribeScene(scene));
}

TEST_F(PrepScene, Fbx6PreparedSceneHoldsTheOlderForm)
{
    struct Row {
        const char* version;
        bool excludesAngles; // legacy identifier: the source angles are hidden
        // Expected return value of RestoreScene. False does not mean the scene stays changed: the
        // "FBX201000" row expects false and must still match its earlier account.
        bool restoreResult;
    };
    static const Row kRows[] = {{"FBX201000", true, false}, {"FBX200611", true, true}, {"FBX200900v7", false, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        const std::string before = DescribeScene(scene);
        FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
        // The version has to be set before PrepareScene, since the prepared form depends on it, as
        // the angle check shows.
        writer.SetFileVersion(row.version);
        ASSERT_TRUE(writer.PrepareScene(scene));
        // Clashing names numbered; unnamed attribute, skin and cluster named after their nodes (the attribute's
        // name then clashes with its node's and is numbered too).
        FbxNode* cubeA = Node("Cube");
        ASSERT_NE(cubeA, nullptr);
        // One numbering runs across nodes and attributes: the first "Cube" keeps its name, the
        // second node becomes "Cube_ncl1_1", and the attribute that takes over the name "Cube"
        // becomes "Cube_ncl1_2".
        EXPECT_NE(Node("Cube_ncl1_1"), nullptr);
        EXPECT_STREQ(cubeA->GetNodeAttribute()->GetName(), "Cube_ncl1_2");
        EXPECT_NE(Find("FbxSkin", "Skin Cube"), nullptr);
        EXPECT_NE(Find("FbxCluster", "Cluster Bone"), nullptr);
        // Area light as a point light; "HotSpot" carries the inner angle with its animation.
        FbxObject* light = Find("FbxLight", "Lamp");
        EXPECT_EQ(light->FindProperty("LightType").GetInt(), 0);
        EXPECT_DOUBLE_EQ(light->FindProperty("HotSpot").GetDouble(), 20.0);
        EXPECT_DOUBLE_EQ(light->FindProperty("Cone angle").GetDouble(), 40.0);
        EXPECT_TRUE(light->FindProperty("HotSpot").IsAnimated());
        // Flag 64 marks a property as hidden from the file; the property itself stays in the scene
        // with its value.
        EXPECT_EQ(light->FindProperty("InnerAngle").GetFlag(64), row.excludesAngles);
        // Animation and blend shapes are no objects of the file; the weight moved onto the geometry.
        EXPECT_FALSE(Find("FbxAnimStack", "Take 001")->GetObjectFlags(FbxObject::FlagSavable));
        EXPECT_FALSE(Find("FbxBlendShape", "Blend")->GetObjectFlags(FbxObject::FlagSavable));
        FbxObject* meshB = Find("FbxMesh", "MeshB");
        EXPECT_DOUBLE_EQ(meshB->FindProperty("SmileShape").GetDouble(), 25.0);
        EXPECT_TRUE(meshB->FindProperty("SmileShape").IsAnimated());
        // The constrained object is now a destination of the constraint's property.
        const FbxObjectProperty constrained = Find("FbxConstraint", "Follow")->FindProperty("Constrained Object");
        EXPECT_EQ(constrained.GetSrcObjectCount(), 0);
        // The constrained node must be looked up by its numbered name, because the renaming is
        // still in force here.
        EXPECT_EQ(constrained.GetDstObject(0), Node("Cube_ncl1_1"));
        // The character's rolls in the older convention.
        EXPECT_NEAR(Find("FbxCharacter", "Hero")->FindProperty("LeftLegRoll").GetDouble(), 99.9, 1e-9);
        EXPECT_EQ(writer.RestoreScene(scene), row.restoreResult);
        // After the restore the writer must no longer hold any property as excluded.
        EXPECT_EQ(writer.ExcludedPropertyCount(), 0);
        ExpectSameScene(before, DescribeScene(scene));
    }
}

// Prepares and restores the same scene once per version. The light and channel are fetched once
// and used throughout, so the preparation has to change them in place. Take "FBX201200": the light
// type stays 3, "Cone angle" appears, "OuterAngle" is hidden and the constraint has no source
// object. The empty version behaves like the newest ones.
TEST_F(PrepScene, Fbx7PreparationByVersion)
{
    FbxObject* light = Find("FbxLight", "Lamp");
    FbxObject* channel = Find("FbxBlendShapeChannel", "Smile");
    struct Row {
        const char* version;
        bool olderLights;   // 201100 and older: point light, area shape hidden, weights on geometries
        bool spotAngles;    // 201200 and older: "Cone angle" added, the outer angle hidden
        bool reversed;      // 201400 and older: constraint connections reversed
    };
    static const Row kRows[] = {{"FBX201100", true, true, true},   {"FBX201200", false, true, true},
                                {"FBX201400", false, false, true}, {"FBX201600", false, false, false},
                                {"FBX201800", false, false, false}, {"", false, false, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        FbxScenePrep7 prep;
        prep.Prepare(scene, row.version, nullptr);
        EXPECT_EQ(light->FindProperty("LightType").GetInt(), row.olderLights ? 0 : 3);
        EXPECT_EQ(light->FindProperty("AreaLightShape").GetFlag(64), row.olderLights);
        EXPECT_EQ(light->FindProperty("Cone angle").IsValid(), row.spotAngles);
        EXPECT_EQ(light->FindProperty("OuterAngle").GetFlag(64), row.spotAngles);
        EXPECT_EQ(Find("FbxMesh", "MeshB")->FindProperty("SmileShape").IsValid(), row.olderLights);
        // The channel's weight curve is kept in the scene, hidden from the file.
        FbxObject* percentNode = channel->FindProperty("DeformPercent").GetSrcObject(0);
        ASSERT_NE(percentNode, nullptr);
        EXPECT_EQ(percentNode->GetObjectFlags(FbxObject::FlagSavable), !row.olderLights);
        const FbxObjectProperty constrained = Find("FbxConstraint", "Follow")->FindProperty("Constrained Object");
        EXPECT_EQ(constrained.GetSrcObjectCount(), row.reversed ? 0 : 1);
        prep.Restore();
        // The added property must be gone again, otherwise the later rows, which expect no "Cone
        // angle", would fail.
        EXPECT_FALSE(light->FindProperty("Cone angle").IsValid());
        EXPECT_EQ(light->FindProperty("LightType").GetInt(), 3);
    }
}

TEST_F(PrepScene, StackWithoutLayerWrittenWithBaseLayer)
{
    FbxAnimStack* empty = FbxAnimStack::CreateIn(scene, "Empty");
    // Taken with the empty stack already in the scene, so the comparison at the end covers just
    // what the preparation did.
    const std::string before = DescribeScene(scene);
    FbxScenePrep7 prep;
    prep.Prepare(scene, "FBX201800", nullptr);
    // The layer is really connected to the stack while the scene is prepared, which is why the
    // restore has to bring the source count back to zero.
    FbxObject* first = empty->RootProperty().GetSrcObject(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Base Layer");
    prep.Restore();
    EXPECT_EQ(empty->RootProperty().GetSrcObjectCount(), 0);
    ExpectSameScene(before, DescribeScene(scene));
}

// Calls the exclusion step on its own, first to hide and then to undo, with one property for each
// value type whose support depends on the version. 201000 hides none of the three, 200900 hides
// "Big", and 200611 hides all three.
TEST_F(PrepScene, Fbx6PropertyExclusionByVersion)
{
    FbxNode* node = Node("Bone");
    FbxObjectProperty::Create(node, FbxDataTypeHandle(FbxDataTypeIndex::LongLong), "Big", "", false);
    FbxObjectProperty::Create(node, FbxDataTypeHandle(FbxDataTypeIndex::Vector2), "Pair", "", false);
    FbxObjectProperty::Create(node, FbxDataTypeHandle(FbxDataTypeIndex::Compound), "Group", "", false);
    FbxObjectProperty hidden =
        FbxObjectProperty::Create(node, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Hidden", "", false);
    // Hidden before any writer runs. It shows that the undo step clears the flag only where the
    // exclusion set it, not on every hidden property.
    hidden.ModifyFlag(64, true);
    struct Row {
        int version;
        bool big, pair, group;
    };
    static const Row kRows[] = {{201000, false, false, false}, {200900, true, false, false}, {200611, true, true, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
        writer.ExcludeUnsupportedProperties(scene, true, row.version);
        EXPECT_EQ(node->FindProperty("Big").GetFlag(64), row.big);
        EXPECT_EQ(node->FindProperty("Pair").GetFlag(64), row.pair);
        EXPECT_EQ(node->FindProperty("Group").GetFlag(64), row.group);
        // Unlike the typed properties above, this one and "TimeMarker" are hidden for every
        // version in the table.
        EXPECT_TRUE(node->FindProperty("Visibility Inheritance").GetFlag(64));
        EXPECT_TRUE(scene->GetGlobalSettings()->FindProperty("TimeMarker").GetFlag(64));
        writer.ExcludeUnsupportedProperties(scene, false, row.version);
        EXPECT_FALSE(node->FindProperty("Big").GetFlag(64));
        EXPECT_FALSE(node->FindProperty("Visibility Inheritance").GetFlag(64));
        EXPECT_FALSE(scene->GetGlobalSettings()->FindProperty("TimeMarker").GetFlag(64));
        // A property hidden before the write stays hidden.
        EXPECT_TRUE(node->FindProperty("Hidden").GetFlag(64));
    }
}

} // namespace
