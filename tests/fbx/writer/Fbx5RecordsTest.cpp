// The FBX 5 writer's node attribute, geometry, texture, material, link and shape records: written into "Model"
// blocks of an ASCII FBX 5 file and read back by our FBX 5 reader (values compared in one table), the records'
// own fields checked in the container's record model, and the faults: every read bounded by its array (0 and a
// warning for what is missing), a singular link matrix written as identity, the scene left as it was.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"
#include "support/FbxSceneFixtures.h"
#include "writer/GeomTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Tessarine::fbx;
using TessFbxFixtures::AddFixtureNode;

using GeomTest::Numbers;
using GeomTest::Texts;

// The first record of that name among the records (null when none).
const FbxFieldRecord* FindRecord(const std::vector<FbxFieldRecord>& records, const char* name)
{
    // The result points into `records`, so that vector must outlive it. The tests therefore keep
    // named copies of a model's fields, or use the pointer within the same full expression as a
    // temporary vector.
    return GeomTest::Written::FindIn(records, name);
}

// Holds one writer, one scene and one temporary file per test. A record test calls Open(), then
// Model() per block, then either inspects LastModel() in memory or calls CloseAndRead() to get
// `readScene`. The tests that stay in memory end with UseRecordFile(nullptr), so the writer no
// longer refers to `file`.
class Fbx5RecordsTest : public ::testing::Test {
protected:
    // The order matters: the settings and the scene are created from the manager, and the writer
    // needs the manager, the final path variable's file and the settings object before a test body
    // runs.
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        scene = FbxScene::Create(manager, "scene");
        char pattern[] = "/tmp/fbx5records_XXXXXX";
        // mkstemp replaces the X characters in `pattern` and creates the file, which gives each
        // test its own name. Only the name is needed, so the descriptor is closed at once and the
        // file is opened again by path.
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) ::close(fd);
        path = pattern;
        // The writer gets the address of `writeStatus`, the same state that Open() hands to the
        // record file, so a failed assertion can print the message from one place.
        writer = std::make_unique<FbxFileWriter5>(*manager, nullptr, 0, &writeStatus);
        writer->SetOptionsObject(settings);
    }
    void TearDown() override
    {
        // The writer was built on the manager, so it has to go before manager->Destroy(). Scenes,
        // settings and attributes are created through the manager or a scene and are not deleted
        // one by one here.
        writer.reset();
        // Setting FBX5_KEEP to any value, even an empty one, leaves the written file in /tmp for
        // inspection, because only a null result from getenv leads to the removal.
        if (!std::getenv("FBX5_KEEP")) std::remove(path.c_str());
        manager->Destroy();
    }

    // Opens an ASCII FBX 5 file in the legacy layout for the writer's records.
    void Open()
    {
        // The ASSERT below returns from this helper alone, not from the test. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE, without which they would go on to write into a file
        // that did not open.
        file = std::make_unique<FbxFieldFile>(0, &writeStatus);
        FbxFileHeaderRecord header;
        header.fileVersion = 5800;
        ASSERT_TRUE(file->OpenForWriteWithHeader(path.c_str(), writer.get(), false, false, &header));
        file->SetLegacyLayout(true);
        // From here the writer's Write... calls put their records into `file`. The layout is set
        // first, so it already holds for the first record.
        writer->UseRecordFile(file.get());
    }
    // One "Model" record whose block the body fills.
    void Model(const char* name, const std::function<void()>& body)
    {
        // The calls nest strictly: field, its name value, block, then the two ends in reverse.
        // Whatever the body writes becomes the children of this record. For "Cam" the value is
        // "Model::Cam", and the reader's node is later looked up as plain "Cam".
        file->FieldWriteBegin("Model");
        file->FieldWriteString((std::string("Model::") + name).c_str());
        file->FieldWriteBlockBegin();
        // The model's own version, as model records write it ahead of the attribute's fields.
        file->FieldWriteIntField("Version", 194);
        body();
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
    }
    // The fields of the last "Model" record written so far.
    const std::vector<FbxFieldRecord>& LastModel()
    {
        // A static empty list lets the function return a reference even when there is no section
        // or no "Model" record. The returned reference otherwise points into the file's own
        // records, so a test that writes another model afterwards copies it first; `const auto
        // fields = LastModel()` does that, since auto drops the reference.
        static const std::vector<FbxFieldRecord> none;
        const auto& sections = file->Sections();
        if (sections.empty()) return none;
        const FbxFieldRecord* last = nullptr;
        // There is no early exit: each later match replaces the earlier one, so the newest model
        // in the last section wins. With "Producer" and "Empty" written, the result is the block
        // of "Empty".
        for (const FbxFieldRecord& record : sections.back().records)
            if (record.name == "Model") last = &record;
        return last != nullptr ? last->children : none;
    }
    // Ends the writing phase and fills `readScene`. The file must be closed and released before
    // the reader opens the same path, or the reader could meet a partly flushed file. It needs a
    // preceding Open(), since `file` is dereferenced without a check.
    void CloseAndRead()
    {
        // The writer is detached first, so it does not keep a pointer to the record file that is
        // deleted two lines below.
        writer->UseRecordFile(nullptr);
        ASSERT_TRUE(file->CloseFile()) << writeStatus.GetMessage();
        file.reset();
        // Reading goes into a new scene, so a value found there comes from the file and not from
        // the scene the test built.
        readScene = FbxScene::Create(manager, "read");
        FbxFileReader5 reader(*manager, nullptr, 0, &readStatus);
        reader.SetIOSettingsObject(settings);
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << readStatus.GetMessage();
        // The options are fetched between opening the file and reading it; the settings object
        // must already be attached to the reader at this point.
        reader.GetReadOptions(true);
        ASSERT_TRUE(reader.Read(readScene)) << readStatus.GetMessage();
    }
    // Searches below the root of the scene that was read, so `readScene` must be set first. A name
    // that is not found is caught by the callers' ASSERT_TRUE before any use.
    FbxNode* ReadNode(const char* name) { return readScene->GetRootNode()->FindChildByName(name, true); }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxScene* scene = nullptr;
    // Null until CloseAndRead() or the whole-scene test creates it. The whole-scene test replaces
    // it on each pass.
    FbxScene* readScene = nullptr;
    std::string path;
    // The writer and the record file hold this state's address. It is declared ahead of both, so
    // it is destroyed after them.
    FbxErrorState writeStatus;
    FbxErrorState readStatus;
    std::unique_ptr<FbxFileWriter5> writer;
    // Null before Open() and again after CloseAndRead(). In a test that only inspects records it
    // stays set until the fixture object is destroyed, which is after TearDown().
    std::unique_ptr<FbxFieldFile> file;
};

// A mesh of two triangles over four points with normals, UVs per polygon vertex, two materials by polygon, one
// diffuse texture, a skin of one cluster and one shape.
struct MeshFixture {
    // Plain pointers into the scene passed to BuildMesh; the struct owns nothing and must not be
    // used once the manager is destroyed.
    FbxMesh* mesh = nullptr;
    FbxNode* node = nullptr;
    FbxNode* bone = nullptr;
    // Links `bone` and holds point 1 with weight 0.25 and point 3 with weight 0.75. Tests change
    // its matrix or link mode to reach the link record's edge cases.
    FbxCluster* cluster = nullptr;
    FbxFileTexture* texture = nullptr;
};

