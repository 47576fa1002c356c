// Mesh and material records of scenes built in memory through the library:
// indices from a file that name nothing, packed colours, material channels,
// unique material names, and hierarchies deeper than any call stack.
#include "BridgeFixtures.h"

#include "fbx/FBXStream.h"
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "support/LogCapture.h"
#include "support/SmallStack.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using namespace FBXBridgeTest;
namespace F = Tessarine::fbx;

class FBXBridgeRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        F::FbxInstallClassAllocators();
        manager = F::FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = F::FbxScene::Create(manager, "My Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    F::FbxNode* AddNode(F::FbxNode* parent, const char* name, F::FbxNodeAttribute* attribute)
    {
        F::FbxNode* node = F::FbxNode::CreateIn(scene, name);
        if (attribute) node->SetNodeAttribute(attribute);
        parent->AddChild(node);
        return node;
    }

    F::FbxSurfaceLambert* Lambert(const char* name, double grey, double factor)
    {
        F::FbxSurfaceLambert* material = F::FbxSurfaceLambert::CreateIn(scene, name);
        const double colour[3] = {grey, grey, grey};
        material->FindProperty("DiffuseColor").SetDouble3(colour);
        material->FindProperty("DiffuseFactor").SetDouble(factor);
        return material;
    }

    F::FbxFileTexture* FileTexture(const char* name, const char* file)
    {
        F::FbxFileTexture* texture = F::FbxFileTexture::CreateIn(scene, name);
        texture->SetFileName(file);
        texture->AssignRelativeFileName(file);
        return texture;
    }

    // A mesh "Quad" of one quad, (0, 0) to (width, 1) in the XY plane,
    // with a layer for its elements.
    F::FbxMesh* Quad(double width)
    {
        F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Quad");
        mesh->InitControlPoints(4);
        const double corners[4][2] = {{0, 0}, {width, 0}, {width, 1}, {0, 1}};
        for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(F::FbxVec4d(corners[i][0], corners[i][1], 0, 0), i);
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t v = 0; v < 4; ++v) mesh->AddPolygon(v);
        mesh->EndPolygon();
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        return mesh;
    }

    // The scene written as a binary FBX file named `name`, its bytes (empty
    // when it could not be written).
    std::string ExportedBytes(const char* name)
    {
        TessTest::TempFolder folder;
        const std::string path = folder.Disk(name);
        F::FbxExporter* exporter = F::FbxExporter::Create(manager, "");
        const int32_t writer = manager->GetFormatRegistry()->FindWriterByDescription("FBX binary (*.fbx)");
        const bool written = exporter->OpenFile(path.c_str(), writer) && exporter->Export(scene);
        exporter->Destroy();
        return written ? ReadBytes(path) : std::string();
    }

    // The record the bridge gave the node; null without one.
    static const Bridge::MeshRecord* RecordOf(const Bridge::FBXFile& file, const F::FbxNode* node)
    {
        const Bridge::FBXBaseNode* bridge = file.FindNode(node);
        return bridge ? bridge->GetMeshRecord() : nullptr;
    }

    F::FbxManager* manager = nullptr;
    F::FbxScene* scene = nullptr;
};

