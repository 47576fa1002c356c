// The 3DS reader's meshes, materials and keyframer tracks: the smoothing-group split, texture placement, Phong
// values and texture objects, layer elements, normals, the keys of position and rotation tracks, and where the nodes
// of two peer files stand.
#include "sdk/fbx/3ds/FbxFileReader3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

class Mesh3ds : public ::testing::Test {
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
    bool Read(const char* name, std::vector<std::pair<const char*, bool>> options = {})
    {
        return ReadPath(TessTest::SourceDir() + "/tests/data/3ds/" + name, std::move(options));
    }
    bool ReadPath(const std::string& path, std::vector<std::pair<const char*, bool>> options = {})
    {
        for (const auto& [option, value] : options) settings->SetBoolOption(option, value);
        reader = std::make_unique<FbxFileReader3ds>(*manager, 0, &status);
        reader->SetIOSettingsObject(settings);
        EXPECT_TRUE(reader->OpenFile(path.c_str()));
        scene = FbxScene::Create(manager, "scene");
        return reader->Read(scene);
    }
    FbxMesh* MeshOf(const char* node)
    {
        FbxObject* object = scene->FindNodeByName(node);
        if (object == nullptr) return nullptr;
        FbxNodeAttribute* attribute = static_cast<FbxNode*>(object)->GetNodeAttribute();
        return attribute != nullptr && attribute->Is(FbxMesh::StaticClassId()) ? static_cast<FbxMesh*>(attribute)
                                                                              : nullptr;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxErrorState status;
    std::unique_ptr<FbxFileReader3ds> reader;
    FbxScene* scene = nullptr;
};

Ftk3dsMesh QuadMesh(std::vector<uint32_t> masks)
{
    Ftk3dsMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    mesh.smoothing = std::move(masks);
    return mesh;
}

TEST(Split3ds, SmoothingGroupsSplitPointsByMask)
{
    // Two triangles sharing points 0 and 2: masks that share a bit, or are both 0, keep one point; masks without a
    // common bit split both shared points; a missing mask reads as 0.
    struct Row {
        std::vector<uint32_t> masks;
        size_t controlPoints;
    };
    const Row rows[] = {
            {{1, 1}, 4}, {{1, 3}, 4}, {{1, 2}, 6}, {{0, 0}, 4}, {{0, 1}, 6}, {{1}, 6}, {{}, 4},
    };
    for (const Row& row : rows) {
        const Ftk3dsMesh mesh = QuadMesh(row.masks);
        std::vector<Fbx3dsSplitPoint> table;
        ASSERT_TRUE(FbxFileReader3ds::SplitBySmoothingGroups(mesh, table));
        EXPECT_EQ(table.size(), row.controlPoints) << ::testing::PrintToString(row.masks);
        // The second face's first corner (point 0) lands on a control point of point 0.
        const uint32_t mask = row.masks.size() > 1 ? row.masks[1] : 0;
        const int32_t corner = FbxFileReader3ds::ControlPointOf(table, 0, mask);
        ASSERT_GE(corner, 0);
        ASSERT_LT(size_t(corner), table.size());
        EXPECT_EQ(table[size_t(corner)].source, 0);
    }
    // A face naming a point past the points is refused.
    Ftk3dsMesh bad = QuadMesh({1, 1});
    bad.faces[1].c = 9;
    std::vector<Fbx3dsSplitPoint> table;
    EXPECT_FALSE(FbxFileReader3ds::SplitBySmoothingGroups(bad, table));
}

TEST(Placement3ds, MapTranslationFromScaleOffsetAndRotation)
{
    struct Row {
        float su, sv, ou, ov, angle;
        double u, v;
    };
    const Row rows[] = {
            {1, 1, 0, 0, 0, 0.0, 0.0},
            {2, 4, 0.25f, 0.5f, 0, -2 * (0.25 + 0.25), -4 * (0.375 - 0.5)},
            {1, 1, 0.5f, 0, 0, -0.5, 0.0},
            // A zero scale: no centring term, no division by zero.
            {0, 1, 0.5f, 0, 0, 0.0, 0.0},
            // Rotated: the point (-(ou + 0.5) su, -(0.5 - ov) sv) turned by -angle about Z, then + 0.5.
            {1, 1, 0, 0, 90, 0.5 - 0.5, 0.5 + 0.5},
    };
    for (const Row& row : rows) {
        Ftk3dsTextureMap map;
        map.uScale = row.su;
        map.vScale = row.sv;
        map.uOffset = row.ou;
        map.vOffset = row.ov;
        map.rotation = row.angle;
        double u = 99.0;
        double v = 99.0;
        FbxFileReader3ds::MapTranslation(map, u, v);
        EXPECT_NEAR(u, row.u, 1e-6) << row.su << " " << row.angle;
        EXPECT_NEAR(v, row.v, 1e-6) << row.su << " " << row.angle;
    }
}

TEST_F(Mesh3ds, CubeSplitsBySmoothingGroupOnlyWithTheOption)
{
    // Six sides in six smoothing groups: 24 control points with flat normals; without the option 8 points whose
    // normals average the three sides meeting there.
    struct Row {
        bool smoothgroup;
        int32_t points;
        bool averaged;
    };
    const Row rows[] = {{true, 24, false}, {false, 8, true}};
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        ASSERT_TRUE(Read("cube_smoothing.3ds", {{k3dsOptionSmoothgroup, row.smoothgroup}})) << status.GetMessage();
        FbxMesh* mesh = MeshOf("Cube");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), row.points);
        EXPECT_EQ(mesh->GetPolygonCount(), 12);
        FbxLayerChannel* normals = mesh->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        ASSERT_EQ(normals->GetDirectArray()->GetCount(), row.points);
        for (int32_t p = 0; p < row.points; ++p) {
            const FbxVec4d n = normals->GetDirectArray()->GetVec4dAt(p);
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-9) << p;
            if (row.averaged) {
                // Averaged over the sides meeting at the corner: pointing outwards, along no axis.
                const FbxVec4d point = mesh->GetControlPointAt(p);
                EXPECT_GT(n[0] * point[0] + n[1] * point[1] + n[2] * point[2], 0.0) << p;
                for (int axis = 0; axis < 3; ++axis) EXPECT_GT(std::fabs(n[axis]), 0.1) << p;
            } else {
                // Flat: one component is +-1, the others 0.
                EXPECT_NEAR(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1.0, 1e-9) << p;
            }
        }
        // Every corner is a cube corner: the file's (+-1, +-1, +-1) times 2.54.
        for (int32_t p = 0; p < row.points; ++p) {
            const FbxVec4d point = mesh->GetControlPointAt(p);
            for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(std::fabs(point[axis]), 2.54, 1e-5) << p;
        }
    }
}