// Builds everything in one scene, in an order the steps depend on: points before polygons, the
// node before its materials, the layer before its elements, and the texture before its index array
// is adjusted. The callers compare against the literal values used here, so a changed number here
// must be changed in their tables as well.
MeshFixture BuildMesh(FbxScene* scene)
{
    MeshFixture f;
    f.mesh = FbxMesh::CreateIn(scene, "Quad");
    f.mesh->InitControlPoints(4);
    // The corners of a unit square: 0 at the origin, 1 on X, 2 on Y and 3 at (1, 1). The UVs and
    // the blend shape are derived from this same array.
    const FbxVec4d points[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) f.mesh->SetControlPointAt(points[i], i);
    // The triangles share the edge between points 1 and 2. Corner 1 of polygon 1 is point 3, which
    // the read-back table checks.
    const int triangles[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (const auto& triangle : triangles) {
        f.mesh->BeginPolygon();
        for (int v : triangle) f.mesh->AddPolygon(v);
        f.mesh->EndPolygon();
    }
    f.node = AddFixtureNode(scene, nullptr, "Quad", f.mesh);
    // Layer 0 may or may not exist by now. Without the test a second layer could be added, and the
    // mesh would then have more layers than the fixture describes.
    if (f.mesh->GetLayer(0) == nullptr) f.mesh->CreateLayer();
    FbxGeometryLayer* layer = f.mesh->GetLayer(0);

    auto* normals = static_cast<FbxLayerChannel*>(layer->CreateElementOfType(kFbxLayerNormal));
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int i = 0; i < 4; ++i) {
        const FbxVec4d n(0, 0, 1, 0);
        normals->GetDirectArray()->Add(&n, 15);
    }

    // The second argument asks for the UV element of the diffuse channel, which is fetched with
    // GetUVs. The texture element of the same channel is a separate one, fetched with GetTextures
    // further down.
    auto* uvs = layer->CreateElementOfType(kFbxLayerTextureDiffuse, true);
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int i = 0; i < 4; ++i) {
        // The two axes are scaled differently, so exchanged U and V would show. Point 3 at (1, 1)
        // becomes (0.5, 0.25), and the table expects 0.25 as its V.
        const FbxVec2d uv(points[i].x * 0.5, points[i].y * 0.25);
        uvs->GetDirectArray()->Add(&uv, 13);
    }
    // One index per polygon corner, six in all, running through both triangles in order. Each UV
    // has the number of its point, so position 4, the second corner of polygon 1, holds 3.
    for (int index : {0, 1, 2, 1, 3, 2}) uvs->GetIndexArray()->Add(&index, 10);

    // The order of attachment gives the numbers that the material element refers to: Red is 0 and
    // Blue is 1.
    for (const char* name : {"Red", "Blue"}) {
        FbxSurfacePhong* material = FbxSurfacePhong::CreateIn(scene, name);
        f.node->AttachMaterial(material);
    }
    auto* materials = layer->CreateElementOfType(kFbxLayerMaterial);
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Polygon 0 takes material 0 and polygon 1 takes material 1. These are positions in the node's
    // material list, so the materials have to be attached to the node for them to mean anything.
    for (int index : {0, 1}) materials->GetIndexArray()->Add(&index, 10);

    f.texture = FbxFileTexture::CreateIn(scene, "Bricks");
    // The media name is given with its "Video::" prefix; after the round trip the reader's
    // MediaNameText() is expected to be just "Bricks".
    f.texture->AssignMediaName("Video::Bricks");
    f.mesh->AddTextureToLayer(f.texture, 0, kFbxLayerTextureDiffuse);
    FbxTextureChannel* textures = layer->GetTextures(kFbxLayerTextureDiffuse);
    textures->SetMappingMode(FbxLayerChannel::eByPolygon);
    textures->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Anything the array holds after AddTextureToLayer is dropped, so that it ends as exactly one
    // entry per polygon, {0, 0}, both naming the single texture.
    textures->GetIndexArray()->Clear();
    for (int index : {0, 0}) textures->GetIndexArray()->Add(&index, 10);

    FbxSkeleton* boneAttribute = FbxSkeleton::CreateIn(scene, "Bone");
    boneAttribute->SetKind(FbxSkeleton::eLimbNode);
    f.bone = AddFixtureNode(scene, nullptr, "Bone", boneAttribute);
    FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
    f.cluster = FbxCluster::CreateIn(scene, "Cluster");
    f.cluster->SetLink(f.bone);
    f.cluster->AddControlPointIndex(1, 0.25);
    f.cluster->AddControlPointIndex(3, 0.75);
    FbxAffineMatrix link;
    // A translation of 2 along X sits in row 3, column 0 of the matrix, which is the element the
    // read-back table looks at. The matrix has an inverse, so the singular case is not met unless
    // a test replaces it.
    link.SetTranslation(FbxVec4d(2, 0, 0, 0));
    f.cluster->StoreLinkBindMatrix(link);
    skin->AddCluster(f.cluster);
    f.mesh->AttachDeformer(skin);

    FbxBlendShape* blendShape = FbxBlendShape::CreateIn(scene, "Blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Channel");
    FbxShape* shape = FbxShape::CreateIn(scene, "Raise");
    shape->InitControlPoints(4);
    // A target shape holds full positions, not offsets. It starts as a copy of the mesh's points,
    // and then point 3 alone is raised to z = 0.5, so there is exactly one point that differs from
    // the mesh.
    for (int i = 0; i < 4; ++i) shape->SetControlPointAt(points[i], i);
    shape->SetControlPointAt(FbxVec4d(1, 1, 0.5, 1), 3);
    channel->AddTargetShape(shape, 100.0);
    blendShape->AddBlendShapeChannel(channel);
    f.mesh->AttachDeformer(blendShape);
    return f;
}

