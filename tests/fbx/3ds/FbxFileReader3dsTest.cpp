// The 3DS reader's frame and scene: opening from a path, memory and the registry, the options, the node hierarchy,
// lights and cameras, refused documents, damaged files, and files written by another program (assimp).
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/FbxFileReader3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

std::string Fixture3ds(const char* name) { return TessTest::SourceDir() + "/tests/data/3ds/" + name; }

std::vector<char> FileBytes3ds(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class Reader3ds : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        Fill3dsReaderSettings(*settings);
        // Every option defaults to on; the tests start from the plain scene: no reference node, no key reduction.
        settings->SetBoolOption(k3dsOptionReferenceNode, false);
        settings->SetBoolOption(k3dsOptionFilter, false);
    }
    void TearDown() override
    {
        reader.reset();
        manager->Destroy();
    }
    // Reads the fixture with the options given as (name, value) pairs over the defaults.
    bool ReadFixture(const char* name, std::vector<std::pair<const char*, bool>> options = {})
    {
        for (const auto& [path, value] : options) settings->SetBoolOption(path, value);
        status.Clear();
        reader = std::make_unique<FbxFileReader3ds>(*manager, 0, &status);
        reader->SetIOSettingsObject(settings);
        const std::string path = Fixture3ds(name);
        EXPECT_TRUE(reader->OpenFile(path.c_str()));
        scene = FbxScene::Create(manager, "scene");
        return reader->Read(scene);
    }
    FbxNode* Node(const char* name) const
    {
        FbxObject* object = scene->FindNodeByName(name);
        return object != nullptr ? static_cast<FbxNode*>(object) : nullptr;
    }
    static std::string ParentName(FbxNode* node)
    {
        return node != nullptr && node->GetParent() != nullptr ? node->GetParent()->GetName() : "";
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxErrorState status;
    std::unique_ptr<FbxFileReader3ds> reader;
    FbxScene* scene = nullptr;
};

TEST_F(Reader3ds, BuildsNodesLightsCamerasAndTheirHierarchy)
{
    ASSERT_TRUE(ReadFixture("scene_full.3ds")) << status.GetMessage();
    // Node, its parent, and the kind of its attribute (0 none, 1 mesh, 2 light, 3 camera, 4 marker).
    struct Row {
        const char* node;
        const char* parent;
        int kind;
    };
    const Row rows[] = {
            {"Box", "RootNode", 1},
            {"Plane.Inst", "Box", 1},
            {"$$$DUMMY.Helper", "RootNode", 0},
            {"Omni01", "RootNode", 2},
            {"Spot01", "RootNode", 2},
            {"Spot01.Target", "RootNode", 4},
            {"Camera01", "RootNode", 3},
            {"Camera01.Target", "$$$DUMMY.Helper", 4},
    };
    for (const Row& row : rows) {
        FbxNode* node = Node(row.node);
        ASSERT_NE(node, nullptr) << row.node;
        const std::string parent = ParentName(node);
        EXPECT_EQ(parent == scene->GetRootNode()->GetName() ? std::string("RootNode") : parent, row.parent)
                << row.node;
        FbxNodeAttribute* attribute = node->GetNodeAttribute();
        int kind = 0;
        if (attribute != nullptr && attribute->Is(FbxMesh::StaticClassId())) kind = 1;
        if (attribute != nullptr && attribute->Is(FbxLight::StaticClassId())) kind = 2;
        if (attribute != nullptr && attribute->Is(FbxCamera::StaticClassId())) kind = 3;
        if (attribute != nullptr && attribute->Is(FbxMarker::StaticClassId())) kind = 4;
        EXPECT_EQ(kind, row.kind) << row.node;
    }

    // Lights: intensity from the matched light's multiplier, colour from the track, hotspot as the outer angle.
    auto* omni = static_cast<FbxLight*>(Node("Omni01")->GetNodeAttribute());
    auto* spot = static_cast<FbxLight*>(Node("Spot01")->GetNodeAttribute());
    double value = 0.0;
    omni->Intensity.Get(value);
    EXPECT_DOUBLE_EQ(value, 150.0);
    spot->Intensity.Get(value);
    EXPECT_DOUBLE_EQ(value, 75.0);
    spot->OuterAngle.Get(value);
    EXPECT_DOUBLE_EQ(value, 30.0);
    double color[3];
    omni->Color.Get(color);
    EXPECT_DOUBLE_EQ(color[1], 0.5);
    EXPECT_EQ(Node("Spot01")->GetPostTargetRotation()[2], 90.0);

    // Camera: lens 50 gives a 48-degree record, focal length 2400 / 48; the track gives the field of view.
    auto* camera = static_cast<FbxCamera*>(Node("Camera01")->GetNodeAttribute());
    EXPECT_NEAR(camera->Property(FbxCamera::FocalLength).GetDouble(), 50.0, 1e-4);
    EXPECT_NEAR(camera->Property(FbxCamera::FieldOfView).GetDouble(), 48.0, 1e-5);
    EXPECT_NEAR(camera->Property(FbxCamera::Roll).GetDouble(), 5.0, 1e-5);

    // Positions through the axis change and the 2.54 factor: the camera at file (100, -100, 50).
    double translation[3];
    Node("Camera01")->LclTranslation.Get(translation);
    EXPECT_NEAR(translation[0], 254.0, 1e-3);
    EXPECT_NEAR(translation[1], 127.0, 1e-3);
    EXPECT_NEAR(translation[2], 254.0, 1e-3);

    // The take spans the keys (frames 0 to 30).
    const FbxTakeRecord* take = scene->FindTakeRecord("Take 001");
    ASSERT_NE(take, nullptr);
    EXPECT_NEAR(take->localTimeSpan.GetStop().GetSecondsDouble(), 1.0, 1e-9);
    EXPECT_EQ(scene->ActiveAnimStackName.GetText(), FbxText("Take 001"));
    // The ambient colour of the file.
    const FbxRgbaValue ambient = scene->GetGlobalSettings()->ReadAmbientColor();
    EXPECT_NEAR(ambient.red, 0.5, 1e-6);
}

