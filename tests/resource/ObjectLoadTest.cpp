// Objects built from OBJ files through a recording loader handler: layers,
// materials, render meshes, vertex streams and the CPU-side data.

#include "RecordingHandler.h"

#include "resource/Mesh.h"
#include "resource/ObjectLoadHelpers.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace {

using namespace TessTest;

// A unit square of two triangles sharing the edge 1-3, and a triangle of
// another material in a second group.
const char* const kTwoGroups = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 5\n"
                               "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                               "g first\nusemtl red\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
                               "g second\nusemtl blue\nf 1 2 5\n";
// (Point 5 lies straight above point 1: the second group's triangle stands
// at right angles to the square and does not smooth into it.)

struct Loaded {
    TempFolder folder;
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    ~Loaded()
    {
        if (object) object->Release();
        handler->Release();
    }
    bool Load(const std::string& text, const std::string& name = "model.obj")
    {
        folder.Write(name, text);
        if (object) object->Release();
        object = handler->LoadObject(folder.Engine(name));
        return object != nullptr;
    }
    const CpuVertexBuffer& Stream(const MeshGeometry& geometry, uint32_t slot)
    {
        return *static_cast<const CpuVertexBuffer*>(geometry.GetStream(slot));
    }
};

const MeshGeometry& OnlyGeometry(const Mesh& mesh)
{
    EXPECT_EQ(mesh.GetNumSubdivisionLevels(), 1u);
    EXPECT_EQ(mesh.m_levels[0]->m_geometries.size(), 1u);
    return *mesh.m_levels[0]->m_geometries[0];
}

std::vector<uint32_t> Indices(const MeshGeometry& geometry)
{
    return static_cast<const CpuIndexBuffer*>(geometry.GetIndexBuffer())->Indices();
}