// Written records read back: each row a value written and the value our reader found.
TEST_F(Fbx5RecordsTest, RecordsReadBackByTheReader)
{
    // The attributes are given plain, easily recognised numbers that come back in the table at the
    // end of the test. Each one set here needs its row there, with the same number repeated as the
    // written value.
    FbxCamera* camera = FbxCamera::CreateIn(scene, "Cam");
    camera->FindProperty("FocalLength").SetDouble(50.0);
    camera->FindProperty("NearPlane").SetDouble(2.5);
    camera->FindProperty("CameraProjectionType").SetInt(1);
    FbxNode* cameraNode = AddFixtureNode(scene, nullptr, "Cam", camera);
    FbxLight* light = FbxLight::CreateIn(scene, "Lamp");
    light->FindProperty("LightType").SetInt(2);
    light->FindProperty("Intensity").SetDouble(75.0);
    const double lightColor[3] = {0.25, 0.5, 1.0};
    light->FindProperty("Color").SetDouble3(lightColor);
    AddFixtureNode(scene, nullptr, "Lamp", light);
    // No kind is set on this skeleton, and it is expected to come back as eRoot. The bone from
    // BuildMesh, set to eLimbNode, covers the other kind.
    FbxSkeleton* root = FbxSkeleton::CreateIn(scene, "Hip");
    root->FindProperty("Size").SetDouble(33.0);
    AddFixtureNode(scene, nullptr, "Hip", root);
    const MeshFixture mesh = BuildMesh(scene);
    ASSERT_NE(mesh.mesh, nullptr);
    ASSERT_NE(cameraNode, nullptr);

    ASSERT_NO_FATAL_FAILURE(Open());
    // The name given to Model() is what ReadNode() looks for later. The writer receives only the
    // attribute, so the block's name has to be supplied here.
    Model("Cam", [&] { writer->WriteCamera(*camera, false); });
    Model("Lamp", [&] { writer->WriteLight(*light); });
    Model("Hip", [&] { writer->WriteSkeleton(*root); });
    // The bone gets its own model in the same file as the mesh whose cluster links to it.
    Model("Bone", [&] { writer->WriteSkeleton(*static_cast<FbxSkeleton*>(mesh.bone->GetNodeAttribute())); });
    Model("Quad", [&] { writer->WriteMesh(*mesh.mesh); });
    // The fixture's arrays all agree with each other here, so no index may be replaced and no
    // matrix may be found singular. A warning would mean that a bounds test rejects valid data.
    EXPECT_TRUE(writer->RecordWarnings().empty());
    ASSERT_NO_FATAL_FAILURE(CloseAndRead());

    FbxNode* cam = ReadNode("Cam");
    FbxNode* lamp = ReadNode("Lamp");
    FbxNode* hip = ReadNode("Hip");
    FbxNode* bone = ReadNode("Bone");
    FbxNode* quad = ReadNode("Quad");
    // All five nodes are checked together before GetNodeAttribute() is called on them.
    ASSERT_TRUE(cam && lamp && hip && bone && quad);
    // The casts are followed by one assertion on all five results, so a node read with the wrong
    // kind of attribute ends the test there instead of crashing in the table.
    auto* readCamera = FbxDeformCast<FbxCamera>(cam->GetNodeAttribute());
    auto* readLight = FbxDeformCast<FbxLight>(lamp->GetNodeAttribute());
    auto* readRoot = FbxDeformCast<FbxSkeleton>(hip->GetNodeAttribute());
    auto* readBone = FbxDeformCast<FbxSkeleton>(bone->GetNodeAttribute());
    auto* readMesh = FbxDeformCast<FbxMesh>(quad->GetNodeAttribute());
    ASSERT_TRUE(readCamera && readLight && readRoot && readBone && readMesh);
    double readColor[3] = {};
    readLight->FindProperty("Color").GetDouble3(readColor);
    const FbxGeometryLayer* layer = readMesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    const FbxLayerChannel* uvs = layer->GetUVs(kFbxLayerTextureDiffuse);
    const FbxLayerChannel* materials = layer->GetMaterials();
    // The second argument selects the kind of deformer: the skin is fetched with 1 and the blend
    // shape with 2. The first is the position within that kind, so the order of attachment between
    // the two does not matter.
    auto* skin = FbxDeformCast<FbxSkin>(readMesh->GetDeformer(0, 1));
    // A wrong cluster count is folded into a null pointer. It then fails the check below in the
    // same way as a missing skin, and GetCluster(0) is not called on an empty skin.
    const FbxCluster* cluster = skin != nullptr && skin->GetClusterCount() == 1 ? skin->GetCluster(0) : nullptr;
    auto* blend = FbxDeformCast<FbxBlendShape>(readMesh->GetDeformer(0, 2));
    const FbxShape* shape = blend != nullptr && blend->GetBlendShapeChannelCount() == 1
                                    ? blend->GetBlendShapeChannel(0)->GetTargetShape(0)
                                    : nullptr;
    // These four checks do not stop the test, so each missing part is reported by name. The
    // assertion after them then stops it before the table dereferences any of them.
    EXPECT_NE(uvs, nullptr);
    EXPECT_NE(materials, nullptr);
    EXPECT_NE(cluster, nullptr);
    EXPECT_NE(shape, nullptr);
    ASSERT_TRUE(uvs && materials && cluster && shape);
    FbxAffineMatrix transformLink;
    cluster->GetTransformLinkMatrix(transformLink);
    // The reader moves the layer's textures onto the materials' diffuse channel.
    const auto* texture = FbxDeformCast<FbxFileTexture>(readScene->GetTexture(0));
    // The direct array is tested for an entry before entry 0 is taken. Its references are untyped
    // here, hence the cast to FbxObject.
    const auto* firstMaterial = materials->GetDirectArray()->GetCount() > 0
                                        ? static_cast<const FbxObject*>(materials->GetDirectArray()->GetReferenceAt(0))
                                        : nullptr;
    // Without a first material the count is 0, so its row fails with 0 against 1 rather than
    // dereferencing null.
    const int32_t diffuseTextures =
            firstMaterial != nullptr ? firstMaterial->FindProperty("DiffuseColor").GetSrcObjectCount() : 0;

    // One table serves numbers, enums and texts: enums are cast to double, and a text comparison
    // becomes 1 when equal and 0 otherwise. A row's values are read when the table is built, so
    // the pointers used in it must have been asserted above.
    const struct {
        const char* what;
        double written, read;
    } rows[] = {
            {"camera focal length", 50.0, readCamera->FindProperty("FocalLength").GetDouble()},
            {"camera near plane", 2.5, readCamera->FindProperty("NearPlane").GetDouble()},
            {"camera orthogonal", 1, static_cast<double>(readCamera->FindProperty("CameraProjectionType").GetInt())},
            {"light type", 2, static_cast<double>(readLight->FindProperty("LightType").GetInt())},
            {"light intensity", 75.0, readLight->FindProperty("Intensity").GetDouble()},
            {"light green", 0.5, readColor[1]},
            {"root kind", FbxSkeleton::eRoot, static_cast<double>(readRoot->Kind())},
            {"root size", 33.0, readRoot->FindProperty("Size").GetDouble()},
            {"limb node kind", FbxSkeleton::eLimbNode, static_cast<double>(readBone->Kind())},
            {"mesh points", 4, static_cast<double>(readMesh->GetControlPointsCount())},
            {"mesh point 3 y", 1.0, readMesh->GetControlPointAt(3).y},
            {"mesh polygons", 2, static_cast<double>(readMesh->GetPolygonCount())},
            {"polygon 1 vertex 1", 3, static_cast<double>(readMesh->GetPolygonVertex(1, 1))},
            {"uv count", 4, static_cast<double>(uvs->GetDirectArray()->GetCount())},
            {"uv 3 v", 0.25, uvs->GetDirectArray()->GetVec2dAt(3).y},
            {"uv index 4", 3, static_cast<double>(uvs->GetIndexArray()->GetIntAt(4))},
            {"material count", 2, static_cast<double>(materials->GetDirectArray()->GetCount())},
            {"polygon 1 material", 1, static_cast<double>(materials->GetIndexArray()->GetIntAt(1))},
            {"texture count", 1, static_cast<double>(readScene->GetTextureCount())},
            {"diffuse textures of material 0", 1, static_cast<double>(diffuseTextures)},
            {"texture media", 1, texture != nullptr && texture->MediaNameText() == "Bricks" ? 1.0 : 0.0},
            {"texture named", 1, texture != nullptr && std::string(texture->GetName()) == "Bricks" ? 1.0 : 0.0},
            {"link indices", 2, static_cast<double>(cluster->GetControlPointIndicesCount())},
            {"link index 1", 3, static_cast<double>(cluster->GetControlPointIndices()[1])},
            {"link weight 1", 0.75, cluster->GetControlPointWeights()[1]},
            {"link named", 1, cluster->GetLinkName() == "Bone" ? 1.0 : 0.0},
            {"transform link x", 2.0, transformLink.ElementAt(3, 0)},
            {"shape point 3 z", 0.5, shape->GetControlPointAt(3).z},
            {"shape point 0 z", 0.0, shape->GetControlPointAt(0).z},
    };
    // The tolerance allows for decimal text in an ASCII file. The row's name is printed on
    // failure, as the bare numbers would not tell which record is wrong.
    for (const auto& row : rows) EXPECT_NEAR(row.read, row.written, 1e-9) << row.what;
}

