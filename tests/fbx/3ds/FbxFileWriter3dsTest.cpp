// The 3DS writer: name shortening, triangulation order, and what a write puts into the file for meshes (axes,
// faces, smoothing groups, material groups, large meshes split into objects, flat planar UVs), materials and
// texture map names, lights, cameras and sampled keyframer tracks (bounded sample count). The scene handed to the
// writer is left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"
#include "sdk/fbx/3ds/FbxNameShortener3ds.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TempFolder.h"

using namespace Tessarine::fbx;

namespace {

// ---- names and triangulation ----

TEST(Writer3dsNames, ShortenedNamesStayDistinct)
{
    struct Case {
        std::vector<std::pair<std::string, int>> inputs;  // name, limit
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{{"Box", 10}, {"Box", 10}, {"Box", 10}}, {"Box", "Box1", "Box2"}},
        {{{"CylinderLong01", 10}, {"CylinderLong01", 10}, {"CylinderLong01", 10}}, {"CylinderLo", "Cylinde", "Cylinde1"}},
        // Names always fit their field: a counter that would not is put on a shorter cut.
        {{{"ABCDEFGHIJ", 10}, {"ABCDEFGHIJ", 10}, {"ABCDEFGHIJ", 10}}, {"ABCDEFGHIJ", "ABCDEFG", "ABCDEFG1"}},
        {{{"Sphere01", 10}, {"Sphere01", 10}, {"model::Sphere01", 10}}, {"Sphere01", "Sphere011", "Sphere012"}},
        {{{"ns::sub::obj", 10}}, {"sub::obj"}},
        {{{"VeryLongMaterialName01", 15}}, {"VeryLongMateria"}},
        // A name handed out on its own is not given again as a counter.
        {{{"Box1", 10}, {"Box", 10}, {"Box", 10}}, {"Box1", "Box", "Box2"}},
        {{{"", 10}, {"", 10}}, {"", "1"}},
    };
    for (const Case& c : cases) {
        FbxNameShortener3ds shortener;
        std::vector<std::string> got;
        for (const auto& [name, limit] : c.inputs) {
            FbxText text(name.c_str());
            shortener.ShortenName(text, limit);
            got.emplace_back(text.GetChars());
        }
        EXPECT_EQ(got, c.expected) << c.inputs.front().first;
    }
    // Rename works on a name record's current name with the object limit.
    FbxNameShortener3ds shortener;
    FbxNameRecord record("LongObjectName");
    EXPECT_FALSE(shortener.Rename(record));
    EXPECT_STREQ(record.GetCurrentName(), "LongObject");
    std::unique_ptr<FbxNameRenamer> clone(shortener.Clone());
    ASSERT_NE(clone, nullptr);
}