TEST_F(Reader3ds, OptionsChangeScaleHierarchyAndAnimation)
{
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, bool>> options;
        double boxX;         // Lcl Translation x of "Box" (file x 10)
        bool referenceNode;  // "Fbx_Root" carries the scale
        bool curves;         // "Box" has a translation curve
        bool light;          // "Omni01" holds a light
        bool wood;           // the file's material "Wood" is made
        int textures;        // textures of the scene
    };
    const Row rows[] = {
            {"plain", {}, 25.4, false, true, true, true, 3},
            {"no rescaling", {{k3dsOptionRescaling, false}}, 10.0, false, true, true, true, 3},
            {"reference node", {{k3dsOptionReferenceNode, true}}, 10.0, true, true, true, true, 3},
            {"no animation", {{k3dsOptionAnimation, false}}, 25.4, false, false, true, true, 3},
            {"no lights", {{k3dsOptionLight, false}}, 25.4, false, true, false, true, 3},
            {"no materials", {{k3dsOptionMaterial, false}}, 25.4, false, true, true, false, 0},
            {"no textures", {{k3dsOptionTexture, false}}, 25.4, false, true, true, true, 0},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadFixture("scene_full.3ds", row.options)) << row.what << ": " << status.GetMessage();
        FbxNode* box = Node("Box");
        ASSERT_NE(box, nullptr) << row.what;
        double translation[3];
        box->LclTranslation.Get(translation);
        EXPECT_NEAR(translation[0], row.boxX, 1e-4) << row.what;
        FbxNode* root = Node("Fbx_Root");
        EXPECT_EQ(root != nullptr, row.referenceNode) << row.what;
        if (root != nullptr) {
            EXPECT_EQ(ParentName(box), "Fbx_Root") << row.what;
            double scaling[3];
            root->LclScaling.Get(scaling);
            EXPECT_NEAR(scaling[1], 2.54, 1e-9) << row.what;
        }
        FbxAnimLayer* layer = reader->GetAnimLayer();
        const bool curves = layer != nullptr && box->LclTranslation.GetCurveNodeInLayer(layer) != nullptr;
        EXPECT_EQ(curves, row.curves) << row.what;
        EXPECT_EQ(scene->GetAnimStackCount() > 0, row.curves) << row.what;
        FbxNode* omni = Node("Omni01");
        const bool light = omni != nullptr && omni->GetNodeAttribute() != nullptr;
        EXPECT_EQ(light, row.light) << row.what;
        EXPECT_EQ(scene->GetMaterial("Wood") != nullptr, row.wood) << row.what;
        EXPECT_EQ(scene->GetTextureCount(), row.textures) << row.what;
    }
}

