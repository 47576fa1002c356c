// A skinned, blend-shaped mesh with normals, UVs, colours and two materials, written by the FBX 7 writer (7100 and
// 7500, binary and ASCII) and the FBX 6 writer, read back by our readers and compared; assimp reads the binary
// and ASCII 7500 files as a peer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "resource/AssimpExport.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "support/TempFolder.h"

using namespace Tessarine::fbx;

namespace GeomTrip {

// Six points, two quads and a triangle.
const double kTripPoints[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0.5}};
// Corners are listed polygon by polygon, 4 + 4 + 3 = 11 in all, and each number indexes
// kTripPoints. Points 1, 3, 4 and 5 belong to more than one polygon, so data stored per corner can
// differ from data stored per point.
const std::vector<std::vector<int32_t>> kTripPolygons = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 5}};

// Plain pointers into objects created from the manager passed to BuildTripScene. The struct frees
// nothing, and the pointers are of no use once that manager is destroyed.
struct TripScene {
    FbxScene* scene = nullptr;
    FbxMesh* mesh = nullptr;
};

// Builds the scene both tests export. The expected values in the tests repeat the formulas used
// here, so a change to a weight, colour, name or offset has to be made in both places.
TripScene BuildTripScene(FbxManager* manager)
{
    TripScene out;
    FbxScene* scene = out.scene = FbxScene::Create(manager, "Trip");
    FbxNode* root = scene->GetRootNode();
    FbxNode* body = FbxNode::CreateIn(scene, "Body");
    root->AddChild(body);
    FbxMesh* mesh = out.mesh = FbxMesh::CreateIn(scene, "BodyMesh");
    body->SetNodeAttribute(mesh);
    mesh->InitControlPoints(6);
    for (int32_t i = 0; i < 6; ++i) mesh->SetControlPointAt(FbxVec4d(kTripPoints[i][0], kTripPoints[i][1], kTripPoints[i][2]), i);
    for (const std::vector<int32_t>& polygon : kTripPolygons) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t point : polygon) mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    // The layer has to exist before GetLayer(0) can return it, and every channel below is stored
    // on it.
    mesh->CreateLayer();
    FbxGeometryLayer* layer = mesh->GetLayer(0);

    FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    // The polygons must already be complete, because the loop runs over their 11 corners.
    for (int32_t k = 0; k < mesh->GetPolygonVertexCount(); ++k) {
        // Both normals have unit length: (0, 0.6, 0.8) on even corners and (0, 0, 1) on odd ones.
        // Point 1 is corner 1 and corner 4, so it carries two different normals, and a round trip
        // that kept one normal per point would fail.
        const FbxVec4d n(0.0, k % 2 == 0 ? 0.6 : 0.0, k % 2 == 0 ? 0.8 : 1.0, 0.0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    layer->StoreNormalElement(normals);

    FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int32_t i = 0; i < 6; ++i) {
        // x runs from 0 to 2 and is halved, so point 5 gets (1, 1) and every coordinate stays
        // within 0 to 1.
        const FbxVec2d uv(kTripPoints[i][0] / 2.0, kTripPoints[i][1]);
        uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
    }
    // There are six direct values but 11 indices, one per corner. Each UV sits at the index of its
    // control point, so the polygon's point numbers serve as the UV indices too.
    for (const std::vector<int32_t>& polygon : kTripPolygons)
        for (int32_t point : polygon) uvs->GetIndexArray()->Add(&point, kFbxInt32Type);
    layer->StoreUVElement(uvs);

    FbxColorChannel* colors = CreateVertexColorChannel(mesh, "paint");
    colors->SetMappingMode(FbxLayerChannel::eByVertice);
    colors->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t i = 0; i < 6; ++i) {
        // Red rises and blue falls with the point index: point 0 is (0, 0.5, 1) and point 5 is (1,
        // 0.5, 0). The divisor is a double, so the integer index is not truncated.
        const FbxVec4d c(i / 5.0, 0.5, 1.0 - i / 5.0, 1.0);
        colors->GetDirectArray()->Add(&c, kFbxDouble4Type);
    }
    layer->StoreVertexColorElement(colors);

    FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    layer->SetMaterials(materials);
    // The materials hang on the node, while the mesh holds only indices. Connection order gives
    // those indices their meaning: 0 is Red and 1 is Blue.
    for (const char* name : {"Red", "Blue"})
        body->RootProperty().ConnectSrcObject(FbxSurfaceLambert::CreateIn(scene, name));
    // One index per polygon: the first quad is Red, the second quad and the triangle are Blue.
    for (int32_t m : {0, 1, 1}) materials->GetIndexArray()->Add(&m, kFbxInt32Type);

    // Two bones sharing the points.
    FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
    for (int32_t b = 0; b < 2; ++b) {
        FbxNode* bone = FbxNode::CreateIn(scene, b == 0 ? "Bone0" : "Bone1");
        bone->SetNodeAttribute(FbxNull::CreateIn(scene, ""));
        root->AddChild(bone);
        FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
        cluster->SetLink(bone);
        cluster->SetLinkMode(FbxCluster::eNormalize);
        for (int32_t i = 0; i < 6; ++i) {
            // The weight follows the point's column: 0, 0.5 and 1 for x = 0, 1 and 2. Bone1 takes
            // w and Bone0 takes 1 - w, so each point's weights add up to 1. Zero weights are added
            // as well, which is why both clusters list all six points.
            const double w = (i % 3) / 2.0;
            cluster->AddControlPointIndex(i, b == 0 ? 1.0 - w : w);
        }
        FbxAffineMatrix link;
        // Bone0 binds at (0, 0.5, 0) and Bone1 at (1, 0.5, 0), so swapped clusters show up in the
        // x translation. Only the link matrix is set here; the cluster's other transform keeps its
        // initial value.
        link.SetTranslation(FbxVec4d(b, 0.5, 0));
        cluster->StoreLinkBindMatrix(link);
        skin->AddCluster(cluster);
    }
    mesh->RootProperty().ConnectSrcObject(skin);

    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Raise");
    FbxShape* shape = FbxShape::CreateIn(scene, "Raised");
    shape->InitControlPoints(6);
    // The target holds full positions for all six points, not offsets. Only point 4 moves, from z
    // = 0 to z = 0.75.
    for (int32_t i = 0; i < 6; ++i)
        shape->SetControlPointAt(FbxVec4d(kTripPoints[i][0], kTripPoints[i][1], kTripPoints[i][2] + (i == 4 ? 0.75 : 0.0)), i);
    channel->AddTargetShape(shape);
    blend->AddBlendShapeChannel(channel);
    mesh->RootProperty().ConnectSrcObject(blend);
    return out;
}