TEST(Writer3dsNames, PolygonTriangulationOrder)
{
    using Tri = std::array<int32_t, 3>;
    const std::vector<std::pair<int32_t, std::vector<Tri>>> cases = {
        {2, {}},
        {3, {{0, 1, 2}}},
        {4, {{0, 1, 2}, {2, 3, 0}}},
        {5, {{0, 1, 2}, {2, 3, 0}, {0, 3, 4}}},
        {6, {{0, 1, 2}, {2, 3, 0}, {0, 3, 5}, {3, 4, 5}}},
        {7, {{0, 1, 2}, {2, 3, 0}, {0, 3, 6}, {3, 4, 6}, {6, 4, 5}}},
        {8, {{0, 1, 2}, {2, 3, 0}, {0, 3, 7}, {3, 4, 7}, {7, 4, 6}, {4, 5, 6}}},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(FbxFileWriter3ds::TriangulationOrder(n), expected) << n;
    // Every larger polygon: n - 2 triangles covering every corner, none degenerate.
    for (int32_t n = 9; n < 40; ++n) {
        const auto triangles = FbxFileWriter3ds::TriangulationOrder(n);
        ASSERT_EQ(static_cast<int32_t>(triangles.size()), n - 2);
        std::set<int32_t> used;
        for (const Tri& t : triangles) {
            EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << n;
            used.insert(t.begin(), t.end());
        }
        EXPECT_EQ(static_cast<int32_t>(used.size()), n);
    }
}

// ---- scenes through the writer ----

constexpr uint32_t kLinear = kFbxKeyInterpolationLinear;

class Writer3ds : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
        stack = FbxAnimStack::CreateIn(scene, "Take");
        layer = FbxAnimLayer::CreateIn(scene, "Base");
        stack->AddMember(layer);
    }
    void TearDown() override
    {
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    FbxNode* AddNode(const char* name, FbxNodeAttribute* attribute = nullptr, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        return node;
    }
    // A mesh of the given points and polygons, layer 0 created.
    FbxMesh* AddMesh(const char* name, const std::vector<FbxVec4d>& points,
                     const std::vector<std::vector<int32_t>>& polygons, FbxNode** nodeOut = nullptr)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        mesh->InitControlPoints(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], static_cast<int32_t>(i));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t point : polygon) mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxNode* node = AddNode(name, mesh);
        if (nodeOut != nullptr) *nodeOut = node;
        return mesh;
    }
    FbxMesh* AddCube(const char* name, FbxNode** nodeOut = nullptr)
    {
        return AddMesh(name,
                       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                       {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}, nodeOut);
    }
    void Animate(const FbxObjectProperty& property, const char* channel, const std::vector<std::pair<int, float>>& keys)
    {
        auto* curve = static_cast<FbxAnimCurve*>(property.GetChannelCurve(layer, channel, true));
        ASSERT_NE(curve, nullptr);
        curve->KeyModifyBegin();
        for (const auto& [frame, value] : keys) {
            FbxTickTime time;
            time.SetFrame(frame, FbxTickTime::eFrames30);
            const int index = curve->KeyAdd(time);
            curve->KeySet(index, time, value, kLinear, kFbxKeyTangentAuto, 0.0f, 0.0f);
        }
        curve->KeyModifyEnd();
    }
    // Writes the scene with the given options; the writer's collected file content is kept in `exported`.
    bool Export(const std::vector<std::pair<const char*, bool>>& options = {}, const std::string& name = "out.3ds")
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxFileWriter3ds writer(*manager, 0);
        writer.SetOptionsObject(settings);
        for (const auto& [option, value] : options) EXPECT_TRUE(settings->SetBoolOption(option, value)) << option;
        path = folder.Disk(name.c_str());
        const bool ok = writer.OpenFile(path.c_str()) && writer.WriteDocument(scene);
        message = writer.GetStatus().GetMessage();
        exported = writer.Exported();
        writer.CloseFile();
        settings->Destroy();
        return ok;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        const FbxNotificationEntry* entry = report->GetEntryById(7);
        for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
            if (const FbxText* text = entry->GetDetail(i)) out.emplace_back(text->GetChars());
        return out;
    }
    int CountMessages(const std::string& part) const
    {
        int n = 0;
        for (const std::string& m : Messages()) n += m.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    const Motion3ds* FindMotion(const std::string& name) const
    {
        for (const Motion3ds& m : exported.motions)
            if (m.name == name || (m.dummy && m.instance == name)) return &m;
        return nullptr;
    }
    // Layer 0's UV element "map": direct, of the mapping, with the count of UVs uv(i) gives.
    template <class UvOf>
    static void StoreDirectUVs(FbxMesh* mesh, FbxLayerChannel::MappingInformationType mapping, int count, UvOf uv)
    {
        FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
        uvs->SetMappingMode(mapping);
        uvs->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int i = 0; i < count; ++i) {
            const FbxVec2d value = uv(i);
            uvs->GetDirectArray()->Add(&value, kFbxDouble2Type);
        }
        mesh->GetLayer(0)->StoreUVElement(uvs);
    }
    // One material for the whole mesh (material element "all same", index 0).
    static void OneMaterialElement(FbxMesh* mesh)
    {
        FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
        materials->SetMappingMode(FbxLayerChannel::eAllSame);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        const int32_t zero = 0;
        materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
        mesh->GetLayer(0)->SetMaterials(materials);
    }
    const MeshPiece3ds* FindMesh(const std::string& name) const
    {
        for (const MeshPiece3ds& m : exported.meshes)
            if (m.name == name) return &m;
        return nullptr;
    }

    TessTest::TempFolder folder;
    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* layer = nullptr;
    std::string path;
    std::string message;
    Export3ds exported;
};

