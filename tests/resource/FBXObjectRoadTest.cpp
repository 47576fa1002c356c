// An .fbx file as a "3D Object": the object the loader handler builds from
// Blender's skinned box matches the one it builds from Blender's OBJ of the
// same box (points, polygons, vertex instances, normals, texture
// coordinates) with the material's colour, texture and the skin's weights;
// "Flip Z Axis" mirrors both roads alike. The conversion steps themselves
// refuse what a file gets wrong; Blender's other small files keep their
// material names, UV set names and weight limits.

#include "RecordingHandler.h"

#include "core/system/FileStream.h"
#include "fbx/FBXFile.h"
#include "fbx/Nodes.h"
#include "fbx/Records.h"
#include "resource/FBXFile.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/Mesh.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderElements.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace TessTest;
namespace FBX = Tessarine::TessarineFBX;
namespace SG = Tessarine::Scenegraph;

std::string FixturePath(const char* name)
{
    return TestDataDir() + "/fbx/" + name;
}

struct FbxRoadLoad {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    FbxRoadLoad(float scale, bool flipZ, bool flipUVs)
    {
        handler->m_properties.m_sceneScale = scale;
        handler->m_properties.m_flipZAxis = flipZ;
        handler->m_properties.m_flipUVs = flipUVs;
        handler->m_properties.m_retainVertexData = 1;
        // Quads on both roads: the library's triangulation need not split
        // them as the mesh builder does.
        handler->m_properties.m_triangulate = 0;
    }
    ~FbxRoadLoad()
    {
        if (object) object->Release();
        handler->Release();
    }
};

const MeshGeometry& FbxRoadGeometry(const ObjectLayer& layer)
{
    return *layer.m_meshes.at(0)->m_levels.at(0)->m_geometries.at(0);
}

template <typename T>
std::vector<T> FbxRoadStream(const MeshGeometry& geometry, uint32_t slot, uint32_t valuesPerVertex)
{
    const auto* stream = static_cast<const CpuVertexBuffer*>(geometry.GetStream(slot));
    std::vector<T> out;
    if (!stream) return out;
    for (uint32_t i = 0; i < geometry.m_numVertices * valuesPerVertex; ++i) out.push_back(stream->At<T>(i));
    return out;
}

// Everything of the two layers that the build made from points and
// polygons is the same.
void ExpectSameLayers(const ObjectLayer& a, const ObjectLayer& b, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.m_numPoints, b.m_numPoints);
    ASSERT_NE(a.m_polygonData, nullptr);
    ASSERT_NE(b.m_polygonData, nullptr);
    EXPECT_EQ(a.m_polygonData->m_polygons.size(), b.m_polygonData->m_polygons.size());
    EXPECT_EQ(a.m_polygonData->m_pointIndices, b.m_polygonData->m_pointIndices);
    ASSERT_EQ(a.m_pointSkin.size(), b.m_pointSkin.size());
    for (size_t p = 0; p < a.m_pointSkin.size(); ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(a.m_pointSkin[p].m_position[k], b.m_pointSkin[p].m_position[k]) << p << " " << k;
    ASSERT_EQ(a.m_meshes.size(), b.m_meshes.size());
    const MeshGeometry& ga = FbxRoadGeometry(a);
    const MeshGeometry& gb = FbxRoadGeometry(b);
    EXPECT_EQ(ga.m_numVertices, gb.m_numVertices);
    EXPECT_EQ(ga.m_numTriangles, gb.m_numTriangles);
    EXPECT_EQ(static_cast<const CpuIndexBuffer*>(ga.GetIndexBuffer())->Indices(),
              static_cast<const CpuIndexBuffer*>(gb.GetIndexBuffer())->Indices());
    EXPECT_EQ(FbxRoadStream<uint32_t>(ga, 1, 1), FbxRoadStream<uint32_t>(gb, 1, 1)); // corner normals
    const std::vector<float> uvA = FbxRoadStream<float>(ga, 3, 2);
    const std::vector<float> uvB = FbxRoadStream<float>(gb, 3, 2);
    ASSERT_EQ(uvA.size(), uvB.size());
    for (size_t i = 0; i < uvA.size(); ++i) EXPECT_NEAR(uvA[i], uvB[i], 1e-6f) << i;
}

// A point's weights as the layer's weight-map table lists them: (map name,
// weight) in entry order.
std::vector<std::pair<std::string, float>> FbxRoadPointWeights(const ObjectLayer& layer, int32_t point)
{
    std::vector<std::pair<std::string, float>> out;
    if (!layer.m_weightMaps) return out;
    const WeightMapTable& table = *layer.m_weightMaps;
    const int32_t count = table.m_pointEntries.at(size_t(point) * 2);
    const int32_t first = table.m_pointEntries.at(size_t(point) * 2 + 1);
    for (int32_t e = first; e < first + count; ++e) {
        const int32_t bits = table.m_entries.at(size_t(e) * 2 + 1);
        float weight = 0.0f;
        std::memcpy(&weight, &bits, sizeof(weight));
        out.emplace_back(table.m_names.at(size_t(table.m_entries.at(size_t(e) * 2))), weight);
    }
    return out;
}