// A mesh whose file names control points, colours, materials and cluster
// points that do not exist: polygons with such corners are dropped (and
// counted in the log), other such entries skipped; what is valid is kept.
TEST_F(FBXBridgeRecords, IndicesThatNameNothingAreDroppedAndCounted)
{
    F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Part");
    mesh->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(F::FbxVec4d(i, 2 * i, 3 * i, 0), i);
    const std::vector<std::vector<int32_t>> polygons = {{0, 1, 2}, {0, 2, 99}, {0, -1, 2}, {1, 2, 3}};
    for (const auto& polygon : polygons) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t v : polygon) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    F::FbxGeometryLayer* layer = mesh->GetLayer(0);

    // Colours by corner through an index array: red with alpha 128/255 at 0,
    // green at 1; the last polygon's corners index 1, 5 and -3.
    auto* colours = layer->CreateElementOfType(F::kFbxLayerVertexColor);
    colours->SetMappingMode(F::FbxLayerChannel::eByPolygonVertex);
    colours->SetReferenceMode(F::FbxLayerChannel::eIndexToDirect);
    const F::FbxRgbaValue red(1.0, 0.0, 0.0, 128.0 / 255.0), green(0.0, 2.0, -1.0, 1.0);
    colours->GetDirectArray()->Add(&red, F::kFbxDouble4Type);
    colours->GetDirectArray()->Add(&green, F::kFbxDouble4Type);
    for (int32_t index : {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, -3}) colours->GetIndexArray()->Add(&index, F::kFbxInt32Type);

    // Two materials; the last polygon names a third.
    F::FbxNode* node = AddNode(scene->GetRootNode(), "Part", mesh);
    node->AttachMaterial(Lambert("Steel", 0.5, 1.0));
    node->AttachMaterial(Lambert("Brass", 0.8, 1.0));
    auto* materials = layer->CreateElementOfType(F::kFbxLayerMaterial);
    materials->SetMappingMode(F::FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(F::FbxLayerChannel::eIndexToDirect);
    for (int32_t index : {1, 0, 0, 7}) materials->GetIndexArray()->Add(&index, F::kFbxInt32Type);

    // Clusters: one with a point past the mesh, one without influences, one
    // whose only point is past the mesh.
    F::FbxNode* bone = AddNode(scene->GetRootNode(), "Bone", F::FbxSkeleton::CreateIn(scene, "Bone"));
    F::FbxSkin* skin = F::FbxSkin::CreateIn(scene, "skin");
    mesh->AttachDeformer(skin);
    F::FbxCluster* kept = F::FbxCluster::CreateIn(scene, "kept");
    kept->SetLink(bone);
    kept->AddControlPointIndex(0, 1.0);
    kept->AddControlPointIndex(50, 0.5);
    kept->AddControlPointIndex(3, 0.25);
    skin->AddCluster(kept);
    F::FbxCluster* empty = F::FbxCluster::CreateIn(scene, "empty");
    empty->SetLink(bone);
    skin->AddCluster(empty);
    F::FbxCluster* outside = F::FbxCluster::CreateIn(scene, "outside");
    outside->SetLink(bone);
    outside->AddControlPointIndex(4, 1.0);
    skin->AddCluster(outside);

    TessTest::LogCapture log;
    Bridge::FBXFile file;
    file.BuildTree(&file.GetRoot(), scene->GetRootNode());
    file.ProcessNode(scene->GetRootNode());

    ASSERT_EQ(file.GetMeshes().size(), 1u);
    const Bridge::MeshRecord& record = *file.GetMeshes()[0];
    EXPECT_EQ(file.FindNode(node)->GetMeshRecord(), &record);
    EXPECT_EQ(record.pointCount, 4);
    EXPECT_EQ(record.polygonCount, 2);
    EXPECT_EQ(record.droppedPolygons, 2);
    EXPECT_EQ(record.polygonSizes, (Tessarine::ImportedScene::MeshArray<int32_t>{3, 3}));
    EXPECT_EQ(record.cornerIndices, (Tessarine::ImportedScene::MeshArray<int32_t>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(record.cornerCount, 6);
    EXPECT_EQ(record.normals.size(), 18u);
    EXPECT_FLOAT_EQ(record.points[3 * 3 + 2], 9.0f);
    EXPECT_TRUE(log.Contains("2 polygons dropped"));

    // Colours follow the file's corner numbers; clamped and packed AARRGGBB.
    ASSERT_EQ(record.colourSets.size(), 1u);
    EXPECT_EQ(record.colourSets[0],
              (std::vector<uint32_t>{0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0xFF00FF00u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_TRUE(log.Contains("2 vertex colours skipped"));

    // Materials by polygon; the index naming no material gives the first.
    ASSERT_EQ(file.GetMaterials().size(), 2u);
    ASSERT_EQ(record.polygonMaterials.size(), 2u);
    EXPECT_EQ(record.polygonMaterials[0]->name, "Brass");
    EXPECT_EQ(record.polygonMaterials[1]->name, "Steel");
    EXPECT_TRUE(log.Contains("1 polygon material indices name no material"));

    // Only points of the mesh, only clusters with influences.
    ASSERT_EQ(record.clusters.size(), 1u);
    EXPECT_EQ(record.clusters[0].indices, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(record.clusters[0].weights, (std::vector<float>{1.0f, 0.25f}));
    EXPECT_EQ(record.clusters[0].influenceCount, 2);
    EXPECT_EQ(record.clusters[0].link, file.FindNode(bone));
    EXPECT_TRUE(log.Contains("2 skin influences skipped"));
}

// The normals of a quad (0,0)-(1,0)-(1,1)-(0,1), counter-clockwise, by the
// element's mapping: by edge (each corner the edge from it to the next,
// numbered as the mesh's edge list holds them), through an index array, one
// for the whole mesh; an element that leaves corners without a value is
// left out whole with one record, and the corners take the quad's own
// normal (0, 0, 1).
TEST_F(FBXBridgeRecords, NormalElementsMapByEdgeOrWholeMeshOrAreLeftOut)
{
    using M = F::FbxLayerChannel;
    const std::vector<F::FbxVec4d> four = {F::FbxVec4d(1, 0, 0, 0), F::FbxVec4d(0, 1, 0, 0),
                                           F::FbxVec4d(0, 0, -1, 0), F::FbxVec4d(-1, 0, 0, 0)};
    struct Case {
        const char* what;
        M::MappingInformationType mapping;
        M::ReferenceInformationType reference;
        std::vector<F::FbxVec4d> values;
        std::vector<int32_t> indices;
        std::vector<int32_t> expected; // the value of each corner; -1: the quad's own normal
        bool leftOut;
    };
    const Case cases[] = {
        {"by edge", M::eByEdge, M::eDirect, four, {}, {0, 1, 2, 3}, false},
        {"by edge, indexed", M::eByEdge, M::eIndexToDirect, four, {3, 2, 1, 0}, {3, 2, 1, 0}, false},
        {"whole mesh", M::eAllSame, M::eDirect, {four[2]}, {}, {0, 0, 0, 0}, false},
        {"by edge, Index without indices", M::eByEdge, M::eIndex, four, {}, {-1, -1, -1, -1}, true},
        {"by edge, too few values", M::eByEdge, M::eDirect, {four[0], four[1]}, {}, {-1, -1, -1, -1}, true},
        {"by corner, too few values", M::eByPolygonVertex, M::eDirect, {four[0], four[1], four[2]}, {},
         {-1, -1, -1, -1}, true},
        {"by corner, an index of -1", M::eByPolygonVertex, M::eIndexToDirect, four, {0, 1, -1, 3}, {-1, -1, -1, -1},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F::FbxMesh* mesh = Quad(1);
        auto* normals = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerNormal);
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        for (const F::FbxVec4d& value : c.values) normals->GetDirectArray()->Add(&value, F::kFbxDouble4Type);
        for (int32_t index : c.indices) normals->GetIndexArray()->Add(&index, F::kFbxInt32Type);
        F::FbxNode* node = AddNode(scene->GetRootNode(), "Quad", mesh);

        TessTest::LogCapture log;
        Bridge::FBXFile file;
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        file.ProcessNode(scene->GetRootNode());
        scene->GetRootNode()->RemoveChild(node);

        ASSERT_EQ(file.GetMeshes().size(), 1u);
        const Bridge::MeshRecord& record = *file.GetMeshes()[0];
        ASSERT_EQ(record.normals.size(), 12u);
        for (size_t k = 0; k < 4; ++k) {
            const F::FbxVec4d expected = c.expected[k] < 0 ? F::FbxVec4d(0, 0, 1, 0) : c.values[size_t(c.expected[k])];
            EXPECT_FLOAT_EQ(record.normals[3 * k], float(expected.x)) << "corner " << k;
            EXPECT_FLOAT_EQ(record.normals[3 * k + 1], float(expected.y)) << "corner " << k;
            EXPECT_FLOAT_EQ(record.normals[3 * k + 2], float(expected.z)) << "corner " << k;
        }
        size_t records = 0;
        for (const auto& r : log.Records())
            records += r.message.find("Mesh \"Quad\": its normals give") != std::string::npos;
        EXPECT_EQ(records, c.leftOut ? 1u : 0u);
    }
}

// Normals by corner, stored one for each corner in order, are read in a row
// and made unit length two at a time: each corner's floats are those of the
// length's own division (zero for a length that is zero, infinite or not a
// number), whether the walk is one part or several, the corner count odd or
// even.
TEST_F(FBXBridgeRecords, NormalsInCornerOrderAreUnitLengthBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<F::FbxVec4d> values = {
        F::FbxVec4d(0, 0, 1, 0),        F::FbxVec4d(3.7, -1.25, 0.5, 0), F::FbxVec4d(1e-30, 2e-30, -3e-30, 0),
        F::FbxVec4d(1e200, 1e200, 0, 0), F::FbxVec4d(0, 0, 0, 0),          F::FbxVec4d(nan, 0, 1, 0),
        F::FbxVec4d(inf, 0, 0, 0),       F::FbxVec4d(1e-310, 0, 0, 0),     F::FbxVec4d(-0.0, -0.0, -2, 0),
        F::FbxVec4d(0.1, 0.2, 0.3, 7),   F::FbxVec4d(-5e-163, 7e-162, 1, 0)};
    // Polygons of 3, 4 and 4 corners (11: an odd count).
    const std::vector<std::vector<int32_t>> polygons = {{0, 1, 2}, {0, 2, 3, 4}, {4, 3, 5, 6}};
    for (const size_t part : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(part ? "in parts" : "whole");
        F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Normals");
        mesh->InitControlPoints(7);
        for (int32_t i = 0; i < 7; ++i) mesh->SetControlPointAt(F::FbxVec4d(i, i * i % 5, i % 3, 0), i);
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (const int32_t v : polygon) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        auto* normals = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerNormal);
        normals->SetMappingMode(F::FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(F::FbxLayerChannel::eDirect);
        for (const F::FbxVec4d& value : values) normals->GetDirectArray()->Add(&value, F::kFbxDouble4Type);
        F::FbxNode* node = AddNode(scene->GetRootNode(), "Normals", mesh);

        Bridge::FBXFile file;
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        Bridge::MeshRecord::SetNormalPartOverride(part);
        file.ProcessNode(scene->GetRootNode());
        Bridge::MeshRecord::SetNormalPartOverride(0);
        scene->GetRootNode()->RemoveChild(node);

        ASSERT_EQ(file.GetMeshes().size(), 1u);
        const Bridge::MeshRecord& record = *file.GetMeshes()[0];
        ASSERT_EQ(record.normals.size(), 3 * values.size());
        for (size_t k = 0; k < values.size(); ++k) {
            const double v[3] = {values[k].x, values[k].y, values[k].z};
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const double scale = length > 0.0 && std::isfinite(length) ? 1.0 / length : 0.0;
            const float expected[3] = {float(v[0] * scale), float(v[1] * scale), float(v[2] * scale)};
            EXPECT_EQ(std::memcmp(&record.normals[3 * k], expected, sizeof expected), 0)
                    << "corner " << k << ": " << record.normals[3 * k] << " " << record.normals[3 * k + 1] << " "
                    << record.normals[3 * k + 2];
        }
    }
}

// The UVs of the same quad by the UV element's mapping: by edge and for the
// whole mesh as the normals are; corners the mapping or index array gives
// no value take (0, 0) with one record naming the set, while an index
// array's own -1 (a corner left unmapped) takes it without one.
TEST_F(FBXBridgeRecords, UvElementsMapByEdgeOrWholeMeshOrNameTheCornersWithoutAValue)
{
    using M = F::FbxLayerChannel;
    const std::vector<F::FbxVec2d> four = {F::FbxVec2d(0.125, 0.25), F::FbxVec2d(0.375, 0.5),
                                           F::FbxVec2d(0.625, 0.75), F::FbxVec2d(0.875, 1.0)};
    struct Case {
        const char* what;
        M::MappingInformationType mapping;
        M::ReferenceInformationType reference;
        std::vector<F::FbxVec2d> values;
        std::vector<int32_t> indices;
        std::vector<int32_t> expected; // the value of each corner; -1: (0, 0)
        bool named;
    };
    const Case cases[] = {
        {"by edge", M::eByEdge, M::eDirect, four, {}, {0, 1, 2, 3}, false},
        {"by edge, indexed", M::eByEdge, M::eIndexToDirect, four, {3, 2, 1, 0}, {3, 2, 1, 0}, false},
        {"whole mesh", M::eAllSame, M::eDirect, {four[2]}, {}, {0, 0, 0, 0}, false},
        {"by corner", M::eByPolygonVertex, M::eDirect, four, {}, {0, 1, 2, 3}, false},
        {"by corner, an index of -1", M::eByPolygonVertex, M::eIndexToDirect, four, {0, 1, -1, 3}, {0, 1, -1, 3},
         false},
        {"by edge, Index without indices", M::eByEdge, M::eIndex, four, {}, {-1, -1, -1, -1}, true},
        {"no mapping", M::eNoMappingInformation, M::eDirect, four, {}, {-1, -1, -1, -1}, true},
        {"by corner, too few values", M::eByPolygonVertex, M::eDirect, {four[0], four[1], four[2]}, {},
         {0, 1, 2, -1}, true},
        {"by corner, indexed", M::eByPolygonVertex, M::eIndexToDirect, four, {3, 0, 2, 2}, {3, 0, 2, 2}, false},
        {"by corner, too few indices", M::eByPolygonVertex, M::eIndexToDirect, four, {2, 0}, {2, 0, -1, -1}, true},
        {"by corner, an index past the values", M::eByPolygonVertex, M::eIndexToDirect, four, {0, 1, 7, 3},
         {0, 1, -1, 3}, true},
        {"by corner, an index below -1", M::eByPolygonVertex, M::eIndexToDirect, four, {0, -5, 2, 3}, {0, -1, 2, 3},
         false},
    };
    // Each by-corner set is also read triangulated as the bridge triangulates
    // (its index array left by the file's corners, read through the
    // triangles' corner table), with and without a triangle after the quad
    // that the records leave out for a point that is not a finite number (so
    // that the corners are not read in a row).
    enum Road { kAsStored, kTriangulated, kTriangulatedOneLeftOut };
    for (const Case& c : cases) {
        for (const Road road : {kAsStored, kTriangulated, kTriangulatedOneLeftOut}) {
            // An array by corner short of the corners is carried to the
            // triangles, which give its missing entries the zero entry: not
            // this road's.
            if (road != kAsStored
                && (c.mapping != M::eByPolygonVertex
                    || (c.reference == M::eDirect ? c.values.size() : c.indices.size()) < 4))
                continue;
            SCOPED_TRACE(std::string(c.what) + (road == kAsStored ? "" : road == kTriangulated ? ", triangulated"
                                                                                              : ", one left out"));
            F::FbxMesh* mesh = Quad(1);
            const bool leftOut = road == kTriangulatedOneLeftOut;
            if (leftOut) {
                mesh->InitControlPoints(5);
                const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int32_t i = 0; i < 4; ++i)
                    mesh->SetControlPointAt(F::FbxVec4d(corners[i][0], corners[i][1], 0, 0), i);
                mesh->SetControlPointAt(F::FbxVec4d(std::numeric_limits<double>::quiet_NaN(), 2, 0, 0), 4);
                mesh->BeginPolygon(-1, -1, -1, false);
                for (int32_t v : {0, 1, 4}) mesh->AddPolygon(v);
                mesh->EndPolygon();
            }
            const int32_t fileCorners = mesh->GetPolygonVertexCount();
            auto* uvs = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerTextureDiffuse, true);
            ASSERT_NE(uvs, nullptr);
            uvs->SetName("map");
            uvs->SetMappingMode(c.mapping);
            uvs->SetReferenceMode(c.reference);
            for (const F::FbxVec2d& value : c.values) uvs->GetDirectArray()->Add(&value, F::kFbxDouble2Type);
            for (int32_t index : c.indices) uvs->GetIndexArray()->Add(&index, F::kFbxInt32Type);
            for (int32_t extra = 4; extra < fileCorners; ++extra) {
                const int32_t zero = 0;
                if (c.reference == M::eDirect)
                    uvs->GetDirectArray()->Add(&four[0], F::kFbxDouble2Type);
                else
                    uvs->GetIndexArray()->Add(&zero, F::kFbxInt32Type);
            }
            F::FbxNode* node = AddNode(scene->GetRootNode(), "Quad", mesh);
            if (road != kAsStored) {
                auto* normals = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerNormal);
                normals->SetMappingMode(M::eByPolygonVertex);
                normals->SetReferenceMode(M::eDirect);
                const F::FbxVec4d up(0, 0, 1, 0);
                for (int32_t v = 0; v < fileCorners; ++v) normals->GetDirectArray()->Add(&up, F::kFbxDouble4Type);
                F::FbxMeshConversion conversion(manager);
                conversion.SetNormalsApart(true);
                ASSERT_TRUE(conversion.TriangulateScene(scene, true, false));
                const F::FbxMesh* triangles = node->GetMesh();
                ASSERT_NE(triangles, nullptr);
                ASSERT_NE(triangles->GetNormalsApart(), nullptr);
                const F::FbxLayerChannel* element = triangles->GetLayer(0)->ElementOfType(F::kFbxLayerTextureDiffuse, true);
                EXPECT_EQ(triangles->GetNormalsApart()->UVIndicesOf(element) != nullptr, c.reference != M::eDirect);
            }

            TessTest::LogCapture log;
            Bridge::FBXFile file;
            file.BuildTree(&file.GetRoot(), scene->GetRootNode());
            file.ProcessNode(scene->GetRootNode());
            scene->GetRootNode()->RemoveChild(node);

            ASSERT_EQ(file.GetMeshes().size(), 1u);
            const Bridge::MeshRecord& record = *file.GetMeshes()[0];
            ASSERT_EQ(record.cornerCount, road == kAsStored ? 4 : 6);
            ASSERT_EQ(record.uvSets.size(), 1u);
            ASSERT_EQ(record.uvSets[0].uvs.size(), size_t(2 * record.cornerCount));
            // Quad corner k is control point k.
            for (size_t r = 0; r < size_t(record.cornerCount); ++r) {
                const int32_t k = record.cornerIndices[r];
                ASSERT_TRUE(k >= 0 && k < 4) << "corner " << r;
                const bool none = c.expected[size_t(k)] < 0;
                const F::FbxVec2d expected = none ? F::FbxVec2d(0, 1) : c.values[size_t(c.expected[size_t(k)])];
                EXPECT_FLOAT_EQ(record.uvSets[0].uvs[2 * r], float(expected.x)) << "corner " << r;
                EXPECT_FLOAT_EQ(record.uvSets[0].uvs[2 * r + 1], none ? 0.0f : float(1.0 - expected.y))
                        << "corner " << r;
            }
            size_t records = 0;
            for (const auto& r : log.Records())
                records += r.message.find("Mesh \"Quad\": its UV set \"map\" gives") != std::string::npos;
            EXPECT_EQ(records, c.named ? 1u : 0u);
        }
    }
}

// A quad whose normals are by edge, its file's edge list in an order of its
// own, read as stored and triangulated: the edges the values follow go
// through the triangulation (a mesh without values by edge loses its edges
// before it, as nothing reads them), so every side of the quad carries its
// edge's normal either way.
TEST_F(FBXBridgeRecords, NormalsByEdgeFollowTheFilesEdgesThroughTheTriangulation)
{
    using M = F::FbxLayerChannel;
    F::FbxMesh* mesh = Quad(2);
    // Edge e starts at the quad's side sideOfEdge[e].
    const int32_t sideOfEdge[4] = {2, 0, 3, 1};
    mesh->SetEdgeCount(0);
    for (int32_t e = 0; e < 4; ++e) ASSERT_EQ(mesh->AddEdgeForPolygon(0, sideOfEdge[e]), e);
    auto* normals = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerNormal);
    normals->SetMappingMode(M::eByEdge);
    normals->SetReferenceMode(M::eDirect);
    const F::FbxVec4d values[4] = {F::FbxVec4d(1, 0, 0, 0), F::FbxVec4d(0, 1, 0, 0), F::FbxVec4d(0, 0, -1, 0),
                                   F::FbxVec4d(-1, 0, 0, 0)};
    for (const F::FbxVec4d& value : values) normals->GetDirectArray()->Add(&value, F::kFbxDouble4Type);
    AddNode(scene->GetRootNode(), "Quad", mesh);

    const std::string bytes = ExportedBytes("by_edge.fbx");
    ASSERT_FALSE(bytes.empty());

    for (const bool triangulate : {false, true}) {
        SCOPED_TRACE(triangulate ? "triangulated" : "as stored");
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("by_edge.fbx", bytes.data(), int64_t(bytes.size()), triangulate));
        ASSERT_EQ(file.GetMeshes().size(), 1u);
        const Bridge::MeshRecord& record = *file.GetMeshes()[0];
        ASSERT_EQ(record.polygonCount, triangulate ? 2 : 1);
        ASSERT_EQ(record.normals.size(), size_t(3 * record.cornerCount));
        for (const auto& r : log.Records())
            EXPECT_EQ(r.message.find("its normals give"), std::string::npos) << r.message;
        // Every polygon corner from point p to the polygon's next point p + 1
        // (around the quad) carries the normal of the edge on that side.
        int32_t sides = 0;
        int32_t first = 0;
        for (int32_t p = 0; p < record.polygonCount; ++p) {
            const int32_t size = record.polygonSizes[size_t(p)];
            for (int32_t k = 0; k < size; ++k) {
                const int32_t corner = first + k;
                const int32_t from = record.cornerIndices[size_t(corner)];
                const int32_t to = record.cornerIndices[size_t(first + (k + 1) % size)];
                if (to != (from + 1) % 4) continue;
                int32_t edge = 0;
                while (sideOfEdge[edge] != from) ++edge;
                ++sides;
                EXPECT_FLOAT_EQ(record.normals[size_t(3 * corner)], float(values[edge].x)) << "side " << from;
                EXPECT_FLOAT_EQ(record.normals[size_t(3 * corner + 1)], float(values[edge].y)) << "side " << from;
                EXPECT_FLOAT_EQ(record.normals[size_t(3 * corner + 2)], float(values[edge].z)) << "side " << from;
            }
            first += size;
        }
        EXPECT_EQ(sides, 4);
    }
}

// Channel colours and their textures: a factor of 1 leaves the colour, 0.5
// halves it; a normal map's file texture replaces the bump's; a layered
// texture gives its first texture's name.
TEST_F(FBXBridgeRecords, MaterialChannelsReadColoursAndTextures)
{
    F::FbxSurfaceLambert* plain = Lambert("Plain", 0.5, 1.0);
    F::FbxSurfaceLambert* half = Lambert("Half", 0.5, 0.5);
    plain->FindProperty("Bump").ConnectSrcObject(FileTexture("bumpTex", "maps/bump.png"));
    const double blue[3] = {0.0, 0.0, 1.0};
    plain->FindProperty("NormalMap").SetDouble3(blue);
    plain->FindProperty("NormalMap").ConnectSrcObject(FileTexture("normalTex", "maps/normal.png"));
    F::FbxLayeredTexture* layered = F::FbxLayeredTexture::CreateIn(scene, "stack");
    layered->RootProperty().ConnectSrcObject(FileTexture("firstLayer", "maps/first.png"));
    half->FindProperty("DiffuseColor").ConnectSrcObject(layered);

    Bridge::MaterialRecord a, b;
    ASSERT_TRUE(a.Read(plain));
    ASSERT_TRUE(b.Read(half));
    EXPECT_EQ(a.name, "Plain");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.channels[Bridge::kChannelDiffuse].colour[i], 0.5f);
        EXPECT_FLOAT_EQ(b.channels[Bridge::kChannelDiffuse].colour[i], 0.25f);
    }
    EXPECT_FLOAT_EQ(a.channels[Bridge::kChannelDiffuse].colour[3], 1.0f);
    EXPECT_EQ(a.channels[Bridge::kChannelBump].texture, "maps/normal.png");
    EXPECT_FLOAT_EQ(a.channels[Bridge::kChannelBump].colour[2], 1.0f) << "the normal map's colour";
    EXPECT_TRUE(a.channels[Bridge::kChannelDiffuse].texture.empty());
    EXPECT_EQ(b.channels[Bridge::kChannelDiffuse].texture, "firstLayer");
    EXPECT_TRUE(b.channels[Bridge::kChannelBump].texture.empty());
}