// A cube with per-face normals and two materials: vertices in 3DS axes, the file's triangle order, one smoothing
// group per flat face, one material group per material. The caller's names stay as they were.
TEST_F(Writer3ds, MeshFacesSmoothingAndMaterialGroups)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddCube("CylinderLong01", &node);
    node->LclTranslation.Set(std::array<double, 3>{10, 20, 30}.data());
    FbxNode* second = nullptr;
    AddCube("CylinderLong01", &second);
    // Per-face normals, by polygon vertex.
    FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    const FbxVec4d faceNormals[6] = {{0, 0, -1, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}};
    for (const FbxVec4d& n : faceNormals)
        for (int v = 0; v < 4; ++v) normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    mesh->GetLayer(0)->StoreNormalElement(normals);
    FbxSurfacePhong* red = FbxSurfacePhong::CreateIn(scene, "VeryLongMaterialName01");
    red->FindProperty("DiffuseColor").SetDouble3(std::array<double, 3>{1, 0, 0}.data());
    red->FindProperty("DiffuseFactor").SetDouble(0.5);
    red->FindProperty("ShininessExponent").SetDouble(32.0);
    FbxSurfaceLambert* blue = FbxSurfaceLambert::CreateIn(scene, "Blue");
    blue->FindProperty("DiffuseColor").SetDouble3(std::array<double, 3>{0, 0, 1}.data());
    node->AttachMaterial(red);
    node->AttachMaterial(blue);
    FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int32_t p = 0; p < 6; ++p) {
        const int32_t m = p < 2 ? 0 : 1;
        materials->GetIndexArray()->Add(&m, kFbxInt32Type);
    }
    mesh->GetLayer(0)->SetMaterials(materials);

    Export();
    ASSERT_EQ(exported.meshes.size(), 2u) << message;
    const MeshPiece3ds* cube = FindMesh("CylinderLo");
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(FindMesh("Cylinde"), nullptr);
    ASSERT_EQ(cube->vertices.size(), 8u);
    // Point (1, 1, 1) moved by (10, 20, 30): (11, 21, 31) in FBX, (11, -31, 21) in 3DS axes.
    EXPECT_EQ(cube->vertices[6], (std::array<float, 3>{11, -31, 21}));
    EXPECT_FLOAT_EQ(cube->matrix[9], 10.0f);
    EXPECT_FLOAT_EQ(cube->matrix[10], -30.0f);
    EXPECT_FLOAT_EQ(cube->matrix[11], 20.0f);
    ASSERT_EQ(cube->faces.size(), 12u);
    // Quad (0, 3, 2, 1) gives (0, 3, 2) and (2, 1, 0), edges all visible.
    EXPECT_EQ((std::array<int, 4>{cube->faces[0].a, cube->faces[0].b, cube->faces[0].c, cube->faces[0].flags}),
              (std::array<int, 4>{0, 3, 2, 7}));
    EXPECT_EQ((std::array<int, 3>{cube->faces[1].a, cube->faces[1].b, cube->faces[1].c}), (std::array<int, 3>{2, 1, 0}));
    // Flat faces: their own groups 4, 16, 64 ... The second cube has no normals: group 1 everywhere.
    ASSERT_EQ(cube->smoothing.size(), 12u);
    for (size_t f = 0; f < 12; ++f) EXPECT_EQ(cube->smoothing[f], 1u << (2 * (f + 1))) << f;
    EXPECT_EQ(FindMesh("Cylinde")->smoothing, std::vector<uint32_t>(12, 1u));
    // Two groups named after the (shortened) materials, faces in order.
    ASSERT_EQ(cube->groups.size(), 2u);
    EXPECT_EQ(cube->groups[0].name, "VeryLongMateria");
    EXPECT_EQ(cube->groups[0].faces, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(cube->groups[1].name, "Blue");
    EXPECT_EQ(cube->groups[1].faces.size(), 8u);
    ASSERT_EQ(exported.materials.size(), 2u);
    const Material3ds& phong = exported.materials[0];
    EXPECT_EQ(phong.name, "VeryLongMateria");
    EXPECT_FLOAT_EQ(phong.diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(phong.shininess, 0.5f);
    EXPECT_TRUE(phong.twoSided);
    // Keyframer: every mesh node, parent the scene's root as a dummy.
    const Motion3ds* motion = FindMotion("CylinderLo");
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->parent, std::string("$$$DUMMY.") + scene->GetRootNode()->GetName());
    // The caller's scene keeps its names.
    EXPECT_STREQ(node->GetName(), "CylinderLong01");
    EXPECT_STREQ(second->GetName(), "CylinderLong01");
    EXPECT_STREQ(red->GetName(), "VeryLongMaterialName01");
    EXPECT_EQ(node->GetMaterialCount(), 2);
}

// More than 65,535 vertices and faces: several objects, each inside the 16-bit counts, together every face.
TEST_F(Writer3ds, LargeMeshIsSplitIntoObjects)
{
    const int nx = 300, ny = 240;
    std::vector<FbxVec4d> points;
    for (int y = 0; y <= ny; ++y)
        for (int x = 0; x <= nx; ++x) points.emplace_back(x, y, 0);
    std::vector<std::vector<int32_t>> quads;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const int32_t i = y * (nx + 1) + x;
            quads.push_back({i, i + 1, i + nx + 2, i + nx + 1});
        }
    FbxNode* node = nullptr;
    AddMesh("Terrain", points, quads, &node);
    ASSERT_GT(points.size(), 65535u);

    Export();
    ASSERT_GE(exported.meshes.size(), 3u);
    size_t faces = 0;
    std::set<std::string> names;
    double area = 0.0;
    for (const MeshPiece3ds& piece : exported.meshes) {
        EXPECT_LE(piece.vertices.size(), 65535u);
        EXPECT_LE(piece.faces.size(), 65535u);
        EXPECT_EQ(piece.smoothing.size(), piece.faces.size());
        names.insert(piece.name);
        ASSERT_NE(FindMotion(piece.name), nullptr) << piece.name;
        faces += piece.faces.size();
        for (const Face3ds& f : piece.faces) {
            ASSERT_LT(std::max({f.a, f.b, f.c}), piece.vertices.size());
            const auto& a = piece.vertices[f.a];
            const auto& b = piece.vertices[f.b];
            const auto& c = piece.vertices[f.c];
            // The grid lies in FBX z = 0, so in 3DS y = 0: its area is measured in x and z.
            area += 0.5 * std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]));
        }
    }
    EXPECT_EQ(faces, static_cast<size_t>(2 * nx * ny));
    EXPECT_NEAR(area, nx * ny, 1e-3);
    EXPECT_EQ(names.size(), exported.meshes.size());
    EXPECT_EQ(exported.meshes.front().name, "Terrain");
    EXPECT_EQ(CountMessages("too large for one 3DS object"), 1);
}