TEST_F(Mesh3ds, MaterialsTexturesAndLayers)
{
    ASSERT_TRUE(Read("scene_full.3ds")) << status.GetMessage();
    auto* wood = static_cast<FbxSurfacePhong*>(scene->GetMaterial("Wood"));
    ASSERT_NE(wood, nullptr);
    double color[3];
    wood->Diffuse.Get(color);
    EXPECT_NEAR(color[0], 1.0, 1e-6);
    EXPECT_NEAR(color[1], 128.0 / 255.0, 1e-6);
    double value = 0.0;
    wood->SpecularFactor.Get(value);
    EXPECT_NEAR(value, 0.6 / 0.75, 1e-6);
    wood->Shininess.Get(value);
    EXPECT_NEAR(value, 64.0, 1e-4);
    wood->EmissiveFactor.Get(value);
    EXPECT_NEAR(value, 0.4, 1e-6);

    // Two materials naming one bitmap: the second texture is named after the material's index.
    auto* first = static_cast<FbxFileTexture*>(scene->GetTexture("WOOD.PNG"));
    auto* second = static_cast<FbxFileTexture*>(scene->GetTexture("WOOD.PNG-1"));
    auto* dirt = static_cast<FbxFileTexture*>(scene->GetTexture("DIRT.PNG"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(dirt, nullptr);
    const std::string folder = TessTest::SourceDir() + "/tests/data/3ds/";
    EXPECT_EQ(std::string(first->GetFileName()), folder + "WOOD.PNG");
    EXPECT_NEAR(first->GetDefaultAlpha(), 0.8, 1e-6);
    EXPECT_EQ(first->ReadMaterialUse(), 0);
    EXPECT_NEAR(first->GetScaleU(), 2.0, 1e-6);
    EXPECT_NEAR(first->GetTranslationU(), -1.0, 1e-6);
    EXPECT_EQ(first->ReadWrapModeU(), 0);
    EXPECT_EQ(second->ReadWrapModeU(), 1);
    EXPECT_NEAR(second->GetRotationW(), -30.0, 1e-6);

    // "Box": faces 0-5 in Wood, 6-11 in Wood2 (which has a second map): two layers, material indices per polygon.
    FbxMesh* box = MeshOf("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->GetLayerCount(), 2);
    FbxLayerChannel* materials = box->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->GetIndexArray()->GetCount(), 12);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(0), 0);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(11), 1);
    EXPECT_EQ(box->GetLayer(1)->GetTextures(kFbxLayerTextureDiffuse)->GetBlendMode(), 1);
    auto* node = static_cast<FbxNode*>(scene->FindNodeByName("Box"));
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "Wood");

    // Points in the mesh's own frame (matrix origin (10, 20, 30) removed), less the pivot (1, 2, 3), scaled:
    // every x is (+-1 - 1) x 2.54.
    for (int32_t p = 0; p < box->GetControlPointsCount(); ++p) {
        const double x = box->GetControlPointAt(p)[0];
        EXPECT_TRUE(std::fabs(x) < 1e-5 || std::fabs(x + 5.08) < 1e-5) << p << ": " << x;
    }
    // UVs: one per corner, indexing the file's texture vertices.
    FbxUVChannel* uvs = box->GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetIndexArray()->GetCount(), 36);
    EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 8);
}