// Finds the mesh through the node name given in BuildTripScene. A null scene or a missing node
// gives null, so a caller has to check the result before using it.
FbxMesh* FindMesh(FbxScene* scene)
{
    FbxNode* body = scene != nullptr ? scene->GetRootNode()->FindChildByName("Body") : nullptr;
    return body != nullptr ? FbxDeformCast<FbxMesh>(body->GetNodeAttribute()) : nullptr;
}

// One export variant. The name becomes both the test's suffix and the file name, so it must be
// unique and hold only characters gtest accepts in test names; writer must match a registered
// description.
struct Row {
    const char* name;
    const char* writer;
    const char* version;
    bool assimp;
};

class GeomRoundTrip : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        // A fatal failure in SetUp keeps the test body from running, so the body can use manager
        // without checking it.
        ASSERT_NE(manager, nullptr);
    }
    // The test destroys only its exporter itself; the scenes, the importer and the settings are
    // left to the manager.
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    // As a member, the folder outlives TearDown, so the manager is destroyed before the folder is.
    // Each parameter gets a new fixture and with it its own folder.
    TessTest::TempFolder folder;
};

} // namespace GeomTrip

using namespace GeomTrip;

// Points, polygons, normals, UVs, colours, materials, clusters and shapes come back as they were written.
TEST_P(GeomRoundTrip, MeshSkinAndShapeComeBack)
{
    const Row& row = GetParam();
    TripScene original = BuildTripScene(manager);
    const std::string path = folder.Disk(std::string(row.name) + ".fbx");
    const int format = manager->GetFormatRegistry()->FindWriterByDescription(row.writer);
    ASSERT_GE(format, 0);
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    exporter->SetFileExportVersion(row.version);
    ASSERT_TRUE(exporter->OpenFile(path.c_str(), format)) << exporter->GetStatus().GetMessage();
    ASSERT_TRUE(exporter->Export(original.scene)) << exporter->GetStatus().GetMessage();
    // The exporter is gone before the importer opens the same path.
    exporter->Destroy();

    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* read = FbxScene::Create(manager, "Read");
    // The -1 names no format, so the importer has to recognise the file by itself, unlike the
    // exporter, which is told which writer to use.
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    ASSERT_TRUE(importer->ImportInto(read)) << importer->GetStatus().GetMessage();
    FbxMesh* mesh = FindMesh(read);
    ASSERT_NE(mesh, nullptr);
    const FbxMesh* source = original.mesh;

    // Points and polygons.
    ASSERT_EQ(mesh->GetControlPointsCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const FbxVec4d p = mesh->GetControlPointAt(i);
        EXPECT_NEAR(p.x, kTripPoints[i][0], 1e-9);
        EXPECT_NEAR(p.y, kTripPoints[i][1], 1e-9);
        EXPECT_NEAR(p.z, kTripPoints[i][2], 1e-9);
    }
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    for (int32_t p = 0; p < 3; ++p) {
        // This must be fatal: the inner loop indexes kTripPolygons with the size that was read,
        // and a larger polygon would run past the end of the expected list.
        ASSERT_EQ(mesh->PolygonSize(p), static_cast<int32_t>(kTripPolygons[static_cast<size_t>(p)].size()));
        for (int32_t k = 0; k < mesh->PolygonSize(p); ++k) {
            EXPECT_EQ(mesh->GetPolygonVertex(p, k), kTripPolygons[static_cast<size_t>(p)][static_cast<size_t>(k)]);
            FbxVec4d n0, n1;
            // The expected normal comes from the source mesh through the same getter, so the
            // comparison holds even if the file came back with another mapping or reference mode.
            // x is left out because it is 0 in every source normal.
            ASSERT_TRUE(source->GetPolygonVertexNormal(p, k, n0));
            ASSERT_TRUE(mesh->GetPolygonVertexNormal(p, k, n1));
            EXPECT_NEAR(n1.y, n0.y, 1e-9);
            EXPECT_NEAR(n1.z, n0.z, 1e-9);
            FbxVec2d uv0, uv1;
            // Both flags start as true, so the read mesh passes only if the getter clears its
            // flag.
            bool unmapped0 = true, unmapped1 = true;
            ASSERT_TRUE(source->GetPolygonVertexUV(p, k, "map", uv0, unmapped0));
            ASSERT_TRUE(mesh->GetPolygonVertexUV(p, k, "map", uv1, unmapped1));
            EXPECT_FALSE(unmapped1);
            EXPECT_NEAR(uv1.x, uv0.x, 1e-9);
            EXPECT_NEAR(uv1.y, uv0.y, 1e-9);
        }
    }

    // Colours and materials of layer 0.
    const FbxGeometryLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->VertexColorElement(), nullptr);
    // Six values, not 11, show that the colours are still stored per control point and were not
    // expanded to corners.
    EXPECT_EQ(layer->VertexColorElement()->GetDirectArray()->GetCount(), 6);
    EXPECT_NEAR(layer->VertexColorElement()->GetDirectArray()->GetColorAt(5).red, 1.0, 1e-9);
    ASSERT_NE(layer->GetMaterials(), nullptr);
    const FbxLayerChannelArray* materialIndices = layer->GetMaterials()->GetIndexArray();
    ASSERT_EQ(materialIndices->GetCount(), 3);
    EXPECT_EQ(materialIndices->GetIntAt(0), 0);
    EXPECT_EQ(materialIndices->GetIntAt(2), 1);
    EXPECT_EQ(mesh->GetNode(0)->GetMaterialCount(), 2);

    // The skin's clusters.
    ASSERT_EQ(mesh->GetDeformerCount(FbxDeformer::eSkin), 1);
    const auto* skin = FbxDeformCast<FbxSkin>(mesh->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 2);
    for (int32_t b = 0; b < 2; ++b) {
        const FbxCluster* cluster = skin->GetCluster(b);
        ASSERT_NE(cluster->GetLink(), nullptr);
        EXPECT_STREQ(cluster->GetLink()->GetName(), b == 0 ? "Bone0" : "Bone1");
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), 6);
        for (int32_t i = 0; i < 6; ++i) {
            // Same formula as in BuildTripScene. Point 5 gives w = 1, so Bone0 must still list it
            // with weight 0; a writer or reader that drops zero weights fails the count above.
            const double w = (i % 3) / 2.0;
            EXPECT_EQ(cluster->GetControlPointIndices()[i], i);
            EXPECT_NEAR(cluster->GetControlPointWeights()[i], b == 0 ? 1.0 - w : w, 1e-9);
        }
        FbxAffineMatrix link;
        cluster->GetTransformLinkMatrix(link);
        EXPECT_NEAR(link.GetTranslation().x, b, 1e-9);
        EXPECT_NEAR(link.GetTranslation().y, 0.5, 1e-9);
    }

    // The blend-shape target.
    ASSERT_EQ(mesh->GetShapeCount(), 1);
    const FbxShape* shape = mesh->GetShape(0, 0, 0);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointsCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(shape->GetControlPointAt(i).z, kTripPoints[i][2] + (i == 4 ? 0.75 : 0.0), 1e-9) << i;

    if (row.assimp) {
        const TessTest::AssimpExport peer = TessTest::Export(path, folder);
        // GTEST_SKIP leaves the test here, after all checks on our own reader have run, so a
        // missing assimp costs only the peer comparison.
        if (!peer.loaded) GTEST_SKIP() << "assimp is not available";
        EXPECT_EQ(peer.polygons, 3u);
        // Each quad splits into two triangles and the triangle stays whole: 2 + 2 + 1 = 5.
        EXPECT_EQ(peer.triangles, 5u);
        EXPECT_EQ(peer.materials, (std::set<std::string>{"Red", "Blue"}));
        // Positions are compared as a set, so neither their order nor repeats of a shared point
        // matter. The coordinates 0, 0.5, 1 and 2 are exact in float, so narrowing loses nothing.
        std::set<TessTest::Triple> ours;
        for (const auto& p : kTripPoints)
            ours.insert(TessTest::Triple{{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
        EXPECT_TRUE(TessTest::SamePositions(ours, peer.positions));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, GeomRoundTrip,
                         ::testing::Values(Row{"Binary7500", "FBX binary (*.fbx)", "FBX201600", true},
                                           Row{"Ascii7500", "FBX ascii (*.fbx)", "FBX201600", true},
                                           Row{"Binary7100", "FBX binary (*.fbx)", "FBX201100", false},
                                           Row{"Binary6100", "FBX 6.0 binary (*.fbx)", "FBX201000", false}),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// The FBX 6 deformer pass: the skin and each cluster get a "Deformer" record; cluster lists are runs of single
// values and every matrix is 16 single values.
TEST(GeomFbx6Deformers, SkinAndClusterRecords)
{
    // This test does not use the fixture, so it sets up and destroys its own manager.
    FbxInstallClassAllocators();
    FbxManager* manager = FbxManager::Create();
    TripScene original = BuildTripScene(manager);
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("deformers6.fbx");
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    exporter->SetFileExportVersion("FBX201000");
    ASSERT_TRUE(exporter->OpenFile(path.c_str(),
                                   manager->GetFormatRegistry()->FindWriterByDescription("FBX 6.0 binary (*.fbx)")));
    ASSERT_TRUE(exporter->Export(original.scene)) << exporter->GetStatus().GetMessage();
    exporter->Destroy();

    FbxErrorState status;
    // Reads the raw records instead of importing, so the layout of the file is tested and not just
    // what our importer makes of it.
    FbxFieldFile file(0, &status);
    FbxFileHeaderRecord header;
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, &header)) << status.GetMessage();
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Objects"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    // One skin plus two clusters; the blend shape in the same scene must not add a Deformer
    // record.
    ASSERT_EQ(file.FieldInstanceCount("Deformer"), 3);
    int clusters = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.FieldReadBeginAt("Deformer", i));
        // The values are read in order, so the first text has to be consumed to reach the second,
        // which tells the skin from a cluster.
        file.FieldReadText();
        const std::string type = file.FieldReadText();
        ASSERT_TRUE(file.FieldReadBlockBegin());
        EXPECT_EQ(file.FieldReadIntField("Version", 0), 100);
        if (type == "Skin") {
            EXPECT_EQ(file.FieldReadDoubleField("Link_DeformAcuracy", 0.0), 50.0);
            // The field must be absent. As nothing was opened, this branch has no matching
            // FieldReadEnd.
            EXPECT_FALSE(file.FieldReadBegin("SkinningType"));
        } else {
            ++clusters;
            // Six entries per list, one for each control point, and 4 x 4 = 16 for each matrix,
            // including Transform, which BuildTripScene never sets.
            for (const auto& [name, count] : {std::pair<const char*, int>{"Indexes", 6}, {"Weights", 6},
                                              {"Transform", 16}, {"TransformLink", 16}}) {
                ASSERT_TRUE(file.FieldReadBegin(name)) << name;
                EXPECT_EQ(file.FieldValueCount(), count) << name;
                // Backs up the count: the field must hold separate values, not one packed array of
                // doubles.
                EXPECT_NE(file.FieldReadPeekType(), 'd') << name;
                file.FieldReadEnd();
            }
        }
        // Block and field are closed in the reverse order of opening, which returns the reader to
        // the Objects block before the next Deformer is looked up.
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
    // Every record that is not a Skin was counted as a cluster, so 2 out of 3 also proves that
    // there is exactly one Skin.
    EXPECT_EQ(clusters, 2);
    manager->Destroy();
}