// Planar UVs over points without extent along one axis: 0 there, never a division by zero.
TEST_F(Writer3ds, FlatPlanarUVsAreZero)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddMesh("Wall", {{0, 0, 0}, {0, 2, 0}, {0, 2, 3}, {0, 0, 3}}, {{0, 1, 2, 3}}, &node);
    StoreDirectUVs(mesh, FbxLayerChannel::eAllSame, 1, [](int) { return FbxVec2d(); });
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "Brick");
    texture->SetFileName((folder.Disk("brick.png")).c_str());
    FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(scene, "Wall");
    material->FindProperty("DiffuseColor").ConnectSrcObject(texture);
    node->AttachMaterial(material);
    OneMaterialElement(mesh);

    Export();
    const MeshPiece3ds* wall = FindMesh("Wall");
    ASSERT_NE(wall, nullptr) << message;
    ASSERT_EQ(wall->uvs.size(), 4u);
    const std::vector<std::array<float, 2>> expected = {{0, 0}, {0, 1}, {0, 1}, {0, 0}};
    EXPECT_EQ(wall->uvs, expected);
}

// UVs per polygon corner: with the split option every corner becomes a vertex of its own carrying its UV (faces
// keep their places); without it each point keeps the UV of the last polygon using it.
TEST_F(Writer3ds, PerCornerUVs)
{
    for (const bool split : {true, false}) {
        if (!split) {
            TearDown();
            SetUp();
        }
        FbxNode* node = nullptr;
        FbxMesh* mesh = AddMesh("Pair", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                {{0, 1, 2, 3}, {1, 4, 5, 2}}, &node);
        StoreDirectUVs(mesh, FbxLayerChannel::eByPolygonVertex, 8,
                       [](int corner) { return FbxVec2d(corner * 0.125, 0.5); });
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "Tiles");
        texture->SetFileName(folder.Disk("tiles.png").c_str());
        FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(scene, "Tiles");
        material->FindProperty("DiffuseColor").ConnectSrcObject(texture);
        node->AttachMaterial(material);
        OneMaterialElement(mesh);

        Export({{FbxFileWriter3ds::kOptionTexuvbyPoly, split}});
        const MeshPiece3ds* pair = FindMesh("Pair");
        ASSERT_NE(pair, nullptr) << message;
        ASSERT_EQ(pair->faces.size(), 4u);
        if (split) {
            ASSERT_EQ(pair->vertices.size(), 8u);
            ASSERT_EQ(pair->uvs.size(), 8u);
            // Corner k of the second quad is vertex 4 + k with UV (4 + k) / 8.
            EXPECT_EQ(pair->vertices[5], (std::array<float, 3>{2, 0, 0}));
            EXPECT_EQ(pair->uvs[5], (std::array<float, 2>{0.625f, 0.5f}));
            EXPECT_EQ((std::array<int, 3>{pair->faces[2].a, pair->faces[2].b, pair->faces[2].c}),
                      (std::array<int, 3>{4, 5, 6}));
        } else {
            ASSERT_EQ(pair->vertices.size(), 6u);
            ASSERT_EQ(pair->uvs.size(), 6u);
            // Point 1 is corner 0 of the second quad last: UV 4 / 8.
            EXPECT_EQ(pair->uvs[1], (std::array<float, 2>{0.5f, 0.5f}));
            EXPECT_EQ(pair->uvs[0], (std::array<float, 2>{0.0f, 0.5f}));
        }
        ASSERT_EQ(pair->groups.size(), 1u);
        EXPECT_EQ(pair->groups[0].faces.size(), 4u);
    }
}

// Two long texture names that shorten alike get distinct 8.3 map names; each is announced.
TEST_F(Writer3ds, TextureMapNamesAreUniqueShortNames)
{
    std::filesystem::create_directories(folder.Disk("a"));
    std::filesystem::create_directories(folder.Disk("b"));
    for (const char* sub : {"a/averylongtexturename.tga", "b/averylongtexturename.tga"})
        std::ofstream(folder.Disk(sub)) << sub;
    const char* names[2] = {"One", "Two"};
    for (int i = 0; i < 2; ++i) {
        FbxNode* node = nullptr;
        FbxMesh* mesh = AddCube(names[i], &node);
        StoreDirectUVs(mesh, FbxLayerChannel::eByVertice, 8,
                       [](int p) { return FbxVec2d(p * 0.125, 1.0 - p * 0.125); });
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, names[i]);
        texture->SetFileName(folder.Disk(i == 0 ? "a/averylongtexturename.tga" : "b/averylongtexturename.tga").c_str());
        FbxSurfacePhong* material = FbxSurfacePhong::CreateIn(scene, names[i]);
        material->FindProperty("DiffuseColor").ConnectSrcObject(texture);
        node->AttachMaterial(material);
        OneMaterialElement(mesh);
    }

    Export();
    std::vector<std::string> maps;
    for (const Material3ds& m : exported.materials)
        if (m.hasTexture) maps.push_back(m.texture.name);
    ASSERT_EQ(maps.size(), 2u) << message;
    EXPECT_EQ(maps[0], "averylon.tga");
    EXPECT_NE(maps[0], maps[1]);
    for (const std::string& map : maps) {
        EXPECT_LE(map.size(), 12u);
        EXPECT_TRUE(std::filesystem::exists(folder.Disk(map.c_str()))) << map;
    }
    // Materials of textured faces are named after mesh, material and texture.
    EXPECT_EQ(exported.materials[0].name, "1.Mat0Tex0");
    EXPECT_EQ(exported.materials[1].name, "2.Mat0Tex0");
    EXPECT_GE(CountMessages("Texture filename: \"averylongtexturename.tga\" is too long."), 1);
    // By-control-point UVs reach the vertices.
    ASSERT_EQ(exported.meshes[0].uvs.size(), 8u);
    EXPECT_EQ(exported.meshes[0].uvs[2], (std::array<float, 2>{0.25f, 0.75f}));
}