// A take large enough to bake on several threads (8 chains of 5 nodes over
// 1,000 frames of 30 per second, written by the library and loaded back):
// every node's every frame is its local matrix below its parent as the
// evaluator gives it for the written scene, and the last sampled matrices
// are the last frame's. Loaded again on one processor (one thread, the
// curves' arrays inflated as they are read), every matrix has the same bits.
TEST_F(FBXBridgeRecords, ALargeTakeBakesEveryFrameOfEveryNode)
{
    constexpr int kChains = 8, kLinks = 5, kFrames = 1000;
    constexpr int64_t kFrame = F::FbxTickTime::kTicksPerSecond / 30;
    scene->GetGlobalSettings()->WriteTimeMode(F::FbxTickTime::eFrames30);
    F::FbxAnimStack* stack = F::FbxAnimStack::CreateIn(scene, "Take");
    F::FbxAnimLayer* layer = F::FbxAnimLayer::CreateIn(scene, "Base");
    stack->AddMember(layer);
    stack->SetLocalTimeSpan(F::FbxTickTimeSpan(F::FbxTickTime(0), F::FbxTickTime(kFrames * kFrame)));
    scene->SelectAnimStack(stack);
    const auto animate = [&](F::FbxObjectProperty property, int channel, float a, float b) {
        auto* curve = static_cast<F::FbxAnimCurve*>(
            property.GetChannelCurve(layer, channel == 0 ? "X" : channel == 1 ? "Y" : "Z", true));
        ASSERT_NE(curve, nullptr);
        // A key every fifth frame: each curve's key arrays are a few kilobytes.
        curve->KeyModifyBegin();
        for (int f = 0; f <= kFrames; f += 5) {
            const float along = float(f) / float(kFrames);
            curve->KeySetValue(curve->KeyAdd(F::FbxTickTime(f * kFrame)), a + (b - a) * along * (1.5f - along));
        }
        curve->KeyModifyEnd();
    };
    std::vector<F::FbxNode*> made;
    for (int c = 0; c < kChains; ++c) {
        F::FbxNode* parent = scene->GetRootNode();
        for (int l = 0; l < kLinks; ++l) {
            const std::string name = "Bone" + std::to_string(c) + "_" + std::to_string(l);
            F::FbxNode* node = AddNode(parent, name.c_str(), F::FbxNull::CreateIn(scene, name.c_str()));
            const double at[3] = {double(c), 1.0, 0.0};
            node->FindProperty("Lcl Translation").SetDouble3(at);
            animate(node->LclRotation, l % 3, 0.0f, 10.0f + float(c + l));
            animate(node->LclRotation, (l + 1) % 3, 5.0f, -20.0f);
            if (l == 0) animate(node->LclTranslation, 2, 0.0f, 2.0f);
            made.push_back(node);
            parent = node;
        }
    }
    const std::string bytes = ExportedBytes("rig.fbx");
    ASSERT_FALSE(bytes.empty());
    Bridge::FBXFile file;
    ASSERT_TRUE(file.LoadFromMemory("rig.fbx", bytes.data(), int64_t(bytes.size()), false));
    ASSERT_EQ(file.GetNodes().size(), made.size());
    for (F::FbxNode* node : made) {
        SCOPED_TRACE(node->GetName());
        const Bridge::FBXBaseNode* bridged = NodeNamed(file, node->GetName());
        ASSERT_TRUE(bridged);
        const Bridge::TakeTrack* track = bridged->FindTakeTrack(0);
        ASSERT_TRUE(track);
        // The span's stop is its last key's frame, and is baked too.
        ASSERT_EQ(track->frames.size(), size_t(kFrames) + 1);
        for (int f = 0; f <= kFrames; ++f) {
            const F::FbxTickTime time(f * kFrame);
            const F::FbxAffineMatrix global = node->EvaluateGlobalTransform(time);
            const F::FbxAffineMatrix parent = node->GetParent()->EvaluateGlobalTransform(time);
            const F::FbxAffineMatrix local = parent.Inverse().Multiply(global);
            for (int e = 0; e < 16; ++e)
                ASSERT_NEAR(track->frames[size_t(f)].Element(e), local.GetDataConst()[e], 1e-4)
                    << "frame " << f << " element " << e;
        }
        for (int e = 0; e < 16; ++e) EXPECT_EQ(bridged->m_localTransform.Element(e), track->frames.back().Element(e));
    }

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor only: the threaded bake is not reached";
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    Bridge::FBXFile alone;
    const bool loaded = alone.LoadFromMemory("rig.fbx", bytes.data(), int64_t(bytes.size()), false);
    ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(alone.GetNodes().size(), file.GetNodes().size());
    for (size_t n = 0; n < file.GetNodes().size(); ++n) {
        const Bridge::TakeTrack* threaded = file.GetNodes()[n]->FindTakeTrack(0);
        const Bridge::TakeTrack* single = alone.GetNodes()[n]->FindTakeTrack(0);
        ASSERT_TRUE(threaded && single);
        ASSERT_EQ(single->frames.size(), threaded->frames.size());
        EXPECT_EQ(std::memcmp(single->frames.data(), threaded->frames.data(),
                              threaded->frames.size() * sizeof(threaded->frames[0])),
                  0)
            << file.GetNodes()[n]->GetName();
    }
}