TEST_F(Reader3ds, FileWithoutKeyframerGivesOneNodePerObjectAndFiveSeconds)
{
    ASSERT_TRUE(ReadFixture("cube_smoothing.3ds")) << status.GetMessage();
    FbxNode* cube = Node("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetParent(), scene->GetRootNode());
    ASSERT_NE(cube->GetNodeAttribute(), nullptr);
    const FbxTakeRecord* take = scene->FindTakeRecord("Take 001");
    ASSERT_NE(take, nullptr);
    EXPECT_NEAR(take->localTimeSpan.GetStop().GetSecondsDouble(), 5.0, 1e-9);
}

TEST_F(Reader3ds, ShortArraysLensZeroDuplicateFramesAndLightsByName)
{
    // The file holds fewer texture vertices and masks than points and faces, a group index past the faces, a
    // zero-area face, a camera of lens 0, two position keys at frame 10, and light records in another order than
    // their keyframer nodes.
    ASSERT_TRUE(ReadFixture("short_arrays.3ds")) << status.GetMessage();
    FbxNode* mesh = Node("Short");
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetNodeAttribute(), nullptr);

    // Intensity from the light matched by name, not from the light at the record's index.
    double intensity = 0.0;
    static_cast<FbxLight*>(Node("LampA")->GetNodeAttribute())->Intensity.Get(intensity);
    EXPECT_DOUBLE_EQ(intensity, 200.0);
    static_cast<FbxLight*>(Node("LampB")->GetNodeAttribute())->Intensity.Get(intensity);
    EXPECT_DOUBLE_EQ(intensity, 50.0);

    // Lens 0: 45 degrees, not a division by zero.
    auto* camera = static_cast<FbxCamera*>(Node("Lens0")->GetNodeAttribute());
    const double focal = camera->Property(FbxCamera::FocalLength).GetDouble();
    EXPECT_TRUE(std::isfinite(focal));
    EXPECT_NEAR(focal, 2400.0 / 45.0, 1e-4);

    // Keys at frames 0, 10, 10, 20: the curve holds the three written keys, and nothing at time 0 but the first.
    auto* curve = static_cast<FbxAnimCurve*>(
            mesh->LclTranslation.GetCurve(reader->GetAnimLayer(), "Lcl Translation", "X", false));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    const float expected[3] = {2.54f, 5.08f, 10.16f};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(curve->KeyGetValue(k), expected[k], 1e-4) << k;
        EXPECT_NEAR(curve->KeyGetTime(k).GetSecondsDouble(), k / 3.0, 1e-9) << k;
    }
}

TEST_F(Reader3ds, MorphNamesAreCutToTheirSlot)
{
    // A morph key naming a 39-character target keeps the 12 characters its slot holds.
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsDatabase> db;
    Ftk3dsInitDatabase(tk, &db);
    const std::string path = Fixture3ds("short_arrays.3ds");
    Ftk3dsFile* file = Ftk3dsOpenFile(tk, path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Ftk3dsLoadDatabase(tk, file, db.get());
    ASSERT_EQ(tk.mErrorPending, 0) << Ftk3dsLastErrorText(tk);
    std::unique_ptr<Ftk3dsObjectMotion> motion;
    Ftk3dsGetObjectMotionByIndex(tk, *db, 0, motion);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->morph.values.size(), 1u);
    EXPECT_EQ(motion->morph.values[0], "AVeryLongMor");
    Ftk3dsReleaseDatabase(tk, &db);
    Ftk3dsCloseAllFiles(tk);
}

TEST_F(Reader3ds, RefusesDocumentsThatAreNoScene)
{
    reader = std::make_unique<FbxFileReader3ds>(*manager, 0, &status);
    ASSERT_TRUE(reader->OpenFile(Fixture3ds("cube_smoothing.3ds").c_str()));
    EXPECT_FALSE(reader->Read(nullptr));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
    status.Clear();
    FbxObject* notScene = FbxNode::Create(manager, "node");
    EXPECT_FALSE(reader->Read(notScene));
    EXPECT_STREQ(status.GetMessage(), "Document not supported");
    // A path that does not exist opens (the name is kept) and fails when read.
    status.Clear();
    reader = std::make_unique<FbxFileReader3ds>(*manager, 0, &status);
    EXPECT_TRUE(reader->OpenFile("/nonexistent/folder/missing.3ds"));
    EXPECT_FALSE(reader->Read(FbxScene::Create(manager, "s")));
    EXPECT_NE(status.GetCode(), 0);
}

TEST_F(Reader3ds, DamagedFilesFailWithAMessage)
{
    // Lengths below the header, past the parent or the file, counts beyond the bytes, a huge key count, deep
    // nesting, a cut file, a face naming a point past the points: each read fails with a message, from a path and
    // from memory alike.
    const char* files[] = {"broken_short_length.3ds", "broken_past_parent.3ds",  "broken_root_length.3ds",
                           "broken_huge_counts.3ds",  "broken_track_keys.3ds",   "broken_deep_nesting.3ds",
                           "broken_truncated.3ds",    "broken_face_index.3ds"};
    for (const char* name : files) {
        EXPECT_FALSE(ReadFixture(name)) << name;
        EXPECT_NE(status.GetCode(), 0) << name;
        EXPECT_STRNE(status.GetMessage(), "") << name;

        const std::vector<char> bytes = FileBytes3ds(Fixture3ds(name));
        FbxErrorState memoryStatus;
        FbxFileReader3ds memoryReader(*manager, 0, &memoryStatus);
        ASSERT_TRUE(memoryReader.OpenMemory(bytes.data(), bytes.size(), name));
        EXPECT_FALSE(memoryReader.Read(FbxScene::Create(manager, "m"))) << name;
        EXPECT_NE(memoryStatus.GetCode(), 0) << name;
    }
    // A face naming a point the mesh lacks is reported as invalid data (code 4), the scene kept as far as read.
    ReadFixture("broken_face_index.3ds");
    EXPECT_EQ(status.GetCode(), 4);
}

