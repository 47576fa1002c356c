// A .c4d file as a "3D Object": the object the loader handler builds from a
// Cinema 4D cube matches the one it builds from the same cube written as
// OBJ (points, polygons, vertex instances, texture coordinates), and takes
// its material's colour and texture; a file that is no scene, or holds no
// polygon object, loads nothing.

#include "RecordingHandler.h"

#include "c4d/BridgeScenes.h"
#include "c4d/Mesh.h"
#include "resource/C4DFile.h"
#include "resource/Mesh.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderElements.h"
#include "resource/ObjectLayer.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/WeightTagData.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using namespace TessTest;
namespace Lib = Tessarine::c4dfile;

// Corners (x, y, z in -100 or 100) and faces of the cube, with per-corner
// texture coordinates (u, v) of each face's corners.
const int32_t kRoadFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
const float kRoadUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.25f}};

float RoadCoordinate(int32_t point, int32_t axis) { return point & (1 << axis) ? 100.0f : -100.0f; }

// The cube as a document: a red material with a bitmap, a texture tag of
// UVW projection and a UVW tag.
std::vector<uint8_t> RoadCubeDocument()
{
    using namespace C4DBridgeTest;
    auto* material = new Lib::Material;
    material->SetName(Named("Red"));
    material->SetChannelState(0, 1);
    material->GetDataContainer().SetVector(2100, Lib::GeVector(1.0, 0.0, 0.0));
    material->GetDataContainer().SetFloat(2101, 1.0);
    auto* bitmap = new Lib::BaseShader;
    Lib::GeFilename file;
    file.SetName(Named("red.png"));
    bitmap->GetDataContainer().SetFilename(Lib::kShaderBitmapFilename, file);
    material->GetShaders().InsertLast(bitmap);
    material->GetDataContainer().SetLink(8000, bitmap);

    std::vector<Lib::GeVector> points;
    for (int32_t i = 0; i < 8; ++i)
        points.emplace_back(RoadCoordinate(i, 0), RoadCoordinate(i, 1), RoadCoordinate(i, 2));
    std::vector<Lib::CPolygon> polygons;
    for (const auto& f : kRoadFaces) polygons.push_back(Lib::CPolygon{f[0], f[1], f[2], f[3]});
    Lib::BaseObject* cube = MakePolygonObject("Cube", points, polygons);
    auto* uvw = static_cast<Lib::UVWTag*>(AddTag(cube, Lib::kTagUVW));
    uvw->SetName(Named("UVW"));
    uvw->Resize(6);
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t c = 0; c < 4; ++c) uvw->SetCorner(f, c, Lib::GeVector(kRoadUV[c][0], kRoadUV[c][1], 0.0));
    auto* tag = static_cast<Lib::TextureTag*>(AddTag(cube, 5616));
    tag->SetMaterial(material);
    tag->GetDataContainer().SetInt32(1004, 6);

    Lib::BaseDocument document;
    document.GetMaterials()->InsertLast(material);
    document.GetObjects()->InsertLast(cube);
    return SaveDocument(document);
}

// The same cube as OBJ text. The bridge hands texture coordinates over
// with v turned (1 - v), as OBJ files hold them: "Flip UVs" turns them back
// on the Cinema 4D road, the OBJ road turns an OBJ's v by itself.
std::string RoadCubeObj()
{
    std::ostringstream text;
    for (int32_t i = 0; i < 8; ++i)
        text << "v " << RoadCoordinate(i, 0) << " " << RoadCoordinate(i, 1) << " " << RoadCoordinate(i, 2) << "\n";
    for (const auto& uv : kRoadUV) text << "vt " << uv[0] << " " << 1.0f - uv[1] << "\n";
    text << "usemtl Red\n";
    for (const auto& f : kRoadFaces)
        text << "f " << f[0] + 1 << "/1 " << f[1] + 1 << "/2 " << f[2] + 1 << "/3 " << f[3] + 1 << "/4\n";
    return text.str();
}

struct RoadLoad {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    explicit RoadLoad(float scale, bool flipUVs = true)
    {
        handler->m_properties.m_sceneScale = scale;
        handler->m_properties.m_flipUVs = flipUVs;
        handler->m_properties.m_retainVertexData = 1;
    }
    ~RoadLoad()
    {
        if (object) object->Release();
        handler->Release();
    }
};

const MeshGeometry& RoadGeometry(const ObjectLayer& layer)
{
    return *layer.m_meshes.at(0)->m_levels.at(0)->m_geometries.at(0);
}