// The resident bytes of the whole pages inside [data, data + bytes), and
// the bytes of those pages.
std::pair<size_t, size_t> RecordResidentPages(const void* data, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (!data || end <= begin) return {0, 0};
    std::vector<unsigned char> resident((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return {SIZE_MAX, end - begin};
    size_t count = 0;
    for (unsigned char flags : resident) count += flags & 1;
    return {count * page, end - begin};
}

std::string MtlDiffuseMap(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("map_Kd ", 0) == 0) return line.substr(7);
    return {};
}

} // namespace

// The records hand texture coordinates over as (u, 1 - v), the engine's way
// up, and the OBJ road turns an OBJ's v the same way. Blender's OBJ exported up Z
// holds exactly the points the FBX mesh stores (the file's axis change and
// scale live in its root nodes, which the object road has not).
TEST(FBXObjectRoad, TheBoxMatchesTheSameBoxAsOBJ)
{
    FbxRoadLoad fbx(1.0f, false, false);
    FbxRoadLoad obj(1.0f, false, false);
    fbx.object = fbx.handler->LoadObject(FixturePath("skinned_box_74.fbx"));
    obj.object = obj.handler->LoadObject(FixturePath("skinned_box_upz.obj"));
    ASSERT_NE(fbx.object, nullptr);
    ASSERT_NE(obj.object, nullptr);

    ASSERT_EQ(fbx.object->m_layers.size(), 1u);
    const ObjectLayer& a = *fbx.object->m_layers[0];
    EXPECT_EQ(a.m_name, "Box");
    EXPECT_EQ(a.m_layerId, 0);
    EXPECT_EQ(a.m_numPoints, 12);
    EXPECT_EQ(a.m_uvSetNames[0], "UVMap");
    ASSERT_NE(a.m_polygonData, nullptr);
    EXPECT_EQ(a.m_polygonData->m_polygons.size(), 10u);
    EXPECT_FLOAT_EQ(a.m_boundsMax[2], 2.0f);
    ExpectSameLayers(a, *obj.object->m_layers[0], "box");

    // The material: named as Blender's, with its texture. Its base colour
    // (0.8, 0.5, 0.2) is linked to the texture, which Blender draws alone:
    // the texture stands for the colour, times the factor 1.
    ASSERT_EQ(fbx.object->m_subMaterials.size(), 1u);
    const SubMaterial& skin = *fbx.object->m_subMaterials[0];
    EXPECT_EQ(skin.m_name, "BoxSkin");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(skin.m_currentState.m_colour[k], 1.0f);
    EXPECT_EQ(skin.m_currentState.m_colour[3], 1.0f);
    EXPECT_EQ(skin.m_loadedState.m_colour[0], skin.m_currentState.m_colour[0]);
    const Core::BaseTexture* texture = skin.m_currentState.m_textures[MaterialShadingState::kColourTexture].m_texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), MtlDiffuseMap(FixturePath("skinned_box_upz.mtl")));
    EXPECT_EQ(a.m_meshes[0]->m_material, fbx.object->m_materials.at(0));
    std::vector<std::string> files;
    fbx.object->GetTextureFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"box_texture.png"}));

    // The skin: the bottom ring on "Lower", the middle one half on each
    // bone, the top one on "Upper".
    using Weights = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(FbxRoadPointWeights(a, 0), (Weights{{"Lower", 1.0f}}));
    EXPECT_EQ(FbxRoadPointWeights(a, 4), (Weights{{"Lower", 0.5f}, {"Upper", 0.5f}}));
    EXPECT_EQ(FbxRoadPointWeights(a, 11), (Weights{{"Upper", 1.0f}}));
}

// "Flip Z Axis" with a "Scene Scale" of 2 mirrors the FBX road as it
// mirrors the OBJ road: points, corner normals and corner order alike, so
// the mirrored box still faces outwards.
TEST(FBXObjectRoad, FlipZMirrorsTheBoxAsTheOBJRoadDoes)
{
    FbxRoadLoad fbx(2.0f, true, false);
    FbxRoadLoad obj(2.0f, true, false);
    fbx.object = fbx.handler->LoadObject(FixturePath("skinned_box_74.fbx"));
    obj.object = obj.handler->LoadObject(FixturePath("skinned_box_upz.obj"));
    ASSERT_NE(fbx.object, nullptr);
    ASSERT_NE(obj.object, nullptr);
    const ObjectLayer& a = *fbx.object->m_layers.at(0);
    EXPECT_FLOAT_EQ(a.m_boundsMin[2], -4.0f);
    EXPECT_FLOAT_EQ(a.m_boundsMax[0], 1.0f);
    ExpectSameLayers(a, *obj.object->m_layers.at(0), "flipped box");

    // The bind matrices' translations follow the scene scale, not the flip.
    FbxRoadLoad still(1.0f, false, false);
    still.object = still.handler->LoadObject(FixturePath("skinned_box_74.fbx"));
    ASSERT_NE(still.object, nullptr);
    const auto& scaled = a.m_meshes.at(0)->m_boneReferences;
    const auto& plain = still.object->m_layers.at(0)->m_meshes.at(0)->m_boneReferences;
    ASSERT_EQ(scaled.size(), plain.size());
    int bound = 0;
    for (size_t r = 0; r < scaled.size(); ++r) {
        if (scaled[r].m_weightMapName.empty()) continue;
        ++bound;
        EXPECT_EQ(scaled[r].m_weightMapName, plain[r].m_weightMapName);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(scaled[r].m_bindMatrix.m[i][j], plain[r].m_bindMatrix.m[i][j] * (i == 3 ? 2.0f : 1.0f),
                            1e-4f)
                    << scaled[r].m_weightMapName << " " << i << " " << j;
    }
    EXPECT_EQ(bound, 2);
}