// The records' own fields, as the container holds them.
TEST_F(Fbx5RecordsTest, RecordFieldsAsWritten)
{
    FbxCamera* camera = FbxCamera::CreateIn(scene, "Producer");
    camera->FindProperty("CameraFormat").SetInt(9);
    camera->FindProperty("FilmFormatIndex").SetInt(10);
    camera->FindProperty("BackPlateFitImage").SetBool(true);
    camera->FindProperty("BackPlateCenter").SetBool(false);
    camera->FindProperty("BackPlateKeepRatio").SetBool(false);
    camera->FindProperty("BackPlateCrop").SetBool(true);
    camera->FindProperty("LockMode").SetBool(true);
    AddFixtureNode(scene, nullptr, "Producer", camera);
    FbxNull* null = FbxNull::CreateIn(scene, "Empty");
    null->FindProperty("Size").SetDouble(20.0);
    // This effector is never placed on a node; WriteSkeleton() takes the attribute alone.
    FbxSkeleton* effector = FbxSkeleton::CreateIn(scene, "Tip");
    effector->SetKind(FbxSkeleton::eEffector);
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::CreateIn(scene, "Matte");
    const double half[3] = {0.5, 0.5, 0.5}, white[3] = {1, 1, 1};
    lambert->FindProperty("DiffuseColor").SetDouble3(half);
    // The factor is multiplied into the colour when written: 0.5 * 0.8 gives the 0.4 expected for
    // "Diffuse" below.
    lambert->FindProperty("DiffuseFactor").SetDouble(0.8);
    lambert->FindProperty("TransparentColor").SetDouble3(white);
    // Transparency is written as its opposite. White times 0.25 is a transparency of 0.25, so
    // "Alpha" is expected as 1 - 0.25 = 0.75.
    lambert->FindProperty("TransparencyFactor").SetDouble(0.25);
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "Shade");
    // These three numbers are written as texts: the checks below expect use 3 as "ShadowMap",
    // mapping type 3 as "Cylindrical" and planar normal 5 as "X".
    texture->FindProperty("TextureTypeUse").SetInt(3);
    texture->SetMappingType(3);
    texture->SetPlanarMappingNormal(5);

    ASSERT_NO_FATAL_FAILURE(Open());
    // True selects the producer camera's form of the record; the read-back test passes false for
    // an ordinary camera.
    Model("Producer", [&] { writer->WriteCamera(*camera, true); });
    // A copy, not a reference: the next Model() adds to the same record list, and these fields are
    // inspected only after all five models are written.
    const auto cameraFields = LastModel();
    Model("Empty", [&] { writer->WriteNull(null); });
    const auto nullFields = LastModel();
    // Null is a valid argument here. The block is still written, with a size of 100 in place of
    // the attribute's own.
    Model("Bare", [&] { writer->WriteNull(nullptr); });
    const auto bareFields = LastModel();
    Model("Tip", [&] { writer->WriteSkeleton(*effector); });
    const auto effectorFields = LastModel();
    // Both records go into one block, so the checks find "Material" and "Texture" side by side in
    // the same field list.
    Model("Holder", [&] {
        writer->WriteMaterial(*lambert);
        writer->WriteTexture(*texture);
    });
    const auto shadingFields = LastModel();

    // A producer camera has only the int "Type"; bools are ints.
    int types = 0;
    // The loop counts each "Type" field, since FindRecord() would stop at the first and miss a
    // second one holding text.
    for (const FbxFieldRecord& record : cameraFields) {
        if (record.name != "Type") continue;
        ++types;
        EXPECT_EQ(record.values.at(0).type, 'I');
    }
    EXPECT_EQ(types, 1);
    EXPECT_EQ(Texts(FindRecord(cameraFields, "FormatName")), std::vector<std::string>{"Custom"});
    EXPECT_EQ(Texts(FindRecord(cameraFields, "ApertureFormat")), std::vector<std::string>{"Dynavision"});
    EXPECT_EQ(Numbers(FindRecord(cameraFields, "DisplayMode")), std::vector<double>{9});
    const FbxFieldRecord* lock = FindRecord(cameraFields, "CameraLock");
    // The property was set as a bool, and the field has to carry type 'I' with value 1, so both
    // the stored type and the value are checked.
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->values.at(0).type, 'I');
    EXPECT_EQ(lock->values.at(0).AsInt64(), 1);
    EXPECT_EQ(FindRecord(cameraFields, "Media"), nullptr);

    // A missing "Properties" block yields an empty list, so the comparison fails with a readable
    // difference instead of a null dereference.
    const auto size = [](const std::vector<FbxFieldRecord>& fields) {
        const FbxFieldRecord* properties = FindRecord(fields, "Properties");
        return properties != nullptr ? Numbers(FindRecord(properties->children, "Size")) : std::vector<double>{};
    };
    EXPECT_EQ(size(nullFields), std::vector<double>{20.0});
    EXPECT_EQ(size(bareFields), std::vector<double>{100.0});
    // The effector kind has no name of its own in the record: it is expected as "Root", with
    // "Root" also as the last of its flags.
    EXPECT_EQ(Texts(FindRecord(effectorFields, "Type")), std::vector<std::string>{"Root"});
    EXPECT_EQ(Texts(FindRecord(effectorFields, "TypeFlags")), (std::vector<std::string>{"Null", "Skeleton", "Root"}));

    const FbxFieldRecord* material = FindRecord(shadingFields, "Material");
    ASSERT_NE(material, nullptr);
    const std::vector<double> diffuse = Numbers(FindRecord(material->children, "Diffuse"));
    ASSERT_EQ(diffuse.size(), 3u);
    // 0.5 * 0.8 is not exact in binary floating point, so this is compared with a small tolerance,
    // while fields copied or fixed are compared exactly.
    EXPECT_NEAR(diffuse[0], 0.4, 1e-12);
    EXPECT_NEAR(Numbers(FindRecord(material->children, "Alpha")).at(0), 0.75, 1e-12);
    // A Lambert material has no specular part, yet the field is present and filled with zeros
    // rather than left out.
    EXPECT_EQ(Numbers(FindRecord(material->children, "Specular")), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Texts(FindRecord(material->children, "ShadingModel")), std::vector<std::string>{"lambert"});
    const FbxFieldRecord* textureRecord = FindRecord(shadingFields, "Texture");
    ASSERT_NE(textureRecord, nullptr);
    EXPECT_EQ(Texts(textureRecord), std::vector<std::string>{"Texture::Shade"});
    EXPECT_EQ(Texts(FindRecord(textureRecord->children, "TextureUse")), std::vector<std::string>{"ShadowMap"});
    EXPECT_EQ(Texts(FindRecord(textureRecord->children, "Texture_Mapping_Type")),
              std::vector<std::string>{"Cylindrical"});
    EXPECT_EQ(Texts(FindRecord(textureRecord->children, "Texture_Planar_Mapping_Normal")),
              std::vector<std::string>{"X"});
    writer->UseRecordFile(nullptr);
}