std::vector<float> RoadStream(const MeshGeometry& geometry, uint32_t slot, uint32_t floatsPerVertex)
{
    const auto* stream = static_cast<const CpuVertexBuffer*>(geometry.GetStream(slot));
    std::vector<float> out;
    if (!stream) return out;
    for (uint32_t i = 0; i < geometry.m_numVertices * floatsPerVertex; ++i) out.push_back(stream->At<float>(i));
    return out;
}

} // namespace

TEST(C4DObjectRoad, ACubeMatchesTheSameCubeAsOBJ)
{
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.Disk("cube.c4d"), RoadCubeDocument()));
    folder.Write("cube.obj", RoadCubeObj());
    RoadLoad c4d(0.01f);
    RoadLoad obj(0.01f, false);
    c4d.object = c4d.handler->LoadObject(folder.Engine("cube.c4d"));
    obj.object = obj.handler->LoadObject(folder.Engine("cube.obj"));
    ASSERT_NE(c4d.object, nullptr);
    ASSERT_NE(obj.object, nullptr);

    ASSERT_EQ(c4d.object->m_layers.size(), 1u);
    const ObjectLayer& a = *c4d.object->m_layers[0];
    const ObjectLayer& b = *obj.object->m_layers[0];
    EXPECT_EQ(a.m_name, "Cube");
    EXPECT_EQ(a.m_layerId, 0);
    EXPECT_EQ(a.m_numPoints, b.m_numPoints);
    ASSERT_EQ(a.m_pointSkin.size(), 8u);
    EXPECT_FLOAT_EQ(a.m_boundsMax[0], 1.0f);
    ASSERT_NE(a.m_polygonData, nullptr);
    ASSERT_NE(b.m_polygonData, nullptr);
    EXPECT_EQ(a.m_polygonData->m_polygons.size(), 6u);
    // Points are numbered in order of first use: every corner of every
    // polygon stands where the OBJ cube's does.
    const auto& cornersA = a.m_polygonData->m_pointIndices;
    const auto& cornersB = b.m_polygonData->m_pointIndices;
    ASSERT_EQ(cornersA.size(), cornersB.size());
    for (size_t c = 0; c < cornersA.size(); ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(a.m_pointSkin.at(size_t(cornersA[c])).m_position[k],
                            b.m_pointSkin.at(size_t(cornersB[c])).m_position[k])
                << c << " " << k;

    ASSERT_EQ(a.m_meshes.size(), b.m_meshes.size());
    const MeshGeometry& ga = RoadGeometry(a);
    const MeshGeometry& gb = RoadGeometry(b);
    EXPECT_EQ(ga.m_numVertices, gb.m_numVertices);
    EXPECT_EQ(ga.m_numVertices, 24u); // four texture corners on each face's own normal
    EXPECT_EQ(ga.m_numTriangles, gb.m_numTriangles);
    EXPECT_EQ(static_cast<const CpuIndexBuffer*>(ga.GetIndexBuffer())->Indices(),
              static_cast<const CpuIndexBuffer*>(gb.GetIndexBuffer())->Indices());
    const std::vector<float> uvA = RoadStream(ga, 3, 2);
    const std::vector<float> uvB = RoadStream(gb, 3, 2);
    ASSERT_EQ(uvA.size(), uvB.size());
    for (size_t i = 0; i < uvA.size(); ++i) EXPECT_NEAR(uvA[i], uvB[i], 1e-6f) << i;
    // The document's v = 0.25 reaches the stream as the OBJ's does.
    EXPECT_NE(std::find(uvA.begin(), uvA.end(), 0.25f), uvA.end());

    // The material: named and coloured as the document's, with its bitmap.
    ASSERT_EQ(c4d.object->m_subMaterials.size(), 1u);
    const SubMaterial& red = *c4d.object->m_subMaterials[0];
    EXPECT_EQ(red.m_name, "Red");
    EXPECT_FLOAT_EQ(red.m_smoothingAngle, 90.0f);
    EXPECT_EQ(std::vector<float>(red.m_currentState.m_colour, red.m_currentState.m_colour + 4),
              (std::vector<float>{1, 0, 0, 1}));
    const Core::BaseTexture* texture = red.m_currentState.m_textures[MaterialShadingState::kColourTexture].m_texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "red.png");
    EXPECT_EQ(red.m_loadedState.m_colour[0], 1.0f);
    EXPECT_EQ(a.m_meshes[0]->m_material, c4d.object->m_materials.at(0));
    std::vector<std::string> files;
    c4d.object->GetTextureFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"red.png"}));
}