TEST_F(Mesh3ds, ShortArraysReadAsZeroAndZeroAreaFacesKeepZeroNormals)
{
    ASSERT_TRUE(Read("short_arrays.3ds")) << status.GetMessage();
    FbxMesh* mesh = MeshOf("Short");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPolygonCount(), 3);
    // Two texture vertices for five points: the others are (0, 0).
    FbxUVChannel* uvs = mesh->GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    ASSERT_GE(uvs->GetDirectArray()->GetCount(), 5);
    EXPECT_NEAR(uvs->GetDirectArray()->GetVec2dAt(0).x, 0.5, 1e-6);
    EXPECT_NEAR(uvs->GetDirectArray()->GetVec2dAt(3).x, 0.0, 1e-12);
    EXPECT_NEAR(uvs->GetDirectArray()->GetVec2dAt(4).y, 0.0, 1e-12);
    // The group names face 7 of three: skipped; faces 0 and 2 take the material.
    FbxLayerChannel* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_EQ(materials->GetIndexArray()->GetCount(), 3);
    // Point 4 belongs only to the zero-area face (1, 4, 4): a zero normal, no NaN.
    FbxLayerChannel* normals = mesh->GetLayer(0)->GetNormals();
    bool zero = false;
    for (int32_t p = 0; p < normals->GetDirectArray()->GetCount(); ++p) {
        const FbxVec4d n = normals->GetDirectArray()->GetVec4dAt(p);
        for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(std::isfinite(n[axis])) << p;
        zero = zero || (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0);
    }
    EXPECT_TRUE(zero);
}