namespace {

// A hand-made mesh record for the conversion steps: a triangle in the
// x = 0 plane (points 0, 1, 2) and a quad in z = 0 (points 0, 3, 4, 5).
FBX::MeshRecord FbxRoadMesh(bool normals)
{
    FBX::MeshRecord mesh;
    mesh.name = "Hand";
    mesh.points = {1, 2, 3, 1, 3, 3, 1, 2, 4, 2, 2, 3, 2, 3, 3, 1, 3, 3};
    mesh.pointCount = 6;
    mesh.polygonSizes = {3, 4};
    mesh.cornerIndices = {0, 1, 2, 0, 3, 4, 5};
    mesh.polygonCount = 2;
    mesh.cornerCount = 7;
    if (normals) {
        for (int c = 0; c < 3; ++c) mesh.normals.insert(mesh.normals.end(), {1, 0, 0});
        for (int c = 0; c < 4; ++c) mesh.normals.insert(mesh.normals.end(), {0, 0.6f, 0.8f});
    }
    return mesh;
}

struct FbxRoadConvert {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = new Object();
    TestLayer* layer = new TestLayer(object);
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    LoadPoints points;
    std::unique_ptr<PolygonList> list;
    FbxRoadConvert() { scratch->Reset(); }
    ~FbxRoadConvert()
    {
        list.reset();
        delete layer;
        object->Release();
        scratch->Release();
        handler->Release();
    }
    uint32_t Run(FBXFile& file, const FBX::MeshRecord& mesh, float scale, bool flipZ)
    {
        file.BuildPoints(points, mesh, scale, flipZ);
        list = std::make_unique<PolygonList>(uint32_t(mesh.polygonSizes.size()), uint32_t(mesh.cornerIndices.size()));
        file.BuildPolygons(layer, *list, mesh, 1, points.data(), false, false, flipZ);
        return list->m_numPolygons;
    }
    std::vector<int32_t> Corners(uint32_t polygon) const
    {
        const LoadPolygon& p = list->m_polygons.at(polygon);
        return std::vector<int32_t>(p.m_pointIndices, p.m_pointIndices + p.m_numVertices);
    }
};

} // namespace