// A take's span names its last frame: a stop on a frame is baked (the last
// key's pose when the last key stands there), a stop between frames bakes
// the frames below it, and the take's end is the first frame time not below
// the stop either way. "Slider" is keyed X = 0 at frame 0 and 30 at frame 10.
TEST_F(FBXBridgeRecords, ATakesStopIsBakedWhenItLandsOnAFrame)
{
    constexpr int64_t kFrame = F::FbxTickTime::kTicksPerSecond / 30;
    scene->GetGlobalSettings()->WriteTimeMode(F::FbxTickTime::eFrames30);
    F::FbxAnimStack* stack = F::FbxAnimStack::CreateIn(scene, "Take");
    F::FbxAnimLayer* layer = F::FbxAnimLayer::CreateIn(scene, "Base");
    stack->AddMember(layer);
    scene->SelectAnimStack(stack);
    F::FbxNode* slider = AddNode(scene->GetRootNode(), "Slider", F::FbxNull::CreateIn(scene, "Slider"));
    auto* curve = static_cast<F::FbxAnimCurve*>(slider->LclTranslation.GetChannelCurve(layer, "X", true));
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    curve->KeySetValue(curve->KeyAdd(F::FbxTickTime(0)), 0.0f);
    curve->KeySetValue(curve->KeyAdd(F::FbxTickTime(10 * kFrame)), 30.0f);
    curve->KeyModifyEnd();
    struct Case {
        const char* name;
        int64_t stop;       // ticks
        size_t frames;      // baked
        int64_t end;        // frames
    };
    const Case cases[] = {
            {"the stop on the last key", 10 * kFrame, 11, 10},
            {"the stop between frames past the last key", 10 * kFrame + kFrame / 2, 11, 11},
            {"the stop on a frame before the last key", 9 * kFrame, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack->SetLocalTimeSpan(F::FbxTickTimeSpan(F::FbxTickTime(0), F::FbxTickTime(c.stop)));
        const std::string bytes = ExportedBytes("slider.fbx");
        ASSERT_FALSE(bytes.empty());
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("slider.fbx", bytes.data(), int64_t(bytes.size()), false));
        const Bridge::FBXBaseNode* bridged = NodeNamed(file, "Slider");
        ASSERT_TRUE(bridged);
        const Bridge::TakeTrack* track = bridged->FindTakeTrack(0);
        ASSERT_TRUE(track);
        ASSERT_EQ(track->frames.size(), c.frames);
        EXPECT_NEAR(file.GetEndTime(), double(c.end) / 30.0, 1e-9);
        const int64_t last = int64_t(c.frames) - 1;
        const F::FbxAffineMatrix evaluated = slider->EvaluateGlobalTransform(F::FbxTickTime(last * kFrame));
        EXPECT_NEAR(track->frames.back().m[3][0], evaluated.GetDataConst()[12], 1e-4);
        if (last == 10) {
            EXPECT_NEAR(track->frames.back().m[3][0], 30.0, 1e-4) << "the last key's pose";
        }
        EXPECT_NEAR(track->frames.front().m[3][0], 0.0, 1e-4);
    }
}