// Edge cases of single records, one row each: the row writes into a "Model" block and checks its fields.
TEST_F(Fbx5RecordsTest, RecordEdgeCases)
{
    using Fields = std::vector<FbxFieldRecord>;
    // Returns a copy of the block's children, empty when there is no such block. In a call such as
    // Numbers(FindRecord(properties(f), "Color")) the temporary list lives to the end of the full
    // expression, so the pointer into it is still valid while Numbers() reads it.
    const auto properties = [](const Fields& fields) {
        const FbxFieldRecord* block = FindRecord(fields, "Properties");
        return block != nullptr ? block->children : Fields{};
    };
    // Makes a mesh with five points left at their initial positions, because these rows check
    // indices and not coordinates. Vertex numbers in `polygons` must therefore lie in 0 to 4. The
    // mesh is not on a node yet; the rows that use it attach one.
    const auto mesh = [&](const std::vector<std::vector<int>>& polygons) {
        FbxMesh* m = FbxMesh::CreateIn(scene, "Mesh");
        m->InitControlPoints(5);
        for (const auto& polygon : polygons) {
            m->BeginPolygon();
            for (int v : polygon) m->AddPolygon(v);
            m->EndPolygon();
        }
        return m;
    };
    // `write` runs inside an open "Model" block and `check` receives that block's fields
    // afterwards. The lambdas capture by reference and run only in the loop at the end, so nothing
    // is built or written while the table itself is being made.
    const struct Row {
        const char* name;
        std::function<void()> write;
        std::function<void(const Fields&)> check;
    } rows[] = {
            {"marker colour clamped, optical kind without IK fields",
             [&] {
                 FbxMarker* marker = FbxMarker::CreateIn(scene, "Dot");
                 marker->SetMarkerType(FbxMarker::eOptical);
                 // Each component is limited to the range 0 to 1 on its own: 2.0 becomes 1.0, -1.0
                 // becomes 0.0 and 0.5 stays.
                 const double color[3] = {2.0, -1.0, 0.5};
                 marker->FindProperty("Color").SetDouble3(color);
                 writer->WriteMarker(*AddFixtureNode(scene, nullptr, "Dot", marker));
             },
             [&](const Fields& f) {
                 EXPECT_EQ(Texts(FindRecord(f, "Type")), std::vector<std::string>{"OpticalMarker"});
                 EXPECT_EQ(Numbers(FindRecord(properties(f), "Color")), (std::vector<double>{1.0, 0.0, 0.5}));
                 EXPECT_EQ(FindRecord(f, "IKReachTranslation"), nullptr);
                 const FbxFieldRecord* channel = FindRecord(f, "Channel");
                 ASSERT_NE(channel, nullptr);
                 // The channel holds one child per colour component. Child 1 is green, whose
                 // default must be the limited 0.0 and not the -1.0 that was set.
                 ASSERT_EQ(channel->children.size(), 3u);
                 EXPECT_EQ(Numbers(FindRecord(channel->children[1].children, "Default")), std::vector<double>{0.0});
             }},
            {"IK effector writes both reaches when neither is animated",
             [&] {
                 FbxMarker* marker = FbxMarker::CreateIn(scene, "Hand");
                 marker->SetMarkerType(FbxMarker::eEffectorIK);
                 // The rotation reach is given a value to look for, while for the translation
                 // reach it is enough that its field exists.
                 marker->WriteIKReachRotation(40.0);
                 writer->WriteMarker(*AddFixtureNode(scene, nullptr, "Hand", marker));
             },
             [&](const Fields& f) {
                 EXPECT_EQ(Texts(FindRecord(f, "Type")), std::vector<std::string>{"IKEffector"});
                 EXPECT_NE(FindRecord(f, "IKReachTranslation"), nullptr);
                 EXPECT_EQ(Numbers(FindRecord(f, "IKReachRotation")), std::vector<double>{40.0});
             }},
            {"patch with an unknown U type names only V",
             [&] {
                 FbxPatch* patch = FbxPatch::CreateIn(scene, "Sheet");
                 // 7 is cast in to stand for a U type without a name. The "PatchType" field must
                 // then hold V's name alone, and the points are still written in full: 2 * 2
                 // points with 3 coordinates each make 12 numbers.
                 patch->InitControlPoints(2, static_cast<FbxPatch::EType>(7), 2, FbxPatch::eBSpline);
                 writer->WritePatch(*patch);
             },
             [&](const Fields& f) {
                 EXPECT_EQ(Texts(FindRecord(f, "PatchType")), std::vector<std::string>{"BSpline"});
                 EXPECT_EQ(Numbers(FindRecord(f, "Points")).size(), 12u);
             }},
            {"polygon ends complemented, one group gives no PolygonGroup, direct materials take the last",
             [&] {
                 FbxMesh* m = mesh({{0, 1, 2}, {2, 1, 3, 4}});
                 FbxNode* node = AddFixtureNode(scene, nullptr, "Mesh", m);
                 // In direct mode there is no index per polygon, and the node's last material is
                 // used for each. With four materials attached that is number 3, so two polygons
                 // give {3, 3}.
                 for (int i = 0; i < 4; ++i) node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "M"));
                 if (m->GetLayer(0) == nullptr) m->CreateLayer();
                 FbxLayerChannel* materials = m->GetLayer(0)->CreateElementOfType(kFbxLayerMaterial);
                 materials->SetMappingMode(FbxLayerChannel::eByPolygon);
                 materials->SetReferenceMode(FbxLayerChannel::eDirect);
                 writer->WriteMesh(*m);
             },
             [&](const Fields& f) {
                 // The last vertex of a polygon is written as -(v + 1), which marks the end
                 // without a separate count. The triangle's 2 becomes -3 and the quad's 4 becomes
                 // -5; the complement also keeps vertex 0 distinguishable, as -1.
                 EXPECT_EQ(Numbers(FindRecord(f, "PolygonVertexIndex")), (std::vector<double>{0, 1, -3, 2, 1, 3, -5}));
                 EXPECT_EQ(FindRecord(f, "PolygonGroup"), nullptr);
                 EXPECT_EQ(Texts(FindRecord(f, "MaterialAssignation")), std::vector<std::string>{"ByPolygon"});
                 EXPECT_EQ(Numbers(FindRecord(f, "Materials")), (std::vector<double>{3, 3}));
             }},
            {"vertex colours by polygon vertex: an index outside the colours is written as 0",
             [&] {
                 FbxMesh* m = mesh({{0, 1, 2}});
                 AddFixtureNode(scene, nullptr, "Painted", m);
                 if (m->GetLayer(0) == nullptr) m->CreateLayer();
                 FbxLayerChannel* colors = m->GetLayer(0)->CreateElementOfType(kFbxLayerVertexColor);
                 colors->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
                 colors->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                 const FbxVec4d red(1, 0, 0, 1);
                 colors->GetDirectArray()->Add(&red, 15);
                 // There is one colour, so 0 is the only valid index. The 4 at the second corner
                 // lies outside and is written as 0, while the number of entries stays three, one
                 // per corner.
                 for (int index : {0, 4, 0}) colors->GetIndexArray()->Add(&index, 10);
                 writer->WriteMesh(*m);
             },
             [&](const Fields& f) {
                 const FbxFieldRecord* info = FindRecord(f, "VertexColorInfo");
                 ASSERT_NE(info, nullptr);
                 EXPECT_EQ(Texts(FindRecord(info->children, "MappingInformationType")),
                           std::vector<std::string>{"ByPolygonVertex"});
                 EXPECT_EQ(Numbers(FindRecord(info->children, "Colors")), (std::vector<double>{1, 0, 0, 1}));
                 EXPECT_EQ(Numbers(FindRecord(info->children, "ColorIndex")), (std::vector<double>{0, 0, 0}));
                 EXPECT_FALSE(writer->RecordWarnings().empty());
             }},
            {"three textured layers give two GeometryLayer records counted from 0",
             [&] {
                 FbxMesh* m = mesh({{0, 1, 2}});
                 AddFixtureNode(scene, nullptr, "Layered", m);
                 FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "T");
                 // The same texture goes on layers 0, 1 and 2. Layer 0 belongs to the mesh's own
                 // fields, so only layers 1 and 2 get a "GeometryLayer" record, numbered 0 and 1.
                 for (int layer = 0; layer < 3; ++layer) m->AddTextureToLayer(texture, layer, kFbxLayerTextureDiffuse);
                 writer->WriteMesh(*m);
             },
             [&](const Fields& f) {
                 std::vector<double> indices;
                 // FindRecord() returns just the first match, so the repeated records are gathered
                 // by hand, in file order. The at(0) throws if a layer has no index, which fails
                 // the test.
                 for (const FbxFieldRecord& record : f)
                     if (record.name == "GeometryLayer")
                         indices.push_back(Numbers(FindRecord(record.children, "LayerIndex")).at(0));
                 EXPECT_EQ(indices, (std::vector<double>{0, 1}));
             }},
            {"a shape equal to its geometry writes index 0 and no offset; link mode 0 writes no Mode",
             [&] {
                 const MeshFixture fixture = BuildMesh(scene);
                 FbxShape* shape = FbxDeformCast<FbxBlendShape>(fixture.mesh->GetDeformer(0, 2))
                                           ->GetBlendShapeChannel(0)
                                           ->GetTargetShape(0);
                 // Puts point 3 back on the mesh's own point and so removes the only difference
                 // that BuildMesh gave the shape.
                 shape->SetControlPointAt(fixture.mesh->GetControlPointAt(3), 3);
                 fixture.cluster->SetLinkMode(0);
                 // The geometry is passed along because the record holds offsets from it. The
                 // record's name is also an argument, here "Same", while the shape itself is
                 // called "Raise".
                 writer->WriteShape(*shape, "Same", *fixture.mesh);
                 writer->WriteLink(*fixture.cluster);
             },
             [&](const Fields& f) {
                 const FbxFieldRecord* shape = FindRecord(f, "Shape");
                 ASSERT_NE(shape, nullptr);
                 // With no differing point the lists are not left empty: they hold point 0 with a
                 // zero offset, which leaves the geometry unchanged when applied.
                 EXPECT_EQ(Numbers(FindRecord(shape->children, "Indexes")), std::vector<double>{0});
                 EXPECT_EQ(Numbers(FindRecord(shape->children, "Vertices")), (std::vector<double>{0, 0, 0}));
                 const FbxFieldRecord* link = FindRecord(f, "Link");
                 ASSERT_NE(link, nullptr);
                 EXPECT_EQ(FindRecord(link->children, "Mode"), nullptr);
             }},
            {"NURBS knots follow count and order; exchanged U and V write the copy",
             [&] {
                 FbxNurbs* plain = FbxNurbs::CreateIn(scene, "Plain");
                 // The orders and counts differ between U and V, so an exchange that misses one of
                 // them can be seen. Here U has 4 points at order 4, and V has 5 points at order
                 // 3.
                 plain->SetOrder(4, 3);
                 plain->InitControlPoints(4, FbxNurbs::eOpen, 5, FbxNurbs::eOpen);
                 writer->WriteNurbs(*plain);
                 FbxNurbs* swapped = FbxNurbs::CreateIn(scene, "Swapped");
                 swapped->SetOrder(4, 3);
                 swapped->InitControlPoints(4, FbxNurbs::eOpen, 5, FbxNurbs::eOpen);
                 swapped->SetApplyFlipUV(true);
                 writer->WriteNurbs(*swapped);
                 // The exchange must happen on a copy: after writing, the original still has its U
                 // count of 4, though the record says 5.
                 EXPECT_EQ(swapped->GetUCount(), 4);
             },
             [&](const Fields& f) {
                 std::vector<std::vector<double>> dimensions, knotsU;
                 for (const FbxFieldRecord& record : f) {
                     // Both surfaces were written into one block, so the fields come in pairs:
                     // entry 0 is the plain surface and entry 1 the exchanged one.
                     if (record.name == "Dimensions") dimensions.push_back(Numbers(&record));
                     if (record.name == "KnotVectorU") knotsU.push_back(Numbers(&record));
                 }
                 ASSERT_EQ(dimensions.size(), 2u);
                 EXPECT_EQ(dimensions[0], (std::vector<double>{4, 5}));
                 EXPECT_EQ(dimensions[1], (std::vector<double>{5, 4}));
                 ASSERT_EQ(knotsU.size(), 2u);
                 // An open direction has count + order knots: 4 + 4 = 8 for the plain surface. The
                 // exchanged one uses V's numbers, 5 + 3, which is 8 again, so it is "Dimensions"
                 // that tells the two apart.
                 EXPECT_EQ(knotsU[0].size(), 8u);
                 EXPECT_EQ(knotsU[1].size(), 8u);
                 EXPECT_EQ(Texts(FindRecord(f, "Form")), (std::vector<std::string>{"Open", "Open"}));
             }},
            {"properties block skips animatable properties and ends with the attribute's",
             [&] {
                 FbxNull* null = FbxNull::CreateIn(scene, "Holder");
                 null->FindProperty("Size").SetDouble(7.0);
                 writer->WriteProperties(*AddFixtureNode(scene, nullptr, "Holder", null));
             },
             [&](const Fields& f) {
                 const Fields block = properties(f);
                 ASSERT_FALSE(block.empty());
                 EXPECT_EQ(block.front().name, "Version");
                 // The node's translation can be animated, so it does not belong in this block.
                 // "Look", a property of the null, has to come last, after the node's own
                 // properties.
                 EXPECT_EQ(FindRecord(block, "Lcl Translation"), nullptr);
                 EXPECT_EQ(block.back().name, "Look");
                 EXPECT_EQ(Numbers(FindRecord(block, "Size")), std::vector<double>{7.0});
             }},
    };
    ASSERT_NO_FATAL_FAILURE(Open());
    // An ASSERT inside a check returns from that lambda only, so the remaining rows still run. The
    // trace adds the row's name to each failure reported within the loop body.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model(row.name, row.write);
        // The reference from LastModel() can be passed on without a copy, since a check does not
        // write further records.
        row.check(LastModel());
    }
    writer->UseRecordFile(nullptr);
}