// A second layer's diffuse textures: each polygon takes its first texture from layer 1's entry and its second from
// layer 0's, both through layer 0's texture list; the material of each combination carries both maps, the second
// map's percent from the texture's alpha (halved for blend mode 1) and its offsets by the second map's own formula.
TEST_F(Writer3ds, SecondLayerTexturesBecomeTheSecondMap)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddCube("Two", &node);
    StoreDirectUVs(mesh, FbxLayerChannel::eByVertice, 8, [](int p) { return FbxVec2d(p * 0.125, 0.5); });
    FbxFileTexture* textures[2] = {FbxFileTexture::CreateIn(scene, "A"), FbxFileTexture::CreateIn(scene, "B")};
    textures[0]->SetFileName(folder.Disk("a.tga").c_str());
    textures[0]->SetDefaultAlpha(0.6);
    textures[0]->WriteBlendMode(0);
    textures[1]->SetFileName(folder.Disk("b.tga").c_str());
    textures[1]->SetDefaultAlpha(0.8);
    textures[1]->WriteBlendMode(1);
    textures[1]->SetTranslation(0.25, 0.5);
    textures[1]->SetScale(2.0, 4.0);
    for (FbxFileTexture* texture : textures) ASSERT_GE(mesh->AddTextureToLayer(texture, 0, kFbxLayerTextureDiffuse), 0);
    ASSERT_EQ(mesh->GetLayerCount(), 1);
    mesh->CreateLayer();
    // Polygons 0-2: first texture B, second A; polygons 3-5 the other way round.
    const int32_t layer0[6] = {0, 0, 0, 1, 1, 1}, layer1[6] = {1, 1, 1, 0, 0, 0};
    for (int32_t l = 0; l < 2; ++l) {
        FbxTextureChannel* element = CreateTextureChannel(mesh, "");
        element->SetMappingMode(FbxLayerChannel::eByPolygon);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t p = 0; p < 6; ++p) element->GetIndexArray()->Add(l == 0 ? &layer0[p] : &layer1[p], kFbxInt32Type);
        if (l == 0) {
            for (FbxFileTexture* texture : textures) element->GetDirectArray()->Add(&texture, kFbxReferenceType);
        } else {
            element->SetBlendMode(1);
        }
        mesh->GetLayer(l)->SetTextures(kFbxLayerTextureDiffuse, element);
    }
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "Skin"));
    OneMaterialElement(mesh);

    ASSERT_TRUE(Export()) << message;
    ASSERT_EQ(exported.materials.size(), 2u);
    const Material3ds& ab = exported.materials[0];
    const Material3ds& ba = exported.materials[1];
    EXPECT_EQ(ab.name, "1.Mat0T0T1");
    EXPECT_EQ(ba.name, "1.Mat0T1T0");
    ASSERT_TRUE(ab.hasTexture && ab.hasTexture2 && ba.hasTexture && ba.hasTexture2);
    EXPECT_EQ(ab.texture.name, "a.tga");
    EXPECT_EQ(ab.texture2.name, "b.tga");
    EXPECT_EQ(ba.texture.name, "b.tga");
    EXPECT_EQ(ba.texture2.name, "a.tga");
    EXPECT_FLOAT_EQ(ab.texture.percent, 1.0f);
    EXPECT_FLOAT_EQ(ab.texture2.percent, 0.4f) << "B's alpha, halved for its blend mode";
    EXPECT_FLOAT_EQ(ba.texture2.percent, 0.6f);
    // B with translation (0.25, 0.5) and scale (2, 4): as a second map u = Tu/Su - (1 - 1/Su)/2, v = -(Tv/Sv -
    // (1 - 1/Sv)/2); as a first map u = -Tu/Su - (1 - 1/Su)/2, v = Tv/Sv + (1 - 1/Sv)/2.
    EXPECT_FLOAT_EQ(ab.texture2.uScale, 2.0f);
    EXPECT_FLOAT_EQ(ab.texture2.vScale, 4.0f);
    EXPECT_FLOAT_EQ(ab.texture2.uOffset, -0.125f);
    EXPECT_FLOAT_EQ(ab.texture2.vOffset, 0.25f);
    EXPECT_FLOAT_EQ(ba.texture.uOffset, -0.375f);
    EXPECT_FLOAT_EQ(ba.texture.vOffset, 0.5f);
    // Each material's group holds the faces of its combination (two triangles a quad).
    const MeshPiece3ds* piece = FindMesh("Two");
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->groups.size(), 2u);
    EXPECT_EQ(piece->groups[0].name, "1.Mat0T0T1");
    EXPECT_EQ(piece->groups[0].faces, (std::vector<uint16_t>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(piece->groups[1].name, "1.Mat0T1T0");
    EXPECT_EQ(piece->groups[1].faces, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

// NURBS and patches are written as the meshes they convert to, without textures even when their material has one,
// so their material groups take the FBX material's name; the caller's attributes stay what they were.
TEST_F(Writer3ds, NurbsAndPatchesAreWrittenAsMeshesWithoutTextures)
{
    FbxNurbs* nurbs = FbxNurbs::CreateIn(scene, "");
    nurbs->SetOrder(4, 4);
    ASSERT_TRUE(nurbs->InitControlPoints(4, FbxNurbs::eOpen, 4, FbxNurbs::eOpen));
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::copy(knots, knots + 8, nurbs->UKnotArray());
    std::copy(knots, knots + 8, nurbs->VKnotArray());
    nurbs->SetStep(2, 2);
    for (int32_t i = 0; i < 16; ++i) nurbs->SetControlPointAt(FbxVec4d(i % 4, i / 4, 0.0, 1.0), i);
    FbxPatch* patch = FbxPatch::CreateIn(scene, "");
    ASSERT_TRUE(patch->InitControlPoints(3, FbxPatch::eLinear, 3, FbxPatch::eLinear));
    patch->SetStep(1, 1);
    for (int32_t i = 0; i < 9; ++i) patch->SetControlPointAt(FbxVec4d(i % 3, i / 3, 1.0), i);

    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "T");
    texture->SetFileName(folder.Disk("t.tga").c_str());
    const struct {
        const char* name;
        FbxNodeAttribute* attribute;
        int32_t attributeType;
    } cases[] = {{"Surf", nurbs, int32_t(FbxAttributeType::Nurbs)}, {"Quilt", patch, int32_t(FbxAttributeType::Patch)}};
    for (const auto& c : cases) {
        FbxNode* node = AddNode(c.name, c.attribute);
        FbxSurfacePhong* material = FbxSurfacePhong::CreateIn(scene, (std::string(c.name) + "Mat").c_str());
        material->FindProperty("DiffuseColor").ConnectSrcObject(texture);
        node->AttachMaterial(material);
    }
    ASSERT_TRUE(Export()) << message;
    for (const auto& c : cases) {
        const MeshPiece3ds* piece = FindMesh(c.name);
        ASSERT_NE(piece, nullptr) << c.name;
        EXPECT_FALSE(piece->faces.empty()) << c.name;
        ASSERT_EQ(piece->groups.size(), 1u) << c.name;
        EXPECT_EQ(piece->groups[0].name, std::string(c.name) + "Mat") << c.name;
        EXPECT_EQ(c.attribute->GetAttributeType(), c.attributeType) << c.name << ": the caller's attribute is kept";
        ASSERT_NE(FindMotion(c.name), nullptr) << c.name;
    }
    // The patch's 3 x 3 points at step 1 make 2 x 2 cells of two triangles.
    EXPECT_EQ(FindMesh("Quilt")->faces.size(), 8u);
    for (const Material3ds& m : exported.materials) EXPECT_FALSE(m.hasTexture) << m.name;
}

// A keyed field of view becomes the horizontal angle through the film's aspect, sampled every frame, while the
// scene's curve keeps its own values; without keys the aperture mode chooses the static angle.
TEST_F(Writer3ds, FieldOfViewCurvesBecomeHorizontalAnglesOnACopy)
{
    auto horizontal = [](double degrees, double aspect) {
        return 2.0 * std::atan(std::tan(degrees * M_PI / 360.0) * aspect) * 180.0 / M_PI;
    };
    FbxCamera* zoom = FbxCamera::CreateIn(scene, "");
    zoom->WriteFilmWidth(1.0);
    zoom->WriteFilmHeight(0.5);
    zoom->WriteFilmSqueezeRatio(1.0);
    const FbxObjectProperty fov = zoom->FindProperty("FieldOfView");
    ASSERT_TRUE(fov.IsValid());
    Animate(fov, nullptr, {{0, 40.0f}, {10, 60.0f}});
    AddNode("Zoom", zoom);
    FbxCamera* still = FbxCamera::CreateIn(scene, "");
    still->WriteFilmWidth(1.0);
    still->WriteFilmHeight(0.5);
    still->WriteFilmSqueezeRatio(1.0);
    still->WriteApertureMode(2);
    still->FindProperty("FieldOfView").SetDouble(40.0);
    AddNode("Still", still);

    ASSERT_TRUE(Export()) << message;
    const Motion3ds* motion = FindMotion("Zoom");
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->fieldOfView.size(), 11u);
    EXPECT_NEAR(motion->fieldOfView[0], horizontal(40.0, 2.0), 1e-3);
    EXPECT_NEAR(motion->fieldOfView[5], horizontal(50.0, 2.0), 1e-3);
    EXPECT_NEAR(motion->fieldOfView[10], horizontal(60.0, 2.0), 1e-3);
    auto* curve = static_cast<FbxAnimCurve*>(fov.GetChannelCurve(layer, nullptr, false));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 40.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 60.0f);
    const Motion3ds* stillMotion = FindMotion("Still");
    ASSERT_NE(stillMotion, nullptr);
    ASSERT_FALSE(stillMotion->fieldOfView.empty());
    EXPECT_NEAR(stillMotion->fieldOfView[0], horizontal(40.0, 2.0), 1e-3);
}