// Sampling: a node the rest pose holds takes the pose's matrix (after its
// parent's global matrix when the pose stores it local); any other node its
// evaluated transform; local = inverse (parent's global) x global.
TEST_F(FBXBridgeRecords, SamplingFollowsTheRestPose)
{
    F::FbxNode* outer = AddNode(scene->GetRootNode(), "Outer", F::FbxNull::CreateIn(scene, "Outer"));
    F::FbxNode* inner = AddNode(outer, "Inner", F::FbxNull::CreateIn(scene, "Inner"));
    F::FbxNode* free = AddNode(outer, "Free", F::FbxNull::CreateIn(scene, "Free"));
    const double moved[3] = {5.0, 0.0, 0.0};
    free->FindProperty("Lcl Translation").SetDouble3(moved);
    F::FbxPose* pose = F::FbxPose::CreateIn(scene, "rest");
    pose->SetPoseKind(false);
    const F::FbxVec4d none(0, 0, 0, 0), unit(1, 1, 1, 0);
    pose->Add(outer, F::FbxMatrix4x4(F::FbxVec4d(10, 0, 0, 0), F::FbxVec4d(0, 0, 90, 0), unit), false);
    pose->Add(inner, F::FbxMatrix4x4(F::FbxVec4d(1, 2, 3, 0), none, unit), true);

    Bridge::FBXFile file;
    file.BuildTree(&file.GetRoot(), scene->GetRootNode());
    ASSERT_EQ(file.GetNodes().size(), 3u);
    for (int frame = 0; frame < 2; ++frame)
        for (const auto& node : file.GetNodes()) node->SampleAnimation(F::FbxTickTime(frame * 1000), pose, 0);
    for (const auto& node : file.GetNodes()) ASSERT_EQ(node->FindTakeTrack(0)->frames.size(), 2u);

    const Bridge::FBXBaseNode* o = file.FindNode(outer);
    const Bridge::FBXBaseNode* i = file.FindNode(inner);
    const Bridge::FBXBaseNode* f = file.FindNode(free);
    // Outer: the pose's global matrix, turned 90 degrees about Z.
    EXPECT_NEAR(o->m_localTransform.m[3][0], 10.0f, 1e-5);
    EXPECT_NEAR(o->m_localTransform.m[0][1], 1.0f, 1e-5);
    // Inner: its local pose matrix as is; its global one goes through Outer.
    EXPECT_NEAR(i->FindTakeTrack(0)->frames[1].m[3][0], 1.0f, 1e-5);
    EXPECT_NEAR(i->FindTakeTrack(0)->frames[1].m[3][2], 3.0f, 1e-5);
    EXPECT_NEAR(i->m_globalTransform.ElementAt(3, 0), 10.0 - 2.0, 1e-6);
    EXPECT_NEAR(i->m_globalTransform.ElementAt(3, 1), 1.0, 1e-6);
    // Free: not in the pose: its evaluated global (5, 0, 0) seen from the
    // posed parent (at 10, turned 90 degrees) is (0, 5, 0).
    EXPECT_NEAR(f->m_localTransform.m[3][0], 0.0f, 1e-5);
    EXPECT_NEAR(f->m_localTransform.m[3][1], 5.0f, 1e-5);
    EXPECT_NEAR(f->m_globalTransform.ElementAt(3, 0), 5.0, 1e-6);
}

// Nodes showing one mesh share its record, one per geometric offset: the
// nodes without an offset one record, the nodes of equal offsets another
// (its points moved by the offset), a node of its own offset a third.
TEST_F(FBXBridgeRecords, NodesOfOneMeshShareARecordPerGeometricOffset)
{
    F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Quad");
    mesh->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(F::FbxVec4d(i % 2, i / 2, 0, 0), i);
    mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t v : {0, 1, 3, 2}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    const struct {
        const char* name;
        double offsetX; // 0: no offset
    } nodes[] = {{"Plain", 0.0}, {"Moved", 5.0}, {"Plain again", 0.0}, {"Moved again", 5.0}, {"Far", 7.0}};
    std::vector<F::FbxNode*> made;
    for (const auto& n : nodes) {
        made.push_back(AddNode(scene->GetRootNode(), n.name, mesh));
        if (n.offsetX != 0.0) made.back()->SetGeometricTranslation(0, F::FbxVec4d(n.offsetX, 0, 0, 0));
    }
    TessTest::LogCapture log;
    Bridge::FBXFile file;
    file.BuildTree(&file.GetRoot(), scene->GetRootNode());
    file.ProcessNode(scene->GetRootNode());
    ASSERT_EQ(file.GetMeshes().size(), 3u);
    std::vector<const Bridge::MeshRecord*> records;
    for (F::FbxNode* node : made) {
        ASSERT_NE(file.FindNode(node), nullptr);
        records.push_back(file.FindNode(node)->GetMeshRecord());
        ASSERT_NE(records.back(), nullptr);
    }
    EXPECT_EQ(records[0], records[2]);
    EXPECT_EQ(records[1], records[3]);
    EXPECT_NE(records[0], records[1]);
    EXPECT_NE(records[1], records[4]);
    for (size_t k = 0; k < made.size(); ++k)
        EXPECT_FLOAT_EQ(records[k]->points[0], float(nodes[k].offsetX)) << nodes[k].name;
}