// A curve with one key on channel `axis` of the property's curve node in the stack.
void KeyChannel(const FbxObjectProperty& property, FbxAnimStack* stack, int32_t axis)
{
    // The `true` asks for the curve node to be created when the property has none in this stack. A
    // fatal failure here returns from this helper only, hence the ASSERT_NO_FATAL_FAILURE around
    // its calls.
    auto* curveNode = static_cast<FbxAnimCurveNode*>(property.GetCurveNode(stack, true));
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* curve = curveNode->GetCurve(axis);
    // An existing curve on the channel is reused, and a new one is made only when there is none,
    // so the key always lands on the channel asked for.
    if (curve == nullptr) curve = curveNode->CreateCurve(curveNode->GetName(), axis);
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    // KeyAdd() returns the index of the new key, which KeySetValue() then fills. Both stay between
    // the begin and end calls that bracket a change of keys.
    curve->KeySetValue(curve->KeyAdd(FbxTickTime(0)), 1.0f);
    curve->KeyModifyEnd();
}

// Animated values: a texture whose "Translation" has keys on Y only lists "Translation" as animated; an IK
// effector whose reach translation is animated leaves it to the model's animated list.
TEST_F(Fbx5RecordsTest, AnimatedValuesAreListed)
{
    // The stack has to exist before any key is set, because the curve nodes are asked for by
    // stack.
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    auto* stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(0));
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "Moving");
    // Channel 1 is Y. One animated component is enough for the whole property to be listed as
    // animated.
    ASSERT_NO_FATAL_FAILURE(KeyChannel(texture->FindProperty("Translation"), stack, 1));
    FbxMarker* marker = FbxMarker::CreateIn(scene, "Hand");
    marker->SetMarkerType(FbxMarker::eEffectorIK);
    FbxNode* hand = AddFixtureNode(scene, nullptr, "Hand", marker);
    ASSERT_NO_FATAL_FAILURE(KeyChannel(marker->GetIKReachTranslationProperty(), stack, 0));

    ASSERT_NO_FATAL_FAILURE(Open());
    // The maps are filled after the keys are set and before the first record is written, because
    // the records take from them what is animated. A key added later would not be seen until the
    // maps are filled again.
    writer->FillAnimationFlagMaps(*scene);
    Model("Moving", [&] { writer->WriteTexture(*texture); });
    const auto textureFields = LastModel();
    Model("Hand", [&] { writer->WriteMarker(*hand); });
    const auto markerFields = LastModel();
    writer->FreeAnimationFlagMaps();
    // The same texture is written once more with its keys still in place. Since the maps are gone,
    // nothing may be listed as animated, which shows that the writer goes by the maps and not by
    // the curves.
    Model("Still", [&] { writer->WriteTexture(*texture); });
    const auto stillFields = LastModel();
    writer->UseRecordFile(nullptr);

    const FbxFieldRecord* record = FindRecord(textureFields, "Texture");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Texts(FindRecord(record->children, "AnimatedProperty")), std::vector<std::string>{"Translation"});
    EXPECT_EQ(Texts(FindRecord(record->children, "Animated")), std::vector<std::string>{"Translation"});
    EXPECT_EQ(FindRecord(markerFields, "IKReachTranslation"), nullptr);
    // The rotation reach has no keys, so it is still written as a plain value. Only the animated
    // one of the two is left out.
    EXPECT_NE(FindRecord(markerFields, "IKReachRotation"), nullptr);
    const FbxFieldRecord* still = FindRecord(stillFields, "Texture");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(FindRecord(still->children, "AnimatedProperty"), nullptr);
}