// Keyframer tracks: one key per frame up to the node's last key, bounded, one key with animation off.
TEST_F(Writer3ds, SampledTrackLengths)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> keys;
        bool animation;
        size_t expectedKeys;
        bool warned;
    };
    const Case cases[] = {
        {"Ten", {{0, 0.0f}, {10, 5.0f}}, true, 11, false},
        {"Static", {}, true, 1, false},
        {"Off", {{0, 0.0f}, {10, 5.0f}}, false, 1, false},
        {"Before", {{-50, 0.0f}, {-10, 5.0f}}, true, 1, false},
        {"Endless", {{0, 0.0f}, {3000000, 5.0f}}, true, static_cast<size_t>(FbxFileWriter3ds::kMaxSampleFrames), true},
    };
    for (const Case& c : cases) {
        if (&c != &cases[0]) {
            // A fresh manager and scene per case.
            TearDown();
            SetUp();
        }
        FbxNode* node = AddNode(c.name);
        if (!c.keys.empty()) Animate(node->LclTranslation, "X", c.keys);
        Export({{FbxFileWriter3ds::kOptionAnimation, c.animation}});
        const Motion3ds* motion = FindMotion(c.name);
        ASSERT_NE(motion, nullptr) << c.name;
        EXPECT_EQ(motion->position.size(), c.expectedKeys) << c.name;
        EXPECT_EQ(motion->rotation.size(), c.expectedKeys) << c.name;
        EXPECT_EQ(motion->scale.size(), c.expectedKeys) << c.name;
        EXPECT_EQ(CountMessages("keys are written for the first") > 0, c.warned) << c.name;
        if (c.name == std::string("Ten")) {
            EXPECT_FLOAT_EQ(motion->position[10][0], 5.0f);
            EXPECT_FLOAT_EQ(motion->position[5][0], 2.5f);
        }
        EXPECT_LE(exported.animationLength, FbxFileWriter3ds::kMaxSampleFrames);
    }
}