// A mesh shown by several nodes is read once per geometric offset, and the
// last of those reads gives the library's arrays of it back as it goes:
// every record equals the one read from the whole mesh (points, corners,
// normals, both UV sets, colours, materials, skin), whichever offset comes
// first and however often one repeats, and whichever way the normals are
// stored (through indices; a value per corner, when the points go before
// the normals are made; too few values, when the normals are made from the
// points after all); the mesh is empty afterwards and its skin keeps its
// own arrays.
TEST_F(FBXBridgeRecords, EveryReadOfASharedMeshSeesTheWholeMesh)
{
    enum Normals { kIndexed, kPerCorner, kTooFew };
    const struct {
        std::vector<double> offsets; // per node; 0: none
        Normals normals;
    } cases[] = {
        {{0.0, 0.0}, kIndexed},                // two nodes, one record
        {{0.0, 5.0, 0.0, 5.0, 7.0}, kIndexed}, // three records, the last read by the fifth node
        {{5.0, 0.0}, kPerCorner},              // the offset first
        {{3.0}, kPerCorner},                   // one node
        {{0.0, 0.0}, kPerCorner},
        {{0.0, 4.0}, kTooFew},
        {{0.0}, kTooFew},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        scene = F::FbxScene::Create(manager, ("Case " + std::to_string(c)).c_str());
        ASSERT_NE(scene, nullptr);
        // Two quads side by side, points (x, y, x * y).
        F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Shared");
        mesh->InitControlPoints(6);
        for (int32_t i = 0; i < 6; ++i)
            mesh->SetControlPointAt(F::FbxVec4d(i % 3, i / 3, (i % 3) * (i / 3), 0), i);
        for (const auto& quad : {std::vector<int32_t>{0, 1, 4, 3}, std::vector<int32_t>{1, 2, 5, 4}}) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t v : quad) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        mesh->CreateLayer();
        F::FbxGeometryLayer* layer = mesh->GetLayer(0);
        auto* normals = layer->CreateElementOfType(F::kFbxLayerNormal);
        normals->SetMappingMode(F::FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(cases[c].normals == kIndexed ? F::FbxLayerChannel::eIndexToDirect
                                                               : F::FbxLayerChannel::eDirect);
        const int32_t normalValues = cases[c].normals == kIndexed ? 2 : cases[c].normals == kPerCorner ? 8 : 6;
        for (int32_t i = 0; i < normalValues; ++i) {
            const F::FbxVec4d n(0, i % 2, 2 - i % 3, 0);
            normals->GetDirectArray()->Add(&n, F::kFbxDouble4Type);
        }
        if (cases[c].normals == kIndexed)
            for (int32_t index : {0, 1, 1, 0, 1, 0, 0, 1}) normals->GetIndexArray()->Add(&index, F::kFbxInt32Type);
        for (int32_t l = 0; l < 2; ++l) {
            auto* uvs = mesh->GetLayer(l)->CreateElementOfType(F::kFbxLayerTextureDiffuse, true);
            uvs->SetName(l == 0 ? "UVMap" : "Second");
            uvs->SetMappingMode(l == 0 ? F::FbxLayerChannel::eByVertice : F::FbxLayerChannel::eByPolygonVertex);
            uvs->SetReferenceMode(F::FbxLayerChannel::eDirect);
            for (int32_t i = 0; i < (l == 0 ? 6 : 8); ++i) {
                const F::FbxVec2d uv(0.125 * i + l, 0.25 * i);
                uvs->GetDirectArray()->Add(&uv, F::kFbxDouble2Type);
            }
        }
        auto* colours = layer->CreateElementOfType(F::kFbxLayerVertexColor);
        colours->SetMappingMode(F::FbxLayerChannel::eByPolygon);
        colours->SetReferenceMode(F::FbxLayerChannel::eDirect);
        for (const F::FbxRgbaValue& colour : {F::FbxRgbaValue(1, 0, 0, 1), F::FbxRgbaValue(0, 0, 1, 0.5)})
            colours->GetDirectArray()->Add(&colour, F::kFbxDouble4Type);
        auto* materials = layer->CreateElementOfType(F::kFbxLayerMaterial);
        materials->SetMappingMode(F::FbxLayerChannel::eByPolygon);
        materials->SetReferenceMode(F::FbxLayerChannel::eIndexToDirect);
        for (int32_t index : {1, 0}) materials->GetIndexArray()->Add(&index, F::kFbxInt32Type);
        F::FbxNode* bone = AddNode(scene->GetRootNode(), "Bone", F::FbxSkeleton::CreateIn(scene, "Bone"));
        F::FbxSkin* skin = F::FbxSkin::CreateIn(scene, "skin");
        mesh->AttachDeformer(skin);
        F::FbxCluster* cluster = F::FbxCluster::CreateIn(scene, "cluster");
        cluster->SetLink(bone);
        for (int32_t i : {0, 2, 5}) cluster->AddControlPointIndex(i, 0.25 * (i + 1));
        skin->AddCluster(cluster);
        F::FbxSurfaceLambert* steel = Lambert("Steel", 0.5, 1.0);
        F::FbxSurfaceLambert* brass = Lambert("Brass", 0.8, 1.0);
        std::vector<F::FbxNode*> made;
        for (size_t k = 0; k < cases[c].offsets.size(); ++k) {
            const double offset = cases[c].offsets[k];
            made.push_back(AddNode(scene->GetRootNode(), ("Node " + std::to_string(k)).c_str(), mesh));
            made.back()->AttachMaterial(steel);
            made.back()->AttachMaterial(brass);
            if (offset != 0.0) made.back()->SetGeometricTranslation(0, F::FbxVec4d(offset, 0, 1, 0));
        }

        Bridge::FBXFile file;
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        // What each node's record holds when nothing is given back.
        std::vector<Bridge::MeshRecord> whole(made.size());
        for (size_t k = 0; k < made.size(); ++k) {
            file.CollectMaterials(made[k]);
            ASSERT_TRUE(whole[k].Read(file, made[k], mesh));
            ASSERT_EQ(whole[k].uvSets.size(), 2u);
            ASSERT_EQ(whole[k].clusters.size(), 1u);
        }
        ASSERT_GT(mesh->GetControlPointsCount(), 0);
        file.ProcessNode(scene->GetRootNode());

        for (size_t k = 0; k < made.size(); ++k) {
            SCOPED_TRACE("node " + std::to_string(k));
            const Bridge::MeshRecord* record = RecordOf(file, made[k]);
            ASSERT_NE(record, nullptr);
            const Bridge::MeshRecord& expected = whole[k];
            EXPECT_EQ(record->pointCount, expected.pointCount);
            EXPECT_EQ(record->points, expected.points);
            EXPECT_EQ(record->polygonSizes, expected.polygonSizes);
            EXPECT_EQ(record->cornerIndices, expected.cornerIndices);
            EXPECT_EQ(record->normals, expected.normals);
            ASSERT_EQ(record->uvSets.size(), expected.uvSets.size());
            for (size_t s = 0; s < expected.uvSets.size(); ++s) {
                EXPECT_EQ(record->uvSets[s].name, expected.uvSets[s].name);
                EXPECT_EQ(record->uvSets[s].uvs, expected.uvSets[s].uvs);
            }
            EXPECT_EQ(record->colourSets, expected.colourSets);
            ASSERT_EQ(record->polygonMaterials.size(), 2u);
            EXPECT_EQ(record->polygonMaterials, expected.polygonMaterials);
            ASSERT_EQ(record->clusters.size(), 1u);
            EXPECT_EQ(record->clusters[0].indices, expected.clusters[0].indices);
            EXPECT_EQ(record->clusters[0].weights, expected.clusters[0].weights);
            EXPECT_EQ(record->clusters[0].link, file.FindNode(bone));
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(record->clusters[0].bindMatrix.Element(i), expected.clusters[0].bindMatrix.Element(i));
        }
        // The mesh's arrays went with its last record; the skin's stayed.
        EXPECT_EQ(mesh->GetControlPointsCount(), 0);
        EXPECT_EQ(mesh->GetPolygonCount(), 0);
        EXPECT_EQ(cluster->GetControlPointIndicesCount(), 3);
    }
}