TEST_F(Mesh3ds, TrackKeysAtThirtyFramesPerSecondAndRelativeRotations)
{
    ASSERT_TRUE(Read("scene_full.3ds")) << status.GetMessage();
    auto* box = static_cast<FbxNode*>(scene->FindNodeByName("Box"));
    ASSERT_NE(box, nullptr);
    FbxAnimLayer* layer = reader->GetAnimLayer();
    ASSERT_NE(layer, nullptr);
    auto curve = [&](FbxObjectProperty& property, const char* channel) {
        return static_cast<FbxAnimCurve*>(property.GetCurve(layer, property.GetNameChars(), channel, false));
    };
    // Position keys at frames 0, 15, 30: 0, 0.5 and 1 second; file (20, 20, 30) at frame 15.
    FbxAnimCurve* x = curve(box->LclTranslation, "X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetTime(1).GetSecondsDouble(), 0.5, 1e-9);
    EXPECT_NEAR(x->KeyGetValue(1), 20 * 2.54, 1e-4);
    FbxAnimCurve* z = curve(box->LclTranslation, "Z");
    EXPECT_NEAR(z->KeyGetValue(2), -40 * 2.54, 1e-4);
    // Rotation: the second key turns 90 degrees about the file's Z axis, which is -90 about the scene's Y.
    FbxAnimCurve* ry = curve(box->LclRotation, "Y");
    ASSERT_NE(ry, nullptr);
    ASSERT_EQ(ry->KeyGetCount(), 2);
    EXPECT_NEAR(ry->KeyGetValue(0), 0.0, 1e-4);
    EXPECT_NEAR(ry->KeyGetValue(1), -90.0, 1e-3);
    // Scale (x, y, z) -> (x, z, y): the static value from the first key (1, 2, 3).
    double scaling[3];
    box->LclScaling.Get(scaling);
    EXPECT_NEAR(scaling[1], 3.0, 1e-6);
    EXPECT_NEAR(scaling[2], 2.0, 1e-6);
}

// Where two of assimp-testmodels' animated 3DS nodes stand, against lib3ds 1.3's evaluation of the same files
// (node matrix translation and rotation quaternion, in the file's Z-up axes and units). RotatingCube's 182 relative
// rotation keys turn about the file's X, then -Y, then Z: each key turns about the parent's axes (key x previous),
// so from frame 61 on the order of composition shows. Box02 of CameraRollAnimWithChildObject hangs under a camera
// whose roll track turns it to -77 degrees by frame 120: the roll belongs to the camera, so the child follows the
// camera's position only.
TEST_F(Mesh3ds, PeerNodesStandWhereLib3dsPutsThem)
{
    struct Row {
        const char* file;
        const char* node;
        int frame;
        double translation[3]; // lib3ds, file axes and units
        double rotation[4];    // lib3ds quaternion x, y, z, w in the file's axes
    };
    const char* const cube = "RotatingCube.3DS";
    const char* const roll = "CameraRollAnimWithChildObject.3ds";
    const Row rows[] = {
            {cube, "Box01", 60, {3.988604, -5.698006, 0}, {0.4016253, 0, 0, 0.9158037}},
            {cube, "Box01", 91, {3.988604, -5.698006, 0}, {0.3712115, 0.3495929, -0.1533139, 0.8464523}},
            {cube, "Box01", 150, {3.988604, -5.698006, 0}, {-0.5820003, -0.3498501, 0.5948669, -0.4301317}},
            {cube, "Box01", 181, {3.988604, -5.698006, 0}, {-0.6790534, 0.002381701, 0.7316601, -0.05961227}},
            {roll, "Box02", 59, {-91.01045, 3.711504, -116.8188}, {-0.4915425, 0.5083168, 0.5066364, 0.4932743}},
            {roll, "Box02", 120, {-95.36835, 13.93079, -117.1851}, {-0.4915425, 0.5083168, 0.5066364, 0.4932743}},
    };
    for (const Row& row : rows) {
        const std::string path = std::string("/usr/share/assimp/models/3DS/") + row.file;
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadPath(path)) << row.file << ": " << status.GetMessage();
        auto* node = static_cast<FbxNode*>(scene->FindNodeByName(row.node));
        ASSERT_NE(node, nullptr) << row.file;
        FbxTickTime time;
        time.SetTimeCodeInt(0, 0, 0, row.frame, 0, FbxTickTime::eFrames30);
        const FbxAffineMatrix global = node->EvaluateGlobalTransform(time);
        // The file's (x, y, z) is the scene's (x, z, -y), lengths times 2.54.
        const double* t = row.translation;
        const double expected[3] = {t[0] * 2.54, t[2] * 2.54, -t[1] * 2.54};
        const FbxVec4d translation = global.GetTranslation();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(translation[axis], expected[axis], 1e-3) << row.file << " frame " << row.frame;
        const double* q = row.rotation;
        const FbxQuat rotation = global.GetQuaternion();
        const double dot = rotation.x * q[0] + rotation.y * q[2] - rotation.z * q[1] + rotation.w * q[3];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-6) << row.file << " frame " << row.frame;
    }
}

} // namespace