TEST(C4DObjectRoad, FilesWithoutPolygonObjectsLoadNothing)
{
    TempFolder folder;
    folder.Write("text.c4d", "not a scene at all");
    {
        Lib::BaseDocument empty;
        empty.GetObjects()->InsertLast(C4DBridgeTest::MakeObject(5140, "Only a null"));
        ASSERT_TRUE(WriteBytes(folder.Disk("empty.c4d"), C4DBridgeTest::SaveDocument(empty)));
    }
    for (const char* name : {"text.c4d", "empty.c4d", "absent.c4d"}) {
        LogCapture log(true);
        RoadLoad load(1.0f);
        load.object = load.handler->LoadObject(folder.Engine(name));
        EXPECT_EQ(load.object, nullptr) << name;
    }
    // Without import properties the object says so.
    RecordingHandler* bare = new RecordingHandler();
    bare->SetImportProperties(nullptr);
    LogCapture log(true);
    Object* object = bare->CreateObject();
    EXPECT_FALSE(object->LoadCinema4D(folder.Engine("empty.c4d"), bare));
    EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    object->Release();
    bare->Release();
}

namespace {

// A square (points 0..3 in the z = 0 plane at x, y in 0 or 100) as a quad,
// a 2-corner polygon 0-1 and a triangle 1-2-3 that shares the square's
// corners, each corner's coordinates (x / 100, 0.25 + y / 400): equal at
// shared points.
struct PolygonsCase {
    const char* what;
    bool flip;
    bool unweld;
    bool coordinates;
    int32_t projection; // -1: no texture tag
    // expected
    float uv1[2];         // point 1's coordinates (latest corner)
    uint32_t instances;   // vertex instances made
};

struct PolygonsRun {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = new Object();
    TestLayer* layer = new TestLayer(object);
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    std::vector<LoadPoint> points{4};
    ~PolygonsRun()
    {
        delete layer;
        object->Release();
        scratch->Release();
        handler->Release();
    }
};

} // namespace

TEST(C4DObjectRoad, PolygonsTakeCoordinatesProjectionsAndWeldingAsAsked)
{
    namespace C4D = Tessarine::TessarineC4D;
    const PolygonsCase cases[] = {
        {"per-corner coordinates", false, false, true, -1, {1.0f, 0.25f}, 4},
        {"flipped", true, false, true, -1, {1.0f, 0.75f}, 4},
        {"unwelded", false, true, true, -1, {1.0f, 0.25f}, 7},
        {"no coordinates, no tag", false, false, false, -1, {0.0f, 0.0f}, 4},
        // x and z of the point as stored, whatever the tag's placement.
        {"projection 2", false, false, true, 2, {100.0f, 0.0f}, 4},
        {"projection 4", false, false, false, 4, {100.0f, 0.0f}, 4},
    };
    for (const PolygonsCase& c : cases) {
        C4D::Mesh mesh;
        mesh.m_points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
        mesh.m_cornersPerPolygon = {4, 2, 3};
        mesh.m_cornerIndices = {0, 1, 2, 3, 0, 1, 1, 2, 3};
        if (c.coordinates)
            for (int32_t index : mesh.m_cornerIndices) {
                const C4D::Float3& p = mesh.m_points[size_t(index)];
                mesh.m_cornerUVWs.push_back({p.x / 100.0f, 0.25f + p.y / 400.0f, 0.0f});
            }
        C4D::TextureRecord tag;
        tag.mapping = c.projection;
        tag.offset1011 = {7, 8, 9};
        tag.vector1012 = {3, 3, 3};
        if (c.projection >= 0) mesh.m_textureRecords.push_back(&tag);

        PolygonsRun run;
        run.scratch->Reset();
        for (size_t i = 0; i < 4; ++i)
            run.points[i].Reset(mesh.m_points[i].x, mesh.m_points[i].y, mesh.m_points[i].z);
        PolygonList list(3, 9);
        C4DFile file;
        file.BuildPolygons(run.layer, list, mesh, 0, run.points.data(), c.unweld, c.flip, run.handler);

        // The 2-corner polygon leaves corners on its points, no record.
        EXPECT_EQ(list.m_numPolygons, 2u) << c.what;
        EXPECT_EQ(list.m_polygons[0].m_numVertices, 4u) << c.what;
        EXPECT_EQ(list.m_polygons[1].m_numVertices, 3u) << c.what;
        int corners = 0;
        for (const PointCorner* corner = run.points[0].m_corners; corner; corner = run.scratch->GetNextCorner(*corner))
            ++corners;
        EXPECT_EQ(corners, 2) << c.what;
        const PointCorner* latest = run.points[1].m_corners;
        ASSERT_NE(latest, nullptr) << c.what;
        ASSERT_NE(run.points[1].m_instances, nullptr) << c.what;
        EXPECT_FLOAT_EQ(run.points[1].m_instances->m_uv[0][0], c.uv1[0]) << c.what;
        EXPECT_FLOAT_EQ(run.points[1].m_instances->m_uv[0][1], c.uv1[1]) << c.what;
        EXPECT_FLOAT_EQ(latest->m_normal[2], 1.0f) << c.what; // the face normal without normals
        EXPECT_EQ(run.scratch->GetNumVertexInstances(), c.instances) << c.what;
    }
}