// Lights, cameras and their tracks: multiplier from the light's own intensity, spot targets, backgrounds, rotation
// and scale keys in 3DS form, parent fields.
TEST_F(Writer3ds, LightsCamerasAndTransformKeys)
{
    FbxLight* bright = FbxLight::CreateIn(scene, "");
    bright->Intensity.Set(100.0);
    bright->Color.Set(std::array<double, 3>{1.0, 0.5, 0.25}.data());
    FbxNode* lamp = AddNode("Lamp", bright);
    lamp->LclTranslation.Set(std::array<double, 3>{1, 2, 3}.data());
    FbxLight* dim = FbxLight::CreateIn(scene, "");
    dim->Intensity.Set(25.0);
    AddNode("Dim", dim);
    FbxLight* spot = FbxLight::CreateIn(scene, "");
    spot->LightType.Set(static_cast<int32_t>(FbxLight::eSpot));
    spot->OuterAngle.Set(30.0);
    FbxNode* spotNode = AddNode("Spot", spot);
    FbxLight* sun = FbxLight::CreateIn(scene, "");
    sun->LightType.Set(static_cast<int32_t>(FbxLight::eDirectional));
    FbxNode* sunNode = AddNode("Sun", sun);
    AddNode("UnderSun", nullptr, sunNode);
    // A camera tilted about X, without target; another aimed at a null node.
    FbxNode* tilt = AddNode("Tilt", FbxCamera::CreateIn(scene, ""));
    tilt->LclRotation.Set(std::array<double, 3>{30, 0, 0}.data());
    FbxNode* aim = AddNode("Aim");
    aim->LclTranslation.Set(std::array<double, 3>{4, 5, 6}.data());
    FbxNode* aimed = AddNode("Aimed", FbxCamera::CreateIn(scene, ""));
    aimed->AssignLookAtTarget(aim);
    for (const char* name : {"CamA", "CamB"}) {
        FbxCamera* camera = FbxCamera::CreateIn(scene, "");
        camera->FindProperty("BackgroundColor").SetDouble3(
                std::array<double, 3>{name[3] == 'A' ? 0.1 : 0.9, 0.2, 0.3}.data());
        AddNode(name, camera);
    }
    FbxNode* spinner = AddNode("Spinner");
    Animate(spinner->LclRotation, "Y", {{0, 0.0f}, {10, 90.0f}});
    spinner->LclScaling.Set(std::array<double, 3>{0, 0, 0}.data());
    AddNode("Child", nullptr, spinner);

    Export();
    ASSERT_EQ(exported.lights.size(), 3u) << message;
    EXPECT_EQ(exported.lights[0].name, "Lamp");
    EXPECT_FLOAT_EQ(exported.lights[0].multiplier, 1.0f);
    EXPECT_EQ(exported.lights[0].position, (std::array<float, 3>{1, -3, 2}));
    EXPECT_EQ(exported.lights[0].color, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(exported.lights[1].multiplier, 0.25f);
    EXPECT_TRUE(exported.lights[2].spot);
    EXPECT_FLOAT_EQ(exported.lights[2].hotspot, 30.0f);
    // The spotlight's target track: 10 units along its local -Y axis, in 3DS axes (0, 0, -10).
    const Motion3ds* spotMotion = FindMotion("Spot");
    ASSERT_NE(spotMotion, nullptr);
    ASSERT_EQ(spotMotion->target.size(), 1u);
    EXPECT_NEAR(spotMotion->target[0][2], -10.0f, 1e-5);
    EXPECT_EQ(spotMotion->targetParent, spotMotion->parent);
    (void)spotNode;
    // A directional light writes nothing, but its children are visited.
    EXPECT_EQ(FindMotion("Sun"), nullptr);
    const Motion3ds* underSun = FindMotion("UnderSun");
    ASSERT_NE(underSun, nullptr);
    EXPECT_EQ(underSun->parent, "Sun");
    // Cameras: the tilt becomes the roll; a look-at target gives the target track and is no dummy of its own.
    const Motion3ds* tiltMotion = FindMotion("Tilt");
    ASSERT_NE(tiltMotion, nullptr);
    ASSERT_EQ(tiltMotion->roll.size(), 1u);
    EXPECT_NEAR(std::fabs(tiltMotion->roll[0]), 30.0f, 0.01f);
    const Motion3ds* aimedMotion = FindMotion("Aimed");
    ASSERT_NE(aimedMotion, nullptr);
    ASSERT_EQ(aimedMotion->target.size(), 1u);
    EXPECT_EQ(aimedMotion->target[0], (std::array<float, 3>{4, -6, 5}));
    EXPECT_EQ(aimedMotion->targetParent, "$$$DUMMY.Aim");
    EXPECT_EQ(FindMotion("Aim"), nullptr);
    // The background of the last camera with one.
    EXPECT_EQ(exported.cameras.size(), 4u);
    ASSERT_TRUE(exported.hasBackground);
    EXPECT_FLOAT_EQ(exported.background[0], 0.9f);
    // Rotation keys: each the turn since the previous key; together a quarter turn about FBX Y (3DS Z).
    const Motion3ds* spin = FindMotion("Spinner");
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->rotation.size(), 11u);
    EXPECT_EQ(spin->rotation[0].angle, 0.0f);
    EXPECT_EQ(spin->rotation[0].axis[0], -1.0f);
    double total = 0.0;
    for (size_t k = 1; k < spin->rotation.size(); ++k) {
        const RotationKey3ds& key = spin->rotation[k];
        const double length = std::sqrt(key.axis[0] * key.axis[0] + key.axis[1] * key.axis[1] + key.axis[2] * key.axis[2]);
        ASSERT_GT(length, 0.0);
        EXPECT_NEAR(std::fabs(key.axis[2]) / length, 1.0, 1e-4) << k;
        total += std::fabs(key.angle);
    }
    EXPECT_NEAR(total, M_PI / 2, 1e-3);
    // A zero scale is written as 1.
    EXPECT_EQ(spin->scale[0], (std::array<float, 3>{1, 1, 1}));
    // A node without attribute is a dummy, and its children name it as "$$$DUMMY." + name.
    EXPECT_TRUE(spin->dummy);
    EXPECT_EQ(spin->name, "$$$DUMMY");
    EXPECT_EQ(spin->boxMax, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(FindMotion("Child")->parent, "$$$DUMMY.Spinner");
}

// A node named "Fbx_Roo..." is not written; its X scaling sets the file's master scale, and its children name the
// reference node (or nothing without it).
TEST_F(Writer3ds, ReferenceRootNode)
{
    for (const bool reference : {true, false}) {
        if (!reference) {
            TearDown();
            SetUp();
        }
        FbxNode* root = AddNode("Fbx_Root");
        root->LclScaling.Set(std::array<double, 3>{2, 2, 2}.data());
        AddNode("Under", nullptr, root);
        Export({{FbxFileWriter3ds::kOptionReferenceNode, reference}});
        EXPECT_EQ(FindMotion("Fbx_Root"), nullptr);
        ASSERT_NE(FindMotion("Under"), nullptr);
        EXPECT_EQ(FindMotion("Under")->parent, reference ? "$$$DUMMY.RootNod" : "") << reference;
        EXPECT_NEAR(exported.masterScale, 2 * FbxFileWriter3ds::kRescaleFactor, 1e-6);
        // The scene's own root is a dummy only with the option.
        EXPECT_EQ(FindMotion(scene->GetRootNode()->GetName()) != nullptr, reference);
        EXPECT_EQ(exported.animationLength, 100);
    }
}

// Errors of the call itself.
TEST_F(Writer3ds, RefusesWhatIsNotAScene)
{
    FbxFileWriter3ds writer(*manager, 0);
    ASSERT_TRUE(writer.OpenFile(folder.Disk("x.3ds").c_str()));
    EXPECT_FALSE(writer.WriteDocument(nullptr));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Invalid document handle");
    EXPECT_FALSE(writer.WriteDocument(layer));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Document not supported");
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("x.3ds")));
}

} // namespace