// A whole FBX 5 write of a scene with a skinned, shaped, textured mesh, a camera and a light, binary and ASCII:
// the records come back through our reader, and the written scene keeps its names and elements.
TEST_F(Fbx5RecordsTest, WholeSceneWriteReadsBackAndLeavesTheSceneAsItWas)
{
    const MeshFixture mesh = BuildMesh(scene);
    ASSERT_NE(mesh.mesh, nullptr);
    FbxCamera* camera = FbxCamera::CreateIn(scene, "Cam");
    camera->FindProperty("FocalLength").SetDouble(85.0);
    AddFixtureNode(scene, nullptr, "Cam", camera);
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    FbxShape* shape =
            FbxDeformCast<FbxBlendShape>(mesh.mesh->GetDeformer(0, 2))->GetBlendShapeChannel(0)->GetTargetShape(0);
    // Name and link name are taken before the first write, so both passes are compared with the
    // original state and not with what the first pass left behind.
    const std::string shapeName = shape->GetName();
    const FbxText linkName = mesh.cluster->GetLinkName();
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    // The writer in this test is given the exporter instead of a SetOptionsObject() call, so the
    // settings are attached to the exporter.
    exporter->UseOptions(settings);

    // The second pass writes the same scene again. If the first had left changes in it, they would
    // show in the second result as well as in the direct checks.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        {
            // The inner scope ends the writer's life before the reader opens the same path.
            FbxFileWriter5 whole(*manager, exporter, 0, &writeStatus);
            whole.SetWriteMode(mode);
            ASSERT_TRUE(whole.OpenFile(path.c_str())) << writeStatus.GetMessage();
            EXPECT_TRUE(whole.WriteDocument(scene)) << writeStatus.GetMessage();
            ASSERT_TRUE(whole.CloseFile());
        }
        EXPECT_EQ(shape->GetName(), shapeName);
        EXPECT_TRUE(mesh.cluster->GetLinkName() == linkName);
        // The UV mapping stands for the mesh's elements: a conversion made for writing must not
        // remain in the scene.
        EXPECT_EQ(mesh.mesh->GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse)->GetMappingMode(),
                  FbxLayerChannel::eByPolygonVertex);

        // CloseAndRead() does not fit here, as it works on `file`, which stays null when the whole
        // writer opens the path itself. The reading steps are therefore repeated, with a new scene
        // for each pass.
        readScene = FbxScene::Create(manager, "read");
        FbxFileReader5 reader(*manager, nullptr, 0, &readStatus);
        reader.SetIOSettingsObject(settings);
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << readStatus.GetMessage();
        reader.GetReadOptions(true);
        ASSERT_TRUE(reader.Read(readScene)) << readStatus.GetMessage();
        FbxNode* quad = ReadNode("Quad");
        FbxNode* cam = ReadNode("Cam");
        ASSERT_TRUE(quad && cam);
        auto* readMesh = FbxDeformCast<FbxMesh>(quad->GetNodeAttribute());
        auto* readCamera = FbxDeformCast<FbxCamera>(cam->GetNodeAttribute());
        ASSERT_TRUE(readMesh && readCamera);
        EXPECT_EQ(readMesh->GetControlPointsCount(), 4);
        EXPECT_EQ(readMesh->GetPolygonCount(), 2);
        // Kind 1 is the skin. Its count is checked separately, since the blend shape is a deformer
        // on the same mesh.
        EXPECT_EQ(readMesh->GetDeformerCount(1), 1);
        EXPECT_DOUBLE_EQ(readCamera->FindProperty("FocalLength").GetDouble(), 85.0);
        ASSERT_EQ(readScene->GetTextureCount(), 1);
        EXPECT_STREQ(readScene->GetTexture(0)->GetName(), "Bricks");
    }
}