TEST(ObjectLoadTest, OneLayerWithAMeshPerMaterial)
{
    Loaded loaded;
    ASSERT_TRUE(loaded.Load(kTwoGroups));
    Object& object = *loaded.object;
    EXPECT_EQ(object.m_name, loaded.folder.Engine("model.obj"));
    ASSERT_EQ(object.m_subMaterials.size(), 2u);
    EXPECT_EQ(object.m_subMaterials[0]->m_name, "red");
    EXPECT_EQ(object.m_subMaterials[1]->m_name, "blue");
    EXPECT_FLOAT_EQ(object.m_subMaterials[0]->m_smoothingAngle, 90.0f);
    EXPECT_EQ(object.m_subMaterials[0]->m_currentState.m_textures[0].m_texture, loaded.handler->m_defaultTexture);
    ASSERT_EQ(object.m_materials.size(), 2u);
    EXPECT_EQ(object.m_materials[1]->m_subMaterials[0], object.m_subMaterials[1]);

    ASSERT_EQ(object.m_layers.size(), 1u);
    const ObjectLayer& layer = *object.m_layers[0];
    EXPECT_EQ(layer.m_name, "Layer1");
    EXPECT_EQ(layer.m_layerId, 0);
    EXPECT_EQ(layer.m_numPoints, 5);
    EXPECT_EQ(layer.m_subMaterials.size(), 2u);
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    EXPECT_EQ(layer.m_materials.size(), 2u);
    // Bounds of all meshes: the square and the point above it.
    EXPECT_EQ(std::vector<float>(layer.m_boundsMin, layer.m_boundsMin + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(layer.m_boundsMax, layer.m_boundsMax + 3), (std::vector<float>{1, 1, 5}));

    const Mesh* square = layer.m_meshes[0]->m_material == object.m_materials[0] ? layer.m_meshes[0].get()
                                                                                 : layer.m_meshes[1].get();
    const MeshGeometry& geometry = OnlyGeometry(*square);
    EXPECT_EQ(static_cast<const TestGeometry&>(geometry).m_createCalls, 1);
    EXPECT_EQ(geometry.m_numTriangles, 2u);
    EXPECT_EQ(geometry.m_numPolygons, 2u);
    EXPECT_EQ(geometry.m_numCorners, 6u);
    EXPECT_EQ(geometry.m_numVertices, 4u);
    EXPECT_EQ(geometry.m_numSourcePoints, 5u);
    EXPECT_EQ(Indices(geometry), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(geometry.m_corners, (Tessarine::Platform::Os::UnzeroedVector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(geometry.m_polygonSizes, (Tessarine::Platform::Os::UnzeroedVector<int32_t>{3, 3}));
    for (uint32_t slot : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 22u, 23u, 24u, 25u}) EXPECT_NE(geometry.GetStream(slot), nullptr) << slot;
    EXPECT_EQ(geometry.GetStream(4), geometry.GetStream(3)); // no separate second UV channel
    EXPECT_EQ(geometry.GetStream(6), nullptr);
    EXPECT_EQ(geometry.GetStream(11), nullptr);
    // Flat square facing +z: packed normal (0, 0, 1), white, point ids.
    EXPECT_EQ(loaded.Stream(geometry, 1).At<uint32_t>(0), 0x007F7FFFu);
    EXPECT_EQ(loaded.Stream(geometry, 2).At<uint32_t>(0), 0xFFFFFFFFu);
    EXPECT_EQ(loaded.Stream(geometry, 24).At<int32_t>(3), 3);
    // Point normals gather the polygons of every group: point 3 lies only in
    // the first one.
    EXPECT_EQ(loaded.Stream(geometry, 22).At<uint32_t>(3), 0x007F7FFFu);
    EXPECT_FLOAT_EQ(loaded.Stream(geometry, 3).At<float>(2 * 2), 1.0f); // vertex 2 has (1, 1)
    EXPECT_FLOAT_EQ(loaded.Stream(geometry, 0).At<float>(2 * 3 + 1), 1.0f);

    // The retained CPU side: every polygon and one skin record per point.
    ASSERT_NE(layer.m_polygonData, nullptr);
    EXPECT_EQ(layer.m_polygonData->m_polygons.size(), 3u);
    EXPECT_EQ(layer.m_pointSkin.size(), 5u);
    EXPECT_FLOAT_EQ(layer.m_pointSkin[4].m_position[2], 5.0f);
    EXPECT_EQ(layer.m_polygonData->m_pointIndices,
              (Tessarine::Platform::Os::UnzeroedVector<int32_t>{0, 1, 2, 0, 2, 3, 0, 1, 4}));
}

TEST(ObjectLoadTest, ImportOptionsChangePositionsWindingAndTextureCoordinates)
{
    Loaded loaded;
    loaded.handler->m_properties.m_sceneScale = 2.0f;
    loaded.handler->m_properties.m_flipZAxis = 1;
    loaded.handler->m_properties.m_flipUVs = 1;
    ASSERT_TRUE(loaded.Load("v 1 2 3\nv 4 5 6\nv 7 8 10\nvt 0.25 0.25\nf 1/1 2/1 3/1\n"));
    const ObjectLayer& layer = *loaded.object->m_layers[0];
    EXPECT_EQ(layer.m_pointSkin[0].m_position[0], 2.0f);
    EXPECT_EQ(layer.m_pointSkin[0].m_position[1], 4.0f);
    EXPECT_EQ(layer.m_pointSkin[0].m_position[2], -6.0f);
    EXPECT_EQ(layer.m_polygonData->m_pointIndices, (Tessarine::Platform::Os::UnzeroedVector<int32_t>{2, 1, 0}));
    // An OBJ's v runs up the picture, the texture's rows down: v = 0.25 is
    // stored as 0.75, and "Flip UVs" keeps the file's 0.25.
    ASSERT_NE(layer.m_polygonData->CornerUv(0, 0), nullptr);
    EXPECT_FLOAT_EQ(layer.m_polygonData->CornerUv(0, 0)[1], 0.25f);
    Loaded plain;
    ASSERT_TRUE(plain.Load("v 1 2 3\nv 4 5 6\nv 7 8 10\nvt 0.25 0.25\nf 1/1 2/1 3/1\n"));
    ASSERT_NE(plain.object->m_layers[0]->m_polygonData->CornerUv(0, 0), nullptr);
    EXPECT_FLOAT_EQ(plain.object->m_layers[0]->m_polygonData->CornerUv(0, 0)[1], 0.75f);
}

TEST(ObjectLoadTest, WeldingAndEdgeQuads)
{
    struct Case {
        const char* name;
        uint32_t unweld, edgeQuads;
        uint32_t vertices, indices;
    };
    // Two quads sharing the edge 2-3; texture coordinates differ across it,
    // so the shared points carry two vertex instances each.
    const Case cases[] = {
        {"welded", 0, 0, 8, 12},
        {"unwelded", 1, 0, 8, 12},
        {"edge quad", 0, 1, 8, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        loaded.handler->m_properties.m_unweldVertices = c.unweld;
        loaded.handler->m_properties.m_convertEdgesToQuads = c.edgeQuads;
        ASSERT_TRUE(loaded.Load("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nvt 0 0\nvt 1 1\n"
                                "f 1/1 2/1 3/1 4/1\nf 2/2 5/2 6/2 3/2\n"));
        const MeshGeometry& geometry = OnlyGeometry(*loaded.object->m_layers[0]->m_meshes[0]);
        EXPECT_EQ(geometry.m_numVertices, c.vertices);
        const std::vector<uint32_t> indices = Indices(geometry);
        ASSERT_EQ(indices.size(), c.indices);
        if (c.edgeQuads) {
            // The quad follows the first polygon's triangles; its corners lie
            // pairwise on the shared edge's two points.
            const auto& points = loaded.Stream(geometry, 24);
            std::multiset<int32_t> quadPoints;
            for (size_t i = 6; i < 12; ++i) quadPoints.insert(points.At<int32_t>(indices[i]));
            EXPECT_EQ(quadPoints, (std::multiset<int32_t>{1, 1, 1, 2, 2, 2}));
        }
    }

    // A welded triangle pair shares its edge's vertices; unwelded it does not.
    for (uint32_t unweld : {0u, 1u}) {
        Loaded loaded;
        loaded.handler->m_properties.m_unweldVertices = unweld;
        ASSERT_TRUE(loaded.Load("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n"));
        EXPECT_EQ(OnlyGeometry(*loaded.object->m_layers[0]->m_meshes[0]).m_numVertices, unweld ? 6u : 4u);
    }
}

TEST(ObjectLoadTest, NormalsSmoothAcrossEdgesBelowEightyDegrees)
{
    struct Case {
        float height; // of the second triangle's far point above the first's plane
        bool smoothed;
    };
    // Fold angles: about 45 degrees (smoothed) and about 84 degrees (kept).
    for (const Case& c : {Case{1.0f, true}, Case{10.0f, false}}) {
        Loaded loaded;
        const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv -1 0 " + std::to_string(c.height) + "\nf 1 2 3\nf 1 3 4\n";
        ASSERT_TRUE(loaded.Load(text));
        const MeshGeometry& geometry = OnlyGeometry(*loaded.object->m_layers[0]->m_meshes[0]);
        const std::vector<uint32_t> indices = Indices(geometry);
        const auto& normals = loaded.Stream(geometry, 1);
        // Corner 0 of both triangles is point 0: the same normal only when smoothed.
        EXPECT_EQ(normals.At<uint32_t>(indices[0]) == normals.At<uint32_t>(indices[3]), c.smoothed) << c.height;
        EXPECT_EQ(geometry.m_numVertices, 6u);
    }
}

TEST(ObjectLoadTest, FailuresLeaveNothing)
{
    TessTest::LogCapture log(true);
    Loaded loaded;
    EXPECT_FALSE(loaded.Load("# no positions\nf 1 2 3\n"));

    // Positions without faces: an object with an empty layer and no materials.
    ASSERT_TRUE(loaded.Load("v 1 2 3\n", "points.OBJ"));
    EXPECT_TRUE(loaded.object->m_subMaterials.empty());
    EXPECT_TRUE(loaded.object->m_materials.empty());
    ASSERT_EQ(loaded.object->m_layers.size(), 1u);
    EXPECT_TRUE(loaded.object->m_layers[0]->m_meshes.empty());

    // Without import properties nothing is read.
    RecordingHandler* bare = new RecordingHandler();
    bare->SetImportProperties(nullptr);
    Object* object = bare->CreateObject();
    loaded.folder.Write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    EXPECT_FALSE(object->LoadOBJ(loaded.folder.Engine("tri.obj"), bare));
    EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    EXPECT_TRUE(object->m_layers.empty());
    object->Release();
    bare->Release();

    // A face line without corners, first in its group.
    ASSERT_TRUE(loaded.Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf  \nf 1 2 3\n", "empty_face.obj"));
    EXPECT_EQ(loaded.object->m_layers[0]->m_meshes.size(), 1u);

    // An .fbx file the FBX reader cannot read fails with the reader's reason.
    log.Clear();
    EXPECT_FALSE(loaded.Load("FBX", "model.fbx"));
    EXPECT_FALSE(log.Contains("cannot be loaded yet"));
    EXPECT_EQ(loaded.handler->GetLastLoadFailure().rfind("error 7: File is corrupted", 0), 0u)
            << loaded.handler->GetLastLoadFailure();
    // A LightWave object that cannot be read.
    EXPECT_FALSE(loaded.handler->LoadObject(loaded.folder.Engine("missing.lwo")));
}

TEST(ObjectLoadTest, GeneratedDefaultTexturesAreNotTextureFiles)
{
    Loaded loaded;
    ASSERT_TRUE(loaded.Load(kTwoGroups));
    std::vector<std::string> files;
    loaded.object->GetTextureFiles(files);
    EXPECT_TRUE(files.empty());
}

} // namespace

// A layer's corners hold their values once a vertex: corners of one point
// alike in every value share one row, a UV seam or a hard edge gives the
// point a row for each side, and every corner reads the values its face
// gave it.
TEST(ObjectLoadTest, CornersShareTheRowsOfTheirVertices)
{
    const char* const kPoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\nvt 0.25 0.75\n";
    const struct {
        const char* name;
        const char* faces;
        size_t rows; // the corners' distinct vertices
    } cases[] = {
        {"a smooth square", "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n", 4},
        {"a UV seam on the shared edge", "f 1/1 2/2 3/3\nf 1/5 3/6 4/4\n", 6},
        {"a hard edge (the fold)", "f 1/1 2/2 3/3\nf 1/1 3/3 5/4\ns off\n", 6},
        {"every corner of its own", "f 1/1 2/2 3/3\nf 4/4 5/5 1/6\n", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        ASSERT_TRUE(loaded.Load(std::string(kPoints) + c.faces));
        const LayerPolygonData& data = *loaded.object->m_layers.at(0)->m_polygonData;
        ASSERT_EQ(data.GetNumCorners(), 6u);
        ASSERT_EQ(data.m_valueIndices.size(), 6u);
        const size_t rows = data.m_uv0.size() / 2;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(data.m_normals.size(), rows * 3);
        EXPECT_EQ(data.m_tangents.size(), rows * 4);
        // The UV each face gave each of its points, by the source's faces.
        std::vector<std::pair<int32_t, std::array<float, 2>>> expected;
        {
            const float vt[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}, {0.25f, 0.75f}};
            int point = 0, uv = 0;
            for (const char* at = c.faces; *at; ++at)
                if (std::sscanf(at, " %d/%d", &point, &uv) == 2 && (at == c.faces || at[-1] == ' ')) {
                    expected.push_back({point - 1, {vt[uv - 1][0], vt[uv - 1][1]}});
                    while (at[1] && at[1] != ' ' && at[1] != '\n') ++at;
                }
        }
        ASSERT_EQ(expected.size(), 6u);
        for (size_t p = 0; p < data.m_polygons.size(); ++p) {
            const LayerPolygonData::Polygon& polygon = data.m_polygons[p];
            for (int32_t k = 0; k < polygon.m_numCorners; ++k) {
                const size_t corner = polygon.m_firstCorner + uint32_t(k);
                const int32_t point = data.m_pointIndices[corner];
                // The corner's face is the polygon's of the same number.
                auto given = std::find_if(expected.begin() + long(3 * p), expected.begin() + long(3 * p + 3),
                                          [&](const auto& e) { return e.first == point; });
                ASSERT_NE(given, expected.begin() + long(3 * p + 3)) << "corner " << corner;
                const float* uv = data.CornerUv(0, corner);
                ASSERT_NE(uv, nullptr);
                EXPECT_EQ(uv[0], given->second[0]) << "corner " << corner;
                EXPECT_EQ(uv[1], 1.0f - given->second[1]) << "corner " << corner; // v turned down the picture
                ASSERT_NE(data.CornerNormal(corner), nullptr);
                ASSERT_NE(data.CornerTangent(corner), nullptr);
                EXPECT_EQ(data.CornerUv(1, corner), nullptr) << "no second UV set";
            }
        }
        // Corners of one row are of one point.
        std::map<uint32_t, int32_t> pointOfRow;
        for (size_t corner = 0; corner < 6; ++corner) {
            const auto [it, made] = pointOfRow.insert({data.ValueOf(corner), data.m_pointIndices[corner]});
            EXPECT_EQ(it->second, data.m_pointIndices[corner]) << "corner " << corner;
        }
        EXPECT_EQ(pointOfRow.size(), c.rows);
    }
}

// Vectors made unit length together are each the bits of Normalise alone:
// a zero vector, a negative zero, one whose squares underflow to a zero
// length (left as it is), one whose length overflows (to zeros), a NaN and
// an infinity among ordinary ones, in every lane and every count.
TEST(ObjectLoadHelpers, VectorsMadeUnitLengthTogetherKeepEachOnesOwnBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::array<std::array<float, 3>, 12> table = {{
        {0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, -0.0f},
        {1e-30f, 0.0f, -2e-25f},
        {3e19f, -4e19f, 1e20f},
        {nan, 1.0f, 0.0f},
        {0.0f, inf, 1.0f},
        {0.3f, -0.7f, 0.2f},
        {1.0f, 2.0f, 3.0f},
        {-5e-20f, 7e-20f, 1e-19f},
        {0.57735026f, 0.57735026f, 0.57735026f},
        {123456.7f, -0.001f, 42.0f},
        {1.0f, 0.0f, 0.0f},
    }};
    const auto bits = [](const float (&v)[3]) {
        std::array<uint32_t, 3> out;
        std::memcpy(out.data(), v, sizeof(v));
        return out;
    };
    const auto check = [&](auto count, size_t first) {
        constexpr int kCount = decltype(count)::value;
        float each[kCount][3], alone[kCount][3];
        float* vectors[kCount];
        for (int k = 0; k < kCount; ++k) {
            const auto& row = table[(first + size_t(k)) % table.size()];
            for (int c = 0; c < 3; ++c) each[k][c] = alone[k][c] = row[size_t(c)];
            vectors[k] = each[k];
            ObjectLoadHelpers::Normalise(alone[k]);
        }
        ObjectLoadHelpers::NormaliseEach(vectors);
        for (int k = 0; k < kCount; ++k)
            EXPECT_EQ(bits(each[k]), bits(alone[k])) << kCount << " vectors from row " << first << ", lane " << k;
    };
    for (size_t first = 0; first < table.size(); ++first) {
        check(std::integral_constant<int, 1>(), first);
        check(std::integral_constant<int, 2>(), first);
        check(std::integral_constant<int, 3>(), first);
        check(std::integral_constant<int, 4>(), first);
    }
}