// assimp-testmodels' two boxes under a keyframer whose object nodes name them, with the name of one or both
// damaged in its named-object chunk: the keyframer's node of that name stays without a mesh, and the mesh keeps a
// node of its own at the root under its name with the damaged byte made printable; the intact box keeps its node.
// Read from a file of a Debian package (assimp-testmodels).
class Reader3dsPeer : public Reader3ds {};

TEST_F(Reader3dsPeer, AMeshTheKeyframerDoesNotNameKeepsANodeOfItsOwn)
{
    const std::vector<char> file = FileBytes3ds("/usr/share/assimp/models/3DS/CameraRollAnimWithChildObject.3ds");
    ASSERT_FALSE(file.empty());
    const struct {
        const char* what;
        std::vector<std::string> damaged;       // names whose second byte gets its top bit flipped
        std::vector<const char*> meshNodes;      // nodes holding a mesh
        std::vector<const char*> emptyNodes;     // the keyframer's nodes left without one
        int rootMeshes;                          // of them, the root's children
    } cases[] = {
        // Box02's keyframer node hangs below Box01's.
        {"intact", {}, {"Box01", "Box02"}, {}, 1},
        {"one name", {"Box01"}, {"B_x01", "Box02"}, {"Box01"}, 1},
        {"both names", {"Box01", "Box02"}, {"B_x01", "B_x02"}, {"Box01", "Box02"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes = file;
        std::string text(bytes.begin(), bytes.end());
        for (const std::string& name : c.damaged) {
            const size_t at = text.find(name + '\0');
            ASSERT_NE(at, std::string::npos);
            bytes[at + 1] = char(bytes[at + 1] ^ 0x80);
        }
        status.Clear();
        reader = std::make_unique<FbxFileReader3ds>(*manager, 0, &status);
        reader->SetIOSettingsObject(settings);
        ASSERT_TRUE(reader->OpenMemory(bytes.data(), bytes.size(), "boxes.3ds"));
        scene = FbxScene::Create(manager, c.what);
        ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
        int meshes = 0;
        for (int i = 0; i < scene->GetRootNode()->GetChildCount(); ++i) {
            const FbxNode* child = scene->GetRootNode()->GetChild(i);
            meshes += child->GetNodeAttribute() != nullptr && child->GetNodeAttribute()->Is(FbxMesh::StaticClassId());
        }
        for (const char* name : c.meshNodes) {
            FbxNode* node = Node(name);
            ASSERT_NE(node, nullptr) << name;
            ASSERT_NE(node->GetNodeAttribute(), nullptr) << name;
            EXPECT_TRUE(node->GetNodeAttribute()->Is(FbxMesh::StaticClassId())) << name;
            EXPECT_GT(static_cast<FbxMesh*>(node->GetNodeAttribute())->GetPolygonCount(), 0) << name;
        }
        for (const char* name : c.emptyNodes) {
            ASSERT_NE(Node(name), nullptr) << name;
            EXPECT_EQ(Node(name)->GetNodeAttribute(), nullptr) << name;
        }
        EXPECT_EQ(meshes, c.rootMeshes);
    }
}

TEST_F(Reader3ds, RegistryCreatesTheReaderAndPeerFilesRead)
{
    FbxFormatRegistry registry;
    const int index = registry.FindReaderByExtension("3ds");
    ASSERT_GE(index, 0);
    FbxFileReader* created = registry.CreateReader(manager, nullptr, index);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<FbxFileReader3ds*>(created), nullptr);
    delete created;

    // A box exported by assimp from an OBJ: six quads as twelve triangles with the material "Checker_1" (assimp
    // numbers its materials).
    const std::string path = Fixture3ds("assimp_box.3ds");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    scene = FbxScene::Create(manager, "assimp");
    ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
    importer->Destroy();
    int triangles = 0;
    bool checker = false;
    for (int32_t n = 0; n < scene->GetNodeCount(); ++n) {
        auto* node = static_cast<FbxNode*>(scene->GetNode(n));
        FbxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute != nullptr && attribute->Is(FbxMesh::StaticClassId()))
            triangles += static_cast<FbxMesh*>(attribute)->GetPolygonCount();
        for (int32_t m = 0; m < node->GetMaterialCount(); ++m)
            checker = checker || std::string(node->GetMaterial(m)->GetName()) == "Checker_1";
    }
    EXPECT_EQ(triangles, 12);
    EXPECT_TRUE(checker);
}

} // namespace