// Arrays shorter than what refers to them, indices outside what they index and a singular link matrix: each
// written as 0 (identity for the matrix) with a warning, never past the array; the scene is left as it was.
TEST_F(Fbx5RecordsTest, BoundedReadsAndSingularLinkMatrix)
{
    const MeshFixture mesh = BuildMesh(scene);
    ASSERT_NE(mesh.mesh, nullptr);
    FbxGeometryLayer* layer = mesh.mesh->GetLayer(0);
    // Material indices: one entry for two polygons. Diffuse texture ids: 5 with one texture.
    layer->GetMaterials()->GetIndexArray()->Resize(1);
    const int five = 5;
    // Polygon 1 now asks for texture 5 while only number 0 exists. The entry is replaced by 0, so
    // "TextureId" is expected as {0, 0}.
    layer->GetTextures(kFbxLayerTextureDiffuse)->GetIndexArray()->SetAt(1, &five, 10);
    // UV indices: 5 with four UVs (below the index count of six, so only a test against the UVs catches it).
    layer->GetUVs(kFbxLayerTextureDiffuse)->GetIndexArray()->SetAt(2, &five, 10);
    // A second textured layer holding one texture id of 7 and UVs mapped by edge.
    const int32_t second = mesh.mesh->CreateLayer();
    mesh.mesh->AddTextureToLayer(mesh.texture, second, kFbxLayerTextureDiffuse);
    FbxTextureChannel* secondTextures = mesh.mesh->GetLayer(second)->GetTextures(kFbxLayerTextureDiffuse);
    secondTextures->SetMappingMode(FbxLayerChannel::eAllSame);
    // The array is emptied so that 7 is its only entry, matching the "all same" mapping, which
    // needs a single one.
    secondTextures->GetIndexArray()->Clear();
    const int seven = 7;
    secondTextures->GetIndexArray()->Add(&seven, 10);
    FbxLayerChannel* edgeUVs = mesh.mesh->GetLayer(second)->CreateElementOfType(kFbxLayerTextureDiffuse, true);
    // The record has no mode for UVs by edge: "UVMode" is expected as 0, and the element itself
    // must still be mapped by edge afterwards.
    edgeUVs->SetMappingMode(FbxLayerChannel::eByEdge);
    // A link matrix without inverse.
    FbxAffineMatrix flat;
    // A scale of 0 on Y makes the determinant 0, so the link's transform cannot be computed by
    // inversion. Dividing regardless would put infinities or NaNs into the file.
    flat.SetScaling(FbxVec4d(1, 0, 1, 0));
    mesh.cluster->StoreLinkBindMatrix(flat);
    // Taken before the bone is renamed. The record must carry the node's current name, "Renamed",
    // while the name stored in the cluster stays what it was.
    const FbxText clusterLinkName = mesh.cluster->GetLinkName();
    mesh.bone->SetName("Renamed");

    ASSERT_NO_FATAL_FAILURE(Open());
    Model("Quad", [&] { writer->WriteMesh(*mesh.mesh); });
    const auto fields = LastModel();
    writer->UseRecordFile(nullptr);

    EXPECT_EQ(Numbers(FindRecord(fields, "Materials")), (std::vector<double>{0, 0}));
    EXPECT_EQ(Numbers(FindRecord(fields, "TextureId")), (std::vector<double>{0, 0}));
    const FbxFieldRecord* uvInfo = FindRecord(fields, "GeometryUVInfo");
    ASSERT_NE(uvInfo, nullptr);
    EXPECT_EQ(Numbers(FindRecord(uvInfo->children, "TextureUVVerticeIndex")), (std::vector<double>{0, 1, 0, 1, 3, 2}));
    const FbxFieldRecord* geometryLayer = FindRecord(fields, "GeometryLayer");
    ASSERT_NE(geometryLayer, nullptr);
    const FbxFieldRecord* info = FindRecord(geometryLayer->children, "LayerTextureInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Numbers(FindRecord(info->children, "TextureId")), std::vector<double>{0});
    EXPECT_EQ(Numbers(FindRecord(info->children, "UVMode")), std::vector<double>{0});
    EXPECT_EQ(edgeUVs->GetMappingMode(), FbxLayerChannel::eByEdge);

    const FbxFieldRecord* link = FindRecord(fields, "Link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Texts(link), std::vector<std::string>{"Renamed"});
    EXPECT_TRUE(mesh.cluster->GetLinkName() == clusterLinkName);
    const std::vector<double> transform = Numbers(FindRecord(link->children, "Transform"));
    ASSERT_EQ(transform.size(), 16u);
    for (double value : transform) EXPECT_TRUE(std::isfinite(value));
    // Elements 0 and 5 are the X and Y places on the diagonal of the 16 numbers (5 = 1 * 4 + 1). Y
    // is the one that was 0 in the matrix set above, so a 1 there shows that the identity was
    // written instead.
    EXPECT_EQ(transform[0], 1.0);
    EXPECT_EQ(transform[5], 1.0);

    const auto& warnings = writer->RecordWarnings();
    // Looks for the text anywhere in any warning, so the checks do not depend on the full wording,
    // the order or the number of the warnings.
    const auto warned = [&](const char* text) {
        for (const std::string& warning : warnings)
            if (warning.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(warned("material index")) << warnings.size();
    EXPECT_TRUE(warned("texture id"));
    EXPECT_TRUE(warned("UV index"));
    EXPECT_TRUE(warned("singular TransformLink"));
}

// The scene preparation's passes give the scene back as it was.
TEST_F(Fbx5RecordsTest, PreparationPassesAreUndone)
{
    FbxNode* parent = AddFixtureNode(scene, nullptr, "Parent", nullptr);
    FbxNode* child = AddFixtureNode(scene, parent, "Child", nullptr);
    ASSERT_TRUE(parent && child);
    // The parent keeps the reference state 1 of both sets; the child's set 1 is active (0).
    child->SetPivotState(1, 0);
    FbxObject* stack = nullptr;
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    stack = scene->GetAnimStack(0);
    ASSERT_NE(stack, nullptr);
    // Noted before the passes run, so the last check compares with what was there and does not
    // presume that a new node has no curve node.
    const bool hadCurveNode = child->FindProperty("Lcl Translation").GetCurveNode(false) != nullptr;

    // Both passes start at the root and have to reach the parent and the child below it. Each
    // keeps a record of what it changed inside the writer, which the two undo calls further down
    // use.
    writer->CreateTransformCurveNodes(*scene->GetRootNode());
    writer->ResetPivotStates(*scene->GetRootNode());
    int32_t state = -1;
    parent->GetPivotState(0, state);
    // The parent's set 0 started at 1, so a 0 here proves that the reset took effect. Without this
    // check the restore below could pass with nothing having been changed.
    EXPECT_EQ(state, 0);

    writer->DestroyCreatedCurveNodes();
    writer->RestorePivotStates();
    parent->GetPivotState(0, state);
    EXPECT_EQ(state, 1);
    child->GetPivotState(0, state);
    EXPECT_EQ(state, 1);
    // Set 1 of the child was 0 before the passes and must be 0 again, not the 1 that the other
    // checked states return to.
    child->GetPivotState(1, state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(child->FindProperty("Lcl Translation").GetCurveNode(false) != nullptr, hadCurveNode);
}

TEST(Fbx5RecordText, StripTypeSuffixAndIndexOfText)
{
    // One suffix is removed at a time: "Weight (Number) (Number)" keeps its first "(Number)". A
    // text that consists of the suffix alone stays whole, as does one without a known suffix.
    const struct {
        const char* text;
        const char* stripped;
    } rows[] = {{"Weight (Number)", "Weight"},
                {"Weight (Number) (Number)", "Weight (Number)"},
                {"On (Bool)", "On"},
                {"Tint (Color)", "Tint"},
                {"Count (Integer)", "Count"},
                {"Aim (Vector)", "Aim"},
                {"Plain", "Plain"},
                {"(Number)", "(Number)"}};
    for (const auto& row : rows) {
        FbxText text(row.text);
        // The text is changed in place, so each row needs its own copy in an FbxText.
        FbxFileWriter5::StripTypeSuffix(text);
        EXPECT_STREQ(text.GetChars(), row.stripped) << row.text;
    }
    FbxStringList list;
    list.Add("a.png");
    list.Add("b.png");
    // Positions count from 0. The comparison is case-sensitive, so "B.png" is not found and gives
    // -1.
    EXPECT_EQ(FbxFileWriter5::IndexOfText("b.png", list), 1);
    EXPECT_EQ(FbxFileWriter5::IndexOfText("B.png", list), -1);
}

} // namespace