// A mesh large enough to be read in parts of runs of corners, whose last
// read gives the corner normals' pages back behind each part's walk: every
// record equals the one read whole in one part without giving anything
// back, whether the last read is the only one or follows a read through
// another offset, whether the record's corners are the file's in order or
// dropped polygons shift them, whether the normals are per corner or per
// control point, and whether the second UV set names the first's element.
TEST_F(FBXBridgeRecords, ALargeMeshReadInPartsMatchesItsWholeRead)
{
    const struct {
        std::vector<double> offsets; // per node; 0: none
        bool dropSome;               // one polygon's corner names no point, one point is not a number
        bool byControlPoint;         // normals per control point
        const char* secondSet;       // the second UV set's name
    } cases[] = {
        {{0.0}, false, false, "Second"},
        {{0.0, 4.0}, false, false, "Second"},
        {{0.0}, true, false, "Second"},
        {{0.0}, false, true, "Second"},
        {{2.0}, false, false, "UVMap"},
    };
    // A strip of quads: about 24,000 corners, 750 KB of corner normals, four
    // parts of a few runs each.
    constexpr int32_t kQuads = 6000;
    constexpr int32_t kPoints = 2 * (kQuads + 1);
    constexpr int32_t kCorners = 4 * kQuads;
    constexpr int32_t kUVValues = 997;
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        scene = F::FbxScene::Create(manager, ("Case " + std::to_string(c)).c_str());
        ASSERT_NE(scene, nullptr);
        F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Strip");
        mesh->InitControlPoints(kPoints);
        for (int32_t i = 0; i < kPoints; ++i)
            mesh->SetControlPointAt(F::FbxVec4d(i % (kQuads + 1), i / (kQuads + 1), 0.001 * (i % 17), 0), i);
        // Point 9,000 (of the second row) is a corner of quads 2,998 and 2,999.
        if (cases[c].dropSome) mesh->SetControlPointAt(F::FbxVec4d(std::nan(""), 0, 0, 0), 9000);
        for (int32_t q = 0; q < kQuads; ++q) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t v : {q, q + 1, kQuads + 2 + q, kQuads + 1 + q})
                mesh->AddPolygon(cases[c].dropSome && q == 1234 && v == q + 1 ? kPoints + 5 : v);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        mesh->CreateLayer();
        auto* normals = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerNormal);
        normals->SetMappingMode(cases[c].byControlPoint ? F::FbxLayerChannel::eByVertice
                                                        : F::FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(F::FbxLayerChannel::eDirect);
        for (int32_t i = 0; i < (cases[c].byControlPoint ? kPoints : kCorners); ++i) {
            const F::FbxVec4d n(std::sin(0.37 * i), std::cos(0.11 * i), 0.5 + i % 7, 0);
            normals->GetDirectArray()->Add(&n, F::kFbxDouble4Type);
        }
        // The first set by corner through indices, some naming nothing; the
        // second by control point.
        auto* first = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerTextureDiffuse, true);
        first->SetName("UVMap");
        first->SetMappingMode(F::FbxLayerChannel::eByPolygonVertex);
        first->SetReferenceMode(F::FbxLayerChannel::eIndexToDirect);
        for (int32_t i = 0; i < kUVValues; ++i) {
            const F::FbxVec2d uv(0.001 * i, 0.5 + 0.0005 * i);
            first->GetDirectArray()->Add(&uv, F::kFbxDouble2Type);
        }
        for (int32_t i = 0; i < kCorners; ++i) {
            const int32_t index = (i * 31) % (kUVValues + 6) - 2;
            first->GetIndexArray()->Add(&index, F::kFbxInt32Type);
        }
        auto* second = mesh->GetLayer(1)->CreateElementOfType(F::kFbxLayerTextureDiffuse, true);
        second->SetName(cases[c].secondSet);
        second->SetMappingMode(F::FbxLayerChannel::eByVertice);
        second->SetReferenceMode(F::FbxLayerChannel::eDirect);
        for (int32_t i = 0; i < kPoints; ++i) {
            const F::FbxVec2d uv(-0.25 * i, 0.125 * i);
            second->GetDirectArray()->Add(&uv, F::kFbxDouble2Type);
        }
        std::vector<F::FbxNode*> made;
        for (size_t k = 0; k < cases[c].offsets.size(); ++k) {
            made.push_back(AddNode(scene->GetRootNode(), ("Node " + std::to_string(k)).c_str(), mesh));
            if (cases[c].offsets[k] != 0.0)
                made.back()->SetGeometricTranslation(0, F::FbxVec4d(cases[c].offsets[k], 1, 0, 0));
        }

        Bridge::FBXFile file;
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        std::vector<Bridge::MeshRecord> whole(made.size());
        for (size_t k = 0; k < made.size(); ++k) ASSERT_TRUE(whole[k].Read(file, made[k], mesh));
        Bridge::MeshRecord::SetNormalPartOverride(1000);
        file.ProcessNode(scene->GetRootNode());
        Bridge::MeshRecord::SetNormalPartOverride(0);

        for (size_t k = 0; k < made.size(); ++k) {
            SCOPED_TRACE("node " + std::to_string(k));
            const Bridge::MeshRecord* record = RecordOf(file, made[k]);
            ASSERT_NE(record, nullptr);
            const Bridge::MeshRecord& expected = whole[k];
            EXPECT_EQ(record->cornerCount, kCorners - (cases[c].dropSome ? 12 : 0));
            // Bit for bit: the placeless point stays not a number.
            ASSERT_EQ(record->points.size(), expected.points.size());
            EXPECT_EQ(std::memcmp(record->points.data(), expected.points.data(), sizeof(float) * expected.points.size()),
                      0);
            EXPECT_EQ(record->polygonSizes, expected.polygonSizes);
            EXPECT_EQ(record->cornerIndices, expected.cornerIndices);
            EXPECT_TRUE(record->normals == expected.normals);
            ASSERT_EQ(record->uvSets.size(), 2u);
            ASSERT_EQ(expected.uvSets.size(), 2u);
            for (size_t s = 0; s < 2; ++s) {
                EXPECT_EQ(record->uvSets[s].name, expected.uvSets[s].name);
                EXPECT_TRUE(record->uvSets[s].uvs == expected.uvSets[s].uvs);
            }
        }
        // The whole reads saw values throughout: none of the compared arrays
        // is trivially zero.
        // (A corner near the end of the record's own corners, which are
        // fewer than the strip's when polygons were dropped.)
        ASSERT_FALSE(whole.empty());
        const auto& lastNormals = whole.back().normals;
        const auto& lastUvs = whole.back().uvSets[0].uvs;
        ASSERT_GE(lastNormals.size(), 3u * 8u);
        ASSERT_GE(lastUvs.size(), 2u * 8u);
        EXPECT_NE(lastNormals[lastNormals.size() - 3 * 8], 0.0f);
        EXPECT_NE(lastUvs[lastUvs.size() - 2 * 8 + 1], 0.0f);
        EXPECT_EQ(mesh->GetPolygonCount(), 0);
    }
}

// The records' arrays are sized without zeroing: over memory that held
// other values (blocks of their sizes filled and freed just before, which
// the allocator hands out again) a record reads as over fresh memory, and
// a UV set's corners that name no value (-1, past its values) are (0, 0).
TEST_F(FBXBridgeRecords, ARecordMadeOverStaleMemoryIsWrittenWhole)
{
    // Two quads side by side; the UV set by corner through indices.
    F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Stale");
    mesh->InitControlPoints(6);
    for (int32_t i = 0; i < 6; ++i) mesh->SetControlPointAt(F::FbxVec4d(i % 3, i / 3, 0.5 * i, 0), i);
    for (const auto& quad : {std::vector<int32_t>{0, 1, 4, 3}, std::vector<int32_t>{1, 2, 5, 4}}) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t v : quad) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    mesh->CreateLayer();
    auto* uvs = mesh->GetLayer(0)->CreateElementOfType(F::kFbxLayerTextureDiffuse, true);
    uvs->SetName("UVMap");
    uvs->SetMappingMode(F::FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(F::FbxLayerChannel::eIndexToDirect);
    for (int32_t i = 0; i < 3; ++i) {
        const F::FbxVec2d uv(0.25 * (i + 1), 0.125 * i);
        uvs->GetDirectArray()->Add(&uv, F::kFbxDouble2Type);
    }
    const int32_t indices[] = {0, -1, 1, 9, 2, 0, -1, 1};
    for (int32_t index : indices) uvs->GetIndexArray()->Add(&index, F::kFbxInt32Type);
    F::FbxNode* node = AddNode(scene->GetRootNode(), "Node", mesh);

    Bridge::FBXFile file;
    file.BuildTree(&file.GetRoot(), scene->GetRootNode());
    Bridge::MeshRecord fresh;
    ASSERT_TRUE(fresh.Read(file, node, mesh));
    // Blocks of every array's size (and of the one before each), stale.
    for (const size_t count : {6 * 3, 2, 8, 8 * 3, 8 * 2}) {
        std::vector<void*> blocks;
        for (int k = 0; k < 8; ++k) {
            blocks.push_back(::operator new(count * sizeof(float)));
            std::memset(blocks.back(), 0xA5, count * sizeof(float));
        }
        for (void* block : blocks) ::operator delete(block);
    }
    Bridge::MeshRecord stale;
    ASSERT_TRUE(stale.Read(file, node, mesh));
    ASSERT_EQ(stale.uvSets.size(), 1u);
    ASSERT_EQ(stale.uvSets[0].uvs.size(), 16u);
    for (size_t c = 0; c < std::size(indices); ++c) {
        SCOPED_TRACE("corner " + std::to_string(c));
        const bool mapped = indices[c] >= 0 && indices[c] < 3;
        EXPECT_EQ(stale.uvSets[0].uvs[2 * c], mapped ? float(0.25 * (indices[c] + 1)) : 0.0f);
        EXPECT_EQ(stale.uvSets[0].uvs[2 * c + 1], mapped ? float(1.0 - 0.125 * indices[c]) : 0.0f);
    }
    EXPECT_TRUE(stale.points == fresh.points);
    EXPECT_TRUE(stale.polygonSizes == fresh.polygonSizes);
    EXPECT_TRUE(stale.cornerIndices == fresh.cornerIndices);
    EXPECT_TRUE(stale.normals == fresh.normals);
    EXPECT_TRUE(stale.uvSets[0].uvs == fresh.uvSets[0].uvs);
}