TEST(FBXObjectRoad, FlipZMirrorsPointsNormalsAndCornerOrder)
{
    struct Case {
        const char* what;
        bool normals;
        bool flipZ;
        float triangleNormal[3]; // point 0's first corner
        float quadNormal[3];     // point 0's latest corner
        std::vector<int32_t> quadCorners;
    };
    const Case cases[] = {
        {"stored normals", true, false, {1, 0, 0}, {0, 0.6f, 0.8f}, {0, 3, 4, 5}},
        {"stored normals, flipped", true, true, {1, 0, 0}, {0, 0.6f, -0.8f}, {5, 4, 3, 0}},
        // Without normals each corner takes its polygon's face normal: the
        // mirrored polygon's own, facing outwards as before.
        {"face normals", false, false, {1, 0, 0}, {0, 0, 1}, {0, 3, 4, 5}},
        {"face normals, flipped", false, true, {1, 0, 0}, {0, 0, -1}, {5, 4, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxRoadConvert run;
        FBXFile file;
        const FBX::MeshRecord mesh = FbxRoadMesh(c.normals);
        ASSERT_EQ(run.Run(file, mesh, 2.0f, c.flipZ), 2u);
        EXPECT_EQ(run.points[0].m_position[0], 2.0f);
        EXPECT_EQ(run.points[0].m_position[1], 4.0f);
        EXPECT_EQ(run.points[0].m_position[2], c.flipZ ? -6.0f : 6.0f);
        const PointCorner* quad = run.points[0].m_corners;
        ASSERT_NE(quad, nullptr);
        const PointCorner* triangle = run.scratch->GetNextCorner(*quad);
        ASSERT_NE(triangle, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(triangle->m_normal[k], c.triangleNormal[k], 1e-6f) << k;
            EXPECT_NEAR(quad->m_normal[k], c.quadNormal[k], 1e-6f) << k;
        }
        EXPECT_EQ(run.Corners(1), c.quadCorners);
    }

    // The OBJ road shares these steps: its flipped triangle without normals
    // faces +x as before too.
    TempFolder folder;
    folder.Write("side.obj", "v 1 2 3\nv 1 3 3\nv 1 2 4\nf 1 2 3\n");
    FbxRoadLoad obj(2.0f, true, false);
    obj.object = obj.handler->LoadObject(folder.Engine("side.obj"));
    ASSERT_NE(obj.object, nullptr);
    const MeshGeometry& geometry = FbxRoadGeometry(*obj.object->m_layers.at(0));
    EXPECT_EQ(FbxRoadStream<uint32_t>(geometry, 1, 1),
              std::vector<uint32_t>(3, ObjectLoadHelpers::PackVector(1.0f, 0.0f, 0.0f, -1.0f)));
}

// What a file gets wrong is left out and counted, the rest is kept: corners
// naming points the mesh lacks drop their polygon, weights of such points
// and short per-corner arrays are skipped, a 21st positive weight is
// dropped with one warning.
TEST(FBXObjectRoad, BadIndicesAndShortArraysAreSkipped)
{
    struct Case {
        const char* what;
        void (*spoil)(FBX::MeshRecord&);
        uint32_t polygons;
        const char* logged; // null: nothing logged
    };
    const Case cases[] = {
        {"corner past the points", [](FBX::MeshRecord& m) { m.cornerIndices[1] = 6; }, 1,
         "skipped 1 polygons with corners outside the points"},
        {"negative corner", [](FBX::MeshRecord& m) { m.cornerIndices[5] = -1; }, 1,
         "skipped 1 polygons with corners outside the points"},
        {"sizes past the corners", [](FBX::MeshRecord& m) { m.polygonSizes[1] = 9; }, 1,
         "skipped 1 polygons with corners outside the points"},
        {"more polygons counted than sized", [](FBX::MeshRecord& m) { m.polygonCount = 5; }, 2, nullptr},
        {"points array short of the count", [](FBX::MeshRecord& m) { m.pointCount = 9; }, 2, nullptr},
        {"short normals, coordinates and colours",
         [](FBX::MeshRecord& m) {
             m.normals.resize(6);
             m.uvSets.push_back({"Short", {0.5f, 0.5f}});
             m.colourSets.push_back({0xff0000ffu});
         },
         2, nullptr},
        {"weights of missing points",
         [](FBX::MeshRecord& m) {
             FBX::SkinCluster cluster;
             cluster.indices = {0, 6, -2, 1};
             cluster.weights = {1.0f, 1.0f, 1.0f}; // one short of the indices
             m.clusters.push_back(cluster);
         },
         2, "skipped 2 skin weights of points the mesh lacks"},
        {"a colour with alpha 128",
         [](FBX::MeshRecord& m) { m.colourSets.push_back(std::vector<uint32_t>(7, 0x80ff0000u)); }, 2, nullptr},
        {"polygons the reader dropped", [](FBX::MeshRecord& m) { m.droppedPolygons = 3; }, 2,
         "skipped 3 polygons with corners outside the points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(true);
        FBX::MeshRecord mesh = FbxRoadMesh(true);
        c.spoil(mesh);
        FbxRoadConvert run;
        FBXFile file;
        EXPECT_EQ(run.Run(file, mesh, 1.0f, false), c.polygons);
        EXPECT_EQ(run.points.size(), 6u);
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
        else EXPECT_FALSE(log.Contains("skipped"));
        // Corner colours: white unless the first set holds the corner's,
        // unpacked from 0xAARRGGBB.
        ASSERT_NE(run.points[0].m_instances, nullptr);
        const std::vector<float> colour(run.points[0].m_instances->m_colour, run.points[0].m_instances->m_colour + 4);
        if (mesh.colourSets.empty() || mesh.colourSets[0].size() < mesh.cornerIndices.size())
            EXPECT_EQ(colour, (std::vector<float>{1, 1, 1, 1}));
        else
            EXPECT_EQ(colour, (std::vector<float>{1, 0, 0, 128 * 0.003921569f}));
    }

    // 21 clusters on point 0 keep the first 20 in cluster order; a zero
    // weight makes no entry and no warning.
    FBX::MeshRecord mesh = FbxRoadMesh(true);
    FBX::FBXBoneNode bones[21];
    for (int32_t b = 0; b < 21; ++b) {
        bones[b].m_name = "B" + std::to_string(b);
        FBX::SkinCluster cluster;
        cluster.link = &bones[b];
        cluster.indices = {0, 1};
        cluster.weights = {0.05f, b == 0 ? 0.5f : 0.0f};
        cluster.bindMatrix.m[3][0] = 1.0f;
        mesh.clusters.push_back(cluster);
    }
    LogCapture log(true);
    FbxRoadConvert run;
    FBXFile file;
    run.Run(file, mesh, 0.5f, true);
    ASSERT_NE(run.points[0].m_weights, nullptr);
    EXPECT_EQ(run.points[0].m_weights->m_count, 20);
    EXPECT_EQ(run.points[0].m_weights->m_entries[19].m_map->m_name, "B19");
    EXPECT_EQ(run.points[1].m_weights->m_count, 1);
    EXPECT_EQ(run.points[2].m_weights->m_count, 0);
    int warnings = 0;
    for (const LogRecord& record : log.Records()) warnings += record.message == "Warning: max bones per vertex limit hit";
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(file.GetBoneRecords().size(), 21u);
    EXPECT_EQ(file.GetBoneRecords()[0].m_bindMatrix.m[3][0], 0.5f); // translation x the scene scale
}

// Blender's other small files through the object road, one fact each.
// The file's record of a mesh holds it a second time (points, corners,
// normals, UVs) beside the points and polygons the layer is built from: it
// gives its arrays back before the layer's meshes are made, the build's
// largest step, and the object is the one the loader's own road builds.
TEST(FBXObjectRoad, AMeshRecordGivesItsArraysBackBeforeTheLayersMeshesAreMade)
{
    struct Watching : RecordingHandler {
        const FBXFile* file = nullptr;
        std::vector<size_t> held; // per mesh made: the values its record still holds
        std::vector<uint32_t> corners; // per mesh made: the corner records the scratch store still holds
        Mesh* CreateMesh(ObjectLayer* layer) override
        {
            const ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
            corners.push_back(scratch ? scratch->GetNumCorners() : 1u);
            const FBX::MeshRecord* record = file ? file->GetMesh(layer->m_layerId) : nullptr;
            size_t values = record ? record->points.size() + record->cornerIndices.size() +
                                         record->polygonSizes.size() + record->normals.size()
                                   : 1;
            if (record)
                for (const auto& set : record->uvSets) values += set.uvs.size();
            held.push_back(values);
            return RecordingHandler::CreateMesh(layer);
        }
    };
    for (const char* name : {"blender_textured_74.fbx", "blender_skin_shapes_74.fbx"}) {
        SCOPED_TRACE(name);
        Watching& handler = *new Watching();
        handler.m_properties.m_retainVertexData = 1;
        FBXFile file;
        handler.file = &file;
        Tessarine::Core::FileStream stream;
        ASSERT_TRUE(stream.Open(FixturePath(name), true, false));
        ASSERT_TRUE(file.Open(FixturePath(name), stream, handler.m_properties.m_triangulate != 0));
        stream.Close();
        ASSERT_GT(file.GetNumMeshes(), 0);
        ASSERT_GT(file.GetMesh(0)->points.size(), 0u);
        Object* built = new Object();
        ASSERT_TRUE(file.BuildObject(*built, &handler));
        ASSERT_FALSE(handler.held.empty());
        EXPECT_EQ(handler.held, std::vector<size_t>(handler.held.size(), 0u));
        // The corners are read by the smoothing alone: none is left when
        // the meshes are made.
        EXPECT_EQ(handler.corners, std::vector<uint32_t>(handler.corners.size(), 0u));
        for (int32_t i = 0; i < file.GetNumMeshes(); ++i) EXPECT_TRUE(file.GetMesh(i)->points.empty()) << i;

        FbxRoadLoad road(1.0f, false, false);
        road.handler->m_properties.m_triangulate = handler.m_properties.m_triangulate;
        road.object = road.handler->LoadObject(FixturePath(name));
        ASSERT_NE(road.object, nullptr);
        ASSERT_EQ(built->m_layers.size(), road.object->m_layers.size());
        for (size_t l = 0; l < built->m_layers.size(); ++l) {
            ExpectSameLayers(*built->m_layers[l], *road.object->m_layers[l], "the file's road");
            ASSERT_EQ(built->m_layers[l]->m_meshes.size(), road.object->m_layers[l]->m_meshes.size());
            const MeshGeometry& a = FbxRoadGeometry(*built->m_layers[l]);
            const MeshGeometry& b = FbxRoadGeometry(*road.object->m_layers[l]);
            EXPECT_EQ(FbxRoadStream<float>(a, 0, 3), FbxRoadStream<float>(b, 0, 3)) << "positions, layer " << l;
            EXPECT_EQ(FbxRoadStream<uint32_t>(a, 1, 1), FbxRoadStream<uint32_t>(b, 1, 1)) << "normals, layer " << l;
            EXPECT_EQ(FbxRoadStream<float>(a, 3, 2), FbxRoadStream<float>(b, 3, 2)) << "UVs, layer " << l;
        }
        built->Release();
        handler.Release();
    }
}

// The polygon list's records (32 bytes a polygon) are read by the render
// meshes and the layer's per-polygon entries only: they, and the adjacency
// tables pointing into them, are gone when the layer's per-corner arrays
// (a layer's largest CPU store) are sized, and those arrays are filled from
// the list's pools, which hold every corner. Blender's files, one of a
// single material and one whose polygons the material sort reorders.
TEST(FBXObjectRoad, NoPolygonRecordIsHeldWhenTheLayersCornerArraysAreMade)
{
    struct Seen {
        size_t recordBytes;
        size_t poolCorners;
    };
    std::vector<Seen> seen;
    struct StopWatching {
        ~StopWatching() { ObjectLoadHelpers::SetCornerArraysWatcher(nullptr); }
    } stop;
    ObjectLoadHelpers::SetCornerArraysWatcher([&seen](const PolygonList& list) {
        seen.push_back({list.m_polygons.capacity() * sizeof(LoadPolygon) +
                            list.m_adjacencyRecords.capacity() * sizeof(AdjacencyRecord) +
                            list.m_adjacencyHeads.capacity() * sizeof(AdjacencyRecord*),
                        list.m_vertexIdPool.size()});
    });
    for (const char* name : {"dense_sphere_74.fbx", "blender_textured_74.fbx"}) {
        SCOPED_TRACE(name);
        seen.clear();
        FbxRoadLoad road(1.0f, false, false);
        road.object = road.handler->LoadObject(FixturePath(name));
        ASSERT_NE(road.object, nullptr);
        ASSERT_EQ(seen.size(), road.object->m_layers.size());
        for (size_t l = 0; l < seen.size(); ++l) {
            EXPECT_EQ(seen[l].recordBytes, 0u) << "layer " << l;
            const LayerPolygonData* data = road.object->m_layers[l]->m_polygonData.get();
            ASSERT_NE(data, nullptr);
            EXPECT_GT(data->GetNumCorners(), 0u);
            EXPECT_EQ(data->GetNumCorners(), seen[l].poolCorners) << "layer " << l;
        }
    }
}

// The layer's per-corner polygon arrays (normals, tangents, UVs and points
// of every corner) and its points are its two largest CPU stores: the
// arrays are made from the list's pools and the vertex instances once the
// layer's vertex streams and point records are made from the points, and
// the points given back, rather than beside them. The layer gets its
// polygon data whole, then. Blender's files, one whose polygons the
// material sort reorders, through the loader's road.
TEST(FBXObjectRoad, TheLayersCornerArraysAreMadeOnceItsPointsAreGiven)
{
    struct Watching : RecordingHandler {
        std::vector<ObjectLayer*> layers;
        ObjectLayer* CreateObjectLayer(Object* object) override
        {
            layers.push_back(RecordingHandler::CreateObjectLayer(object));
            return layers.back();
        }
    };
    struct Seen {
        size_t pointRecords;
        bool hadPolygonData;
        bool streamsMade;
        uint32_t instances;
    };
    std::vector<Seen> seen;
    Watching* watching = nullptr;
    struct StopWatching {
        ~StopWatching() { ObjectLoadHelpers::SetCornerArraysWatcher(nullptr); }
    } stop;
    ObjectLoadHelpers::SetCornerArraysWatcher([&](const PolygonList&) {
        const ObjectLayer* layer = watching && !watching->layers.empty() ? watching->layers.back() : nullptr;
        const ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
        bool streams = layer && !layer->m_meshes.empty();
        for (size_t m = 0; streams && m < layer->m_meshes.size(); ++m)
            for (const auto& geometry : layer->m_meshes[m]->m_levels.at(0)->m_geometries)
                streams = streams && geometry->GetStream(0);
        seen.push_back({layer ? layer->m_pointSkin.size() : 0, layer && layer->m_polygonData, streams,
                        scratch ? scratch->GetNumVertexInstances() : 0});
    });
    for (const char* name : {"dense_sphere_74.fbx", "blender_textured_74.fbx"}) {
        SCOPED_TRACE(name);
        seen.clear();
        FbxRoadLoad road(1.0f, false, false);
        watching = new Watching();
        watching->m_properties = road.handler->m_properties;
        road.handler->Release();
        road.handler = watching;
        road.object = road.handler->LoadObject(FixturePath(name));
        ASSERT_NE(road.object, nullptr);
        ASSERT_EQ(seen.size(), road.object->m_layers.size());
        for (size_t l = 0; l < seen.size(); ++l) {
            const ObjectLayer& layer = *road.object->m_layers[l];
            EXPECT_EQ(seen[l].pointRecords, size_t(layer.m_numPoints)) << "layer " << l;
            EXPECT_GT(seen[l].pointRecords, 0u) << "layer " << l;
            EXPECT_TRUE(seen[l].streamsMade) << "layer " << l;
            EXPECT_FALSE(seen[l].hadPolygonData) << "layer " << l;
            EXPECT_GT(seen[l].instances, 0u) << "layer " << l;
            ASSERT_NE(layer.m_polygonData, nullptr);
            EXPECT_GT(layer.m_polygonData->GetNumCorners(), 0u);
        }
        watching = nullptr;
    }
}

// The polygon walk's two largest stores are its corners (three records a
// triangle) and its vertex instances: each instance's smoothed frame is
// taken from the corners before the instances are made, and the corners go
// first, so that the two are never held together; the list's polygon
// records (32 bytes each) are made only after both. The object is the
// one built before (the digest tests). Blender's files, one of a single
// material and one of several, through the loader's road.
TEST(FBXObjectRoad, ThePolygonWalkHoldsNoPolygonRecordBesideItsCorners)
{
    struct Seen {
        ImportedSceneBuilder::PolygonWalkStep step;
        size_t recordBytes;
        uint32_t corners;
        size_t slots;
        bool smoothed;
    };
    std::vector<Seen> seen;
    struct StopWatching {
        ~StopWatching() { ImportedSceneBuilder::SetPolygonWalkWatcher(nullptr); }
    } stop;
    ImportedSceneBuilder::SetPolygonWalkWatcher([&seen](const PolygonList& list, ImportedSceneBuilder::PolygonWalkStep step) {
        const ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
        seen.push_back({step, list.m_polygons.capacity() * sizeof(LoadPolygon), scratch ? scratch->GetNumCorners() : ~0u,
                        list.m_vertexIdPool.size(), list.m_instancesSmoothed});
    });
    using Step = ImportedSceneBuilder::PolygonWalkStep;
    for (const char* name : {"dense_sphere_74.fbx", "blender_textured_74.fbx"}) {
        SCOPED_TRACE(name);
        seen.clear();
        FbxRoadLoad road(1.0f, false, false);
        road.object = road.handler->LoadObject(FixturePath(name));
        ASSERT_NE(road.object, nullptr);
        ASSERT_EQ(seen.size(), 2 * road.object->m_layers.size());
        for (size_t l = 0; l < road.object->m_layers.size(); ++l) {
            const Seen& made = seen[2 * l];
            const Seen& before = seen[2 * l + 1];
            ASSERT_EQ(made.step, Step::InstancesMade);
            ASSERT_EQ(before.step, Step::RecordsToBeMade);
            EXPECT_EQ(made.recordBytes, 0u) << "layer " << l;
            EXPECT_EQ(made.corners, 0u) << "layer " << l;
            EXPECT_GT(made.slots, 0u) << "layer " << l;
            EXPECT_TRUE(made.smoothed) << "layer " << l;
            EXPECT_EQ(before.recordBytes, 0u) << "layer " << l;
            EXPECT_EQ(before.corners, 0u) << "layer " << l;
            EXPECT_TRUE(before.smoothed) << "layer " << l;
            const LayerPolygonData* data = road.object->m_layers[l]->m_polygonData.get();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->GetNumCorners(), made.slots) << "layer " << l;
        }
    }
}

// A record its caller frees once the layer has read it gives its arrays'
// pages back as the polygon walk passes them: when the walk is done (the
// caller told), none of the pages of its points, corner indices, normals,
// UVs and polygon sizes is resident, all of them were before, and the
// object is the one built from a record that keeps its arrays. Blender's
// dense sphere: arrays of tens of pages each, walked as one range and as
// ranges of a few polygons, each giving back its own part of the arrays
// while the others still read theirs (the pages two ranges share stay
// until both are done).
TEST(FBXObjectRoad, ARecordReadForTheLastTimeHoldsNoPagesOnceItsPolygonsAreMade)
{
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const size_t rangeMinimum : {size_t(0), size_t(7)}) {
        SCOPED_TRACE(rangeMinimum ? "ranges of a few polygons" : "one range");
        ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
        const std::string path = FixturePath("dense_sphere_74.fbx");
        FBXFile returning, keeping;
        for (FBXFile* file : {&returning, &keeping}) {
            Tessarine::Core::FileStream stream;
            ASSERT_TRUE(stream.Open(path, true, false));
            ASSERT_TRUE(file->Open(path, stream, false));
            ASSERT_EQ(file->GetNumMeshes(), 1);
        }
        const FBX::MeshRecord& record = *returning.GetMesh(0);
        ASSERT_FALSE(record.uvSets.empty());
        const std::pair<const char*, std::pair<const void*, size_t>> arrays[] = {
                {"points", {record.points.data(), record.points.size() * sizeof(float)}},
                {"corner indices", {record.cornerIndices.data(), record.cornerIndices.size() * sizeof(int32_t)}},
                {"normals", {record.normals.data(), record.normals.size() * sizeof(float)}},
                {"UVs", {record.uvSets[0].uvs.data(), record.uvSets[0].uvs.size() * sizeof(float)}},
                {"polygon sizes", {record.polygonSizes.data(), record.polygonSizes.size() * sizeof(int32_t)}},
        };
        for (const auto& [name, array] : arrays) {
            const auto [resident, whole] = RecordResidentPages(array.first, array.second);
            EXPECT_GE(whole, size_t(2) * size_t(sysconf(_SC_PAGESIZE))) << name;
            EXPECT_EQ(resident, whole) << name;
        }

        struct Build {
            RecordingHandler* handler = new RecordingHandler();
            Object* object = new Object();
            std::deque<BoneRecord> bones;
            ~Build()
            {
                object->Release();
                handler->Release();
            }
        };
        auto build = [&](FBXFile& file, Build& out, const std::function<void(size_t)>& read) {
            out.handler->m_properties.m_retainVertexData = 1;
            std::vector<const FBX::MeshRecord*> meshes{file.GetMesh(0)};
            std::vector<const Tessarine::ImportedScene::Material*> materials;
            for (int32_t m = 0; m < file.GetNumMaterials(); ++m) materials.push_back(file.GetMaterial(m));
            return ImportedSceneBuilder::BuildObject(*out.object, meshes, materials, path, out.bones, out.handler,
                                                     "FBXFile", read);
        };
        Build returned, kept;
        std::vector<std::string> stillResident;
        int reads = 0;
        ASSERT_TRUE(build(returning, returned, [&](size_t) {
            ++reads;
            for (const auto& [name, array] : arrays)
                if (RecordResidentPages(array.first, array.second).first != 0) stillResident.push_back(name);
        }));
        ASSERT_TRUE(build(keeping, kept, nullptr));
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(stillResident.empty()) << stillResident.front();
        ASSERT_EQ(returned.object->m_layers.size(), 1u);
        ASSERT_EQ(kept.object->m_layers.size(), 1u);
        ExpectSameLayers(*returned.object->m_layers[0], *kept.object->m_layers[0], "a record that keeps its arrays");
        const MeshGeometry& a = FbxRoadGeometry(*returned.object->m_layers[0]);
        const MeshGeometry& b = FbxRoadGeometry(*kept.object->m_layers[0]);
        EXPECT_EQ(FbxRoadStream<float>(a, 0, 3), FbxRoadStream<float>(b, 0, 3)) << "positions";
        EXPECT_EQ(FbxRoadStream<uint32_t>(a, 1, 1), FbxRoadStream<uint32_t>(b, 1, 1)) << "normals";
        EXPECT_EQ(FbxRoadStream<float>(a, 3, 2), FbxRoadStream<float>(b, 3, 2)) << "UVs";
    }
}

TEST(FBXObjectRoad, BlenderFilesKeepNamesWeightsAndRefuseBrokenFiles)
{
    {
        // Two materials of one name become Metal and Metal_0, each with its
        // own colour and its own mesh.
        FbxRoadLoad load(1.0f, false, false);
        load.object = load.handler->LoadObject(FixturePath("metal_twice_74.fbx"));
        ASSERT_NE(load.object, nullptr);
        ASSERT_EQ(load.object->m_subMaterials.size(), 2u);
        EXPECT_EQ(load.object->m_subMaterials[0]->m_name, "Metal");
        EXPECT_EQ(load.object->m_subMaterials[1]->m_name, "Metal_0");
        EXPECT_NEAR(load.object->m_subMaterials[0]->m_currentState.m_colour[2], 0.7f, 1e-5f);
        EXPECT_NEAR(load.object->m_subMaterials[1]->m_currentState.m_colour[2], 0.9f, 1e-5f);
        const ObjectLayer& layer = *load.object->m_layers.at(0);
        ASSERT_EQ(layer.m_meshes.size(), 2u);
        EXPECT_NE(layer.m_meshes[0]->m_material, layer.m_meshes[1]->m_material);
    }
    {
        // A set without a name is the layer's "Unnamed UVs".
        FbxRoadLoad load(1.0f, false, false);
        load.object = load.handler->LoadObject(FixturePath("unnamed_uvs_74.fbx"));
        ASSERT_NE(load.object, nullptr);
        const ObjectLayer& layer = *load.object->m_layers.at(0);
        EXPECT_EQ(layer.m_uvSetNames[0], "First");
        EXPECT_EQ(layer.m_uvSetNames[1], "Unnamed UVs");
        EXPECT_EQ(layer.m_uvSetNames[2], "");
    }
    {
        // 21 bones on point 0: the first 20 kept, one warning; point 1's
        // zero weight makes no entry.
        LogCapture log(true);
        FbxRoadLoad load(1.0f, false, false);
        load.object = load.handler->LoadObject(FixturePath("clusters_21_74.fbx"));
        ASSERT_NE(load.object, nullptr);
        const ObjectLayer& layer = *load.object->m_layers.at(0);
        const auto point0 = FbxRoadPointWeights(layer, 0);
        std::vector<std::string> names;
        for (const auto& [name, weight] : point0) names.push_back(name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> first20;
        for (int b = 0; b < 20; ++b) first20.push_back((b < 10 ? "Bone0" : "Bone") + std::to_string(b));
        EXPECT_EQ(names, first20);
        EXPECT_EQ(FbxRoadPointWeights(layer, 1), (std::vector<std::pair<std::string, float>>{{"Bone01", 1.0f}}));
        int warnings = 0;
        for (const LogRecord& record : log.Records()) warnings += record.message == "Warning: max bones per vertex limit hit";
        EXPECT_EQ(warnings, 1);
    }
    // A file cut short, and text: nothing loads, the reader says why (for
    // the resource's record to log).
    for (const char* name : {"broken_cut_74.fbx", "broken_text.fbx"}) {
        SCOPED_TRACE(name);
        LogCapture log(true);
        FbxRoadLoad load(1.0f, false, false);
        load.object = load.handler->LoadObject(FixturePath(name));
        EXPECT_EQ(load.object, nullptr);
        EXPECT_EQ(load.handler->GetLastLoadFailure().rfind("error 7: File is corrupted: ", 0), 0u)
                << load.handler->GetLastLoadFailure();
    }
}