TEST(C4DObjectRoad, PointLevelFramesReachTheLayerAtTheSceneScale)
{
    namespace C4D = Tessarine::TessarineC4D;
    C4D::Mesh mesh;
    mesh.m_points = {{0, 0, 0}, {100, 0, 0}};
    for (float t : {0.0f, 0.5f}) {
        C4D::PlaFrame frame;
        frame.points = {{0, t * 200, 0}, {100, 0, -t * 100}};
        frame.pointCount = 2;
        frame.time = t;
        mesh.m_plaFrames.push_back(frame);
    }
    RecordingHandler* handler = new RecordingHandler();
    handler->m_properties.m_sceneScale = 0.5f;
    Object* object = new Object();
    TestLayer layer(object);
    C4DFile file;
    file.BuildPointAnimation(&layer, mesh, handler);
    ASSERT_NE(layer.m_pointAnimation, nullptr);
    EXPECT_EQ(layer.m_pointAnimation->m_numFrames, 2);
    EXPECT_EQ(layer.m_pointAnimation->m_numPoints, 2);
    EXPECT_EQ(layer.m_pointAnimation->m_frameTimes, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_EQ(layer.m_pointAnimation->m_positions, (std::vector<float>{0, 0, 0, 50, 0, 0, 0, 50, 0, 50, 0, -25}));

    // Without frames, nothing; without import properties, a log record.
    TestLayer still(object);
    file.BuildPointAnimation(&still, C4D::Mesh{}, handler);
    EXPECT_EQ(still.m_pointAnimation, nullptr);
    handler->SetImportProperties(nullptr);
    LogCapture log(true);
    file.BuildPointAnimation(&still, mesh, handler);
    EXPECT_EQ(still.m_pointAnimation, nullptr);
    EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    object->Release();
    handler->Release();
}

namespace {

// A quad (points 0..3) skinned by a weight tag of jointCount joints "J0",
// "J1", ...; weights[j] lists joint j's (point, weight) pairs.
struct SkinJointWeights {
    std::vector<std::pair<int32_t, uint16_t>> pairs;
};

std::vector<uint8_t> SkinDocument(const std::vector<SkinJointWeights>& joints)
{
    using namespace C4DBridgeTest;
    Lib::BaseDocument document;
    Lib::BaseObject* quad = MakePolygonObject("Skinned", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                              {Lib::CPolygon{0, 1, 2, 3}});
    auto* data = dynamic_cast<Lib::WeightTagData*>(AddTag(quad, 1019365)->GetTagData());
    if (!data) return {};
    document.GetObjects()->InsertLast(quad);
    for (size_t j = 0; j < joints.size(); ++j) {
        const std::string name = "J" + std::to_string(j);
        Lib::BaseObject* joint = MakeObject(1019362, name.c_str());
        document.GetObjects()->InsertLast(joint);
        if (!data->GetJoints().Append()) return {};
        Lib::WeightTagJoint* entry = data->GetJoints().Get(int32_t(j));
        if (!entry->MakeLinks()) return {};
        entry->jointLink->SetLink(joint);
        std::vector<int32_t> points;
        std::vector<uint16_t> values;
        for (const auto& [point, value] : joints[j].pairs) {
            points.push_back(point);
            values.push_back(value);
        }
        if (!points.empty() && !entry->weights.SetWeights(points.data(), values.data(), int32_t(points.size())))
            return {};
    }
    return SaveDocument(document);
}

// A point's weights as the layer's weight-map table lists them: the names of
// the maps in entry order.
std::vector<std::string> SkinPointMaps(const ObjectLayer& layer, int32_t point)
{
    std::vector<std::string> names;
    const WeightMapTable& table = *layer.m_weightMaps;
    const int32_t count = table.m_pointEntries.at(size_t(point) * 2);
    const int32_t first = table.m_pointEntries.at(size_t(point) * 2 + 1);
    for (int32_t e = first; e < first + count; ++e)
        names.push_back(table.m_names.at(size_t(table.m_entries.at(size_t(e) * 2))));
    return names;
}

std::vector<std::string> SkinMeshBones(const ObjectLayer& layer)
{
    std::vector<std::string> names;
    for (const auto& mesh : layer.m_meshes)
        for (const MeshBoneReference& reference : mesh->m_boneReferences)
            if (!reference.m_weightMapName.empty()) names.push_back(reference.m_weightMapName);
    return names;
}

} // namespace

// The joints of a weight tag become the layer's bones: each point lists the
// joints that weigh it (none for a zero weight) and keeps their weights.
TEST(C4DObjectRoad, WeightTagJointsBecomeBonesWithPerPointWeights)
{
    TempFolder folder;
    // J0 weighs points 0 (full) and 1 (a quarter); J1 weighs point 0 (half)
    // and point 3; point 2 is listed with a zero weight.
    const std::vector<uint8_t> bytes =
        SkinDocument({{{{0, 65535}, {1, 16384}, {2, 0}}}, {{{0, 32768}, {3, 65535}}}});
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(WriteBytes(folder.Disk("skin.c4d"), bytes));
    RoadLoad load(1.0f);
    LogCapture log(true);
    load.object = load.handler->LoadObject(folder.Engine("skin.c4d"));
    ASSERT_NE(load.object, nullptr);
    ASSERT_EQ(load.object->m_layers.size(), 1u);
    const ObjectLayer& layer = *load.object->m_layers[0];
    EXPECT_EQ(SkinMeshBones(layer), (std::vector<std::string>{"J0", "J1"}));
    ASSERT_NE(layer.m_weightMaps, nullptr);
    const std::vector<std::string> expected[4] = {{"J0", "J1"}, {"J0"}, {}, {"J1"}};
    for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(SkinPointMaps(layer, p), expected[p]) << p;

    // The skin records hold the joints' weights on two distinct bones.
    ASSERT_EQ(layer.m_pointSkin.size(), 4u);
    const PointSkinRecord& both = layer.m_pointSkin[0];
    EXPECT_NEAR(both.m_weights[0], 1.0f, 1e-4f);
    EXPECT_NEAR(both.m_weights[1], 0.5f, 1e-4f);
    EXPECT_NE(both.m_bones[0], both.m_bones[1]);
    EXPECT_NEAR(layer.m_pointSkin[1].m_weights[0], 0.25f, 1e-4f);
    EXPECT_FALSE(log.Contains("Missing Bone"));
}

// A point weighed by 21 joints keeps the first 20.
TEST(C4DObjectRoad, APointKeepsAtMostTwentyJointWeights)
{
    TempFolder folder;
    std::vector<SkinJointWeights> joints(21);
    for (auto& joint : joints) joint.pairs = {{0, 65535}, {1, 65535}, {2, 65535}, {3, 65535}};
    const std::vector<uint8_t> bytes = SkinDocument(joints);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(WriteBytes(folder.Disk("many.c4d"), bytes));
    RoadLoad load(1.0f);
    LogCapture log(true);
    load.object = load.handler->LoadObject(folder.Engine("many.c4d"));
    ASSERT_NE(load.object, nullptr);
    const ObjectLayer& layer = *load.object->m_layers.at(0);
    ASSERT_NE(layer.m_weightMaps, nullptr);
    // The streams order equal weights as they like: compare as sets.
    std::vector<std::string> first20;
    for (int32_t j = 0; j < 20; ++j) first20.push_back("J" + std::to_string(j));
    std::sort(first20.begin(), first20.end());
    for (int32_t p = 0; p < 4; ++p) {
        std::vector<std::string> maps = SkinPointMaps(layer, p);
        std::sort(maps.begin(), maps.end());
        EXPECT_EQ(maps, first20) << p;
    }
    std::vector<std::string> bones = SkinMeshBones(layer);
    std::sort(bones.begin(), bones.end());
    EXPECT_EQ(bones, first20);
}