// A quit request (SIGTERM) during the records: the walk over the nodes
// stops, and a mesh's record (seconds for millions of polygons) is left
// unmade. Without the request the same walk and record are made.
TEST_F(FBXBridgeRecords, AQuitRequestLeavesTheRecordsUnmade)
{
    F::FbxMesh* mesh = F::FbxMesh::CreateIn(scene, "Quad");
    mesh->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(F::FbxVec4d(i % 2, i / 2, 0, 0), i);
    mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t v : {0, 1, 3, 2}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    F::FbxNode* node = AddNode(scene->GetRootNode(), "Quad", mesh);
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "asked to quit" : "not asked");
        if (quit) Tessarine::Platform::RequestQuit(0);
        Bridge::MeshRecord record;
        const bool read = record.Read(*std::make_unique<Bridge::FBXFile>(), node, mesh);
        Bridge::FBXFile file;
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        file.ProcessNode(scene->GetRootNode());
        Tessarine::Platform::ClearQuitRequest();
        EXPECT_EQ(read, !quit);
        EXPECT_EQ(record.polygonCount, quit ? 0 : 1);
        EXPECT_EQ(file.GetMeshes().size(), quit ? 0u : 1u);
    }
}

TEST(FBXBridgeNames, MaterialNamesBecomeUnique)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Metal", "Metal", "Metal"}, {"Metal", "Metal_0", "Metal_1"}},
        {{"Metal_0", "Metal", "Metal"}, {"Metal_0", "Metal", "Metal_1"}},
        {{"Metal", "Metal_0", "Metal"}, {"Metal", "Metal_0", "Metal_1"}},
        {{"", ""}, {"", "_0"}},
        {{"A", "B", "A", "B"}, {"A", "B", "A_0", "B_0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Bridge::MaterialRecord>> records;
        for (const std::string& name : c.names) {
            records.push_back(std::make_unique<Bridge::MaterialRecord>());
            records.back()->name = name;
        }
        Bridge::MakeMaterialNamesUnique(records);
        std::vector<std::string> got;
        for (const auto& record : records) got.push_back(record->name);
        EXPECT_EQ(got, c.expected);
    }
    // Many twins stay fast: each name is found once.
    std::vector<std::unique_ptr<Bridge::MaterialRecord>> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back(std::make_unique<Bridge::MaterialRecord>());
        many.back()->name = "Metal";
    }
    Bridge::MakeMaterialNamesUnique(many);
    EXPECT_EQ(many.back()->name, "Metal_9998");
}

// A chain of nodes deeper than a small call stack allows: the tree is built
// and walked without recursion, parents before children; an attribute-less
// group hands its children to the nearest bridge ancestor.
TEST_F(FBXBridgeRecords, DeepHierarchiesAreWalkedWithoutRecursion)
{
    constexpr int kDepth = 10000;
    F::FbxNode* parent = scene->GetRootNode();
    F::FbxNode* group = AddNode(parent, "Group", nullptr);
    parent = AddNode(group, "Link0", F::FbxNull::CreateIn(scene, "Link0"));
    for (int i = 1; i < kDepth; ++i) {
        const std::string name = "Link" + std::to_string(i);
        parent = AddNode(parent, name.c_str(), F::FbxNull::CreateIn(scene, name.c_str()));
    }
    Bridge::FBXFile file;
    TessTest::RunOnSmallStack([&] {
        file.BuildTree(&file.GetRoot(), scene->GetRootNode());
        file.ProcessNode(scene->GetRootNode());
    });
    ASSERT_EQ(file.GetNodes().size(), size_t(kDepth));
    EXPECT_EQ(file.GetNodes()[0]->GetName(), "Link0");
    EXPECT_EQ(file.GetNodes()[0]->GetParent(), &file.GetRoot());
    EXPECT_EQ(file.GetNodes().back()->GetName(), "Link" + std::to_string(kDepth - 1));
    EXPECT_EQ(file.GetNodes().back()->GetParent(), file.GetNodes()[kDepth - 2].get());
    EXPECT_EQ(file.FindNode(parent), file.GetNodes().back().get());
    EXPECT_EQ(file.FindNode(group), nullptr);
}

// The library reads the engine's stream: positions, the three origins (any
// origin past 1 counts from the end), nothing written.
TEST(FBXBridgeStream, ReadsAndSeeksTheEngineStream)
{
    char bytes[] = "0123456789";
    Tessarine::Core::MemStream memory;
    ASSERT_TRUE(memory.Open(bytes, 10, false));
    Bridge::FBXStream stream(memory);
    EXPECT_EQ(stream.GetState(), 1);
    EXPECT_EQ(stream.GetReaderId(), -1);
    EXPECT_EQ(stream.GetWriterId(), -1);
    char out[4] = {};
    EXPECT_EQ(stream.Read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "012");
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_EQ(stream.Seek(2, 1), 0);
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(stream.Seek(-2, 7), 0);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(stream.Read(out, 4), 2u);
    stream.SetPosition(1);
    EXPECT_EQ(stream.GetPosition(), 1);
    EXPECT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    EXPECT_EQ(std::string(bytes), "0123456789");
    EXPECT_EQ(stream.GetError(), 0);
}

// The files a model names beside itself are looked up in its folder; a name
// that leaves the folder, or a stream without a file name, opens nothing.
TEST(FBXBridgeStream, NeighboursStayInTheModelsFolder)
{
    struct Case
    {
        const char* file;
        const char* name;
        const char* path; // "" for none
    } cases[] = {
        {"scenes\\spider.obj", "spider.mtl", "scenes\\spider.mtl"},
        {"C:\\project\\scenes\\spider.obj", "maps/skin.mtl", "C:\\project\\scenes\\maps\\skin.mtl"},
        {"scenes/spider.obj", "./maps\\..\\spider.mtl", "scenes/spider.mtl"},
        {"spider.obj", "spider.mtl", "spider.mtl"},
        {"scenes\\spider.obj", "../spider.mtl", ""},
        {"scenes\\spider.obj", "maps/../../spider.mtl", ""},
        {"scenes\\spider.obj", "/etc/spider.mtl", ""},
        {"scenes\\spider.obj", "\\\\server\\spider.mtl", ""},
        {"scenes\\spider.obj", "D:spider.mtl", ""},
        {"scenes\\spider.obj", "maps/..", ""},
        {"scenes\\spider.obj", "", ""},
        {"", "spider.mtl", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bridge::FBXStream::NeighbourPath(c.file, c.name), c.path) << c.file << " + " << c.name;
    Tessarine::Core::MemStream memory;
    char bytes[] = "v 0 0 0";
    ASSERT_TRUE(memory.Open(bytes, 7, false));
    std::string read = "untouched";
    EXPECT_FALSE(Bridge::FBXStream(memory).ReadNeighbour("spider.mtl", read));
    EXPECT_FALSE(Bridge::FBXStream(memory, "scenes\\spider.obj").ReadNeighbour("../../../../etc/hostname", read));
    EXPECT_EQ(read, "untouched");
}

} // namespace
