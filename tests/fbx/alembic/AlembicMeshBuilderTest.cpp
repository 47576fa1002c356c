// Alembic polygon meshes as FbxMesh: every face reversed with its per-corner values, normals by scope, UVs per
// corner and per point, bad faces dropped and counted, points and normals baked into archive space.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AlembicSceneBuilders.h"
#include "sdk/fbx/alembic/FbxAlembicMeshBuilder.h"
#include "sdk/fbx/alembic/FbxFileReaderAlembic.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;
using namespace AlembicSceneBuild;

namespace {

// googletest makes a new fixture object per test, so every test gets its own manager, scene,
// archive and builder. Within one test they are shared: looped cases keep adding objects under
// different names to the same archive, and the builder's face counters are overwritten from one
// build to the next.
class AlembicMeshBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager comes first because the scene is created in it. The tests destroy neither
        // the scene nor the meshes they build; TearDown ends the manager alone.
        mManager = FbxManager::Create();
        mScene = FbxScene::Create(mManager, "Scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // Builds at time 0, so a test that needs another sample has to call BuildMesh itself, as
    // CountsReadsAndRefusals does with 1.0. With `bake` false the points stay in the object's own
    // space; with true the transforms above it are applied.
    FbxMesh* Build(const AlembicObject& object, bool bake = false)
    {
        return mBuilder.BuildMesh(object, mScene, bake, 0.0);
    }

    FbxManager* mManager = nullptr;
    FbxScene* mScene = nullptr;
    AlembicArchive mArchive;
    FbxAlembicMeshBuilder mBuilder;
};

// Averages the positions of the face's corners. The test cube is centred on the origin with points
// at plus or minus 1, so a face's centroid is also its outward direction and has length 1: a unit
// normal pointing outward gives a dot product of 1, one pointing inward gives -1.
FbxVec4d MeshCentroid(const FbxMesh& mesh, int polygon)
{
    // Relies on a default FbxVec4d starting with zero x, y and z. Those three are summed and w is
    // left as constructed, so callers use the first three only. A polygon without corners skips
    // the loop, and with it the division by zero.
    FbxVec4d sum;
    const int size = mesh.PolygonSize(polygon);
    for (int v = 0; v < size; ++v) {
        const FbxVec4d p = mesh.GetControlPointAt(mesh.GetPolygonVertex(polygon, v));
        sum.x += p.x / size;
        sum.y += p.y / size;
        sum.z += p.z / size;
    }
    return sum;
}

// The corner's file index: polygon p of the cube is file face p with its corners reversed.
int MeshFileCorner(int polygon, int position) { return polygon * 4 + (3 - position); }

// Reads the direct array without looking at an index array, so `index` means a point or corner
// number only for elements in eDirect mode.
FbxVec4d MeshDirect(const FbxLayerChannel* element, int index) { return element->GetDirectArray()->GetVec4dAt(index); }

TEST_F(AlembicMeshBuilderTest, EveryFaceIsReversedAndGeneratedNormalsPointOutward)
{
    AlembicObject* cube = AddMesh(mArchive.GetTop(), "cube", {Cube()});
    FbxMesh* mesh = Build(*cube);
    ASSERT_NE(mesh, nullptr);
    // The object's name "cube" is not passed on to the mesh, whose own name stays empty.
    EXPECT_STREQ(mesh->GetName(), "");
    ASSERT_EQ(mesh->GetControlPointsCount(), 8);
    ASSERT_EQ(mesh->GetPolygonCount(), 6);
    // Polygon 0 must hold file corners 3, 2, 1, 0 at positions 0 to 3, and polygon 1 corners 7, 6,
    // 5, 4.
    for (int p = 0; p < 6; ++p)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(mesh->GetPolygonVertex(p, v), CubeIndices()[size_t(MeshFileCorner(p, v))]) << p << " " << v;
    // The file has no normals: generated ones face away from the cube's centre.
    for (int p = 0; p < 6; ++p) {
        const FbxVec4d centre = MeshCentroid(*mesh, p);
        for (int v = 0; v < 4; ++v) {
            FbxVec4d normal;
            ASSERT_TRUE(mesh->GetPolygonVertexNormal(p, v, normal));
            // The face's own outward normal gives about 1 here, a direction lying in the face
            // gives 0, and a normal computed in the same way from the unreversed corners would
            // give -1.
            EXPECT_GT(normal.x * centre.x + normal.y * centre.y + normal.z * centre.z, 0.5) << p;
        }
    }
}

TEST_F(AlembicMeshBuilderTest, FaceWithDegenerateFirstCornerIsReversedLikeTheOthers)
{
    // Face 0 starts on three collinear points (2, 0, 1); face 1 is an ordinary triangle.
    MeshSample sample{{0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0}, {4, 3}, {0, 1, 3, 2, 0, 1, 3}};
    // Corner 0 of face 0 has points 2 and 1 as its neighbours, and all three lie on y = 0. A cross
    // product taken there is zero and says nothing about the winding, so the reversal must not
    // depend on it.
    AlembicObject* object = AddMesh(mArchive.GetTop(), "flat", {sample});
    FbxMesh* mesh = Build(*object);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    // File face 0 is {0, 1, 3, 2}, which gives this when read backwards. Face 1 takes the next
    // three indices, {0, 1, 3}, and becomes {3, 1, 0}.
    const int expected0[4] = {2, 3, 1, 0};
    for (int v = 0; v < 4; ++v) EXPECT_EQ(mesh->GetPolygonVertex(0, v), expected0[v]);
    const int expected1[3] = {3, 1, 0};
    for (int v = 0; v < 3; ++v) EXPECT_EQ(mesh->GetPolygonVertex(1, v), expected1[v]);
}

// Runs the same cube through each normal scope and checks both how the element is stored and what
// a corner finally reads. Rows marked fromFile are compared with the file's values; the others
// have to point outward.
TEST_F(AlembicMeshBuilderTest, NormalsByScope)
{
    // One normal per point (pointing from the centre), per corner (the face's normal, unique per corner so the
    // order shows), per face.
    std::vector<float> perPoint;
    // The points are at plus or minus 1 on each axis, so each lies sqrt 3 from the centre and the
    // division gives a unit normal: (-1, -1, -1) becomes about (-0.577, -0.577, -0.577).
    for (float v : CubePoints()) perPoint.push_back(v / std::sqrt(3.0f));
    std::vector<float> perCorner;
    // Corner c of a face gets the face normal times c + 1, so a reversed face must show lengths 4,
    // 3, 2, 1 where an unreversed one would show 1, 2, 3, 4. The lengths also prove that the
    // file's normals come through without being normalised.
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k) perCorner.push_back(CubeFaceNormals()[size_t(f * 3 + k)] * float(1 + c));
    std::vector<float> sixValues = CubeFaceNormals();
    std::vector<uint32_t> cornerToFace;
    // Gives {0, 0, 0, 0, 1, 1, 1, 1, ...}: 24 indices that share the six face normals among the
    // corners.
    for (uint32_t f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c) cornerToFace.push_back(f);

    // One way of storing N and the element the builder should make of it. Empty `values` means the
    // object gets no N; empty `indices` means the values are stored in plain order.
    struct Case {
        const char* name;
        const char* scope;
        std::vector<float> values;
        std::vector<uint32_t> indices;
        FbxLayerChannel::MappingInformationType mapping;
        FbxLayerChannel::ReferenceInformationType reference;
        bool fromFile; // false: generated
    };
    // Scope "var" is settled by the number of values: eight go per point, six go per face through
    // an index array. The indexed "fvr" row is expanded to direct values. "uni" carries the same
    // six normals as "n_var_faces" but is expected as a generated element, and the reference mode
    // is what tells these two rows apart.
    const std::vector<Case> cases = {
            {"n_vtx", "vtx", perPoint, {}, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, true},
            {"n_fvr", "fvr", perCorner, {}, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, true},
            {"n_fvr_indexed", "fvr", sixValues, cornerToFace, FbxLayerChannel::eByPolygonVertex,
             FbxLayerChannel::eDirect, true},
            {"n_var_points", "var", perPoint, {}, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, true},
            {"n_var_faces",
             "var",
             sixValues,
             {},
             FbxLayerChannel::eByPolygonVertex,
             FbxLayerChannel::eIndexToDirect,
             true},
            {"n_uni", "uni", sixValues, {}, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, false},
            {"n_con", "con", {0, 1, 0}, {}, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, false},
            {"n_none", "", {}, {}, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlembicObject* object = AddMesh(mArchive.GetTop(), c.name, {Cube()});
        // The outer list holds samples. A row without indices passes an empty list, meaning no
        // index samples, which is not the same as one sample that is empty.
        if (!c.values.empty())
            AddGeomParam(*object, "N", 3, c.scope, {c.values},
                         c.indices.empty() ? std::vector<std::vector<uint32_t>>{}
                                           : std::vector<std::vector<uint32_t>>{c.indices});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->NormalElementCount(), 1);
        const FbxVec4dChannel* normals = mesh->NthNormalElement(0);
        EXPECT_EQ(normals->GetMappingMode(), c.mapping);
        EXPECT_EQ(normals->GetReferenceMode(), c.reference);
        for (int p = 0; p < 6; ++p) {
            for (int v = 0; v < 4; ++v) {
                FbxVec4d n;
                // The lookup resolves mapping and reference mode itself, so the same check serves
                // per-point, per-corner and indexed elements.
                ASSERT_TRUE(mesh->GetPolygonVertexNormal(p, v, n));
                // The "n_con" row shows that the file's value is not used: (0, 1, 0) would give 0
                // on the side faces and -1 on the bottom one.
                if (!c.fromFile) {
                    // Generated: the face's own outward normal.
                    const FbxVec4d centre = MeshCentroid(*mesh, p);
                    EXPECT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0.5);
                    continue;
                }
                std::vector<float> expected(3);
                const int corner = MeshFileCorner(p, v);
                for (int k = 0; k < 3; ++k) {
                    // The number of floats picks the lookup: 24 is per point and goes through the
                    // vertex index, 72 is per corner and goes through the file corner, 18 is one
                    // normal per face. For p = 1, v = 0 of "n_fvr" the corner is 7, whose normal
                    // is that of face 1 times 4.
                    if (c.values.size() == perPoint.size() && std::string(c.name) != "n_var_faces")
                        expected[size_t(k)] = c.values[size_t(mesh->GetPolygonVertex(p, v) * 3 + k)];
                    else if (c.values.size() == perCorner.size())
                        expected[size_t(k)] = c.values[size_t(corner * 3 + k)];
                    else expected[size_t(k)] = sixValues[size_t(p * 3 + k)];
                }
                EXPECT_FLOAT_EQ(float(n.x), expected[0]) << p << " " << v;
                EXPECT_FLOAT_EQ(float(n.y), expected[1]) << p << " " << v;
                EXPECT_FLOAT_EQ(float(n.z), expected[2]) << p << " " << v;
                // The file stores three components, so w has no counterpart there; a normal taken
                // from the file must carry 1.
                EXPECT_DOUBLE_EQ(n.w, 1.0);
            }
        }
    }
}

// Tries four ways of storing "uv", each on its own object. In both per-corner forms the values
// keep the file's order and the index array carries the reversal.
TEST_F(AlembicMeshBuilderTest, UVsPerCornerAndPerPoint)
{
    std::vector<float> perCorner;
    // Corner i gets (i, 100 + i), so no two corners share a UV and u alone names the file corner
    // it came from.
    for (int i = 0; i < 24; ++i) {
        perCorner.push_back(float(i));
        perCorner.push_back(float(100 + i));
    }
    const std::vector<float> quad = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<uint32_t> quadIndices;
    for (int f = 0; f < 6; ++f)
        for (uint32_t c = 0; c < 4; ++c) quadIndices.push_back(c);
    // Eighths are exact in binary floating point, so the comparison with i / 8.0 needs no
    // tolerance.
    std::vector<float> perPoint;
    for (int i = 0; i < 8; ++i) {
        perPoint.push_back(float(i) / 8.0f);
        perPoint.push_back(1.0f - float(i) / 8.0f);
    }

    {
        SCOPED_TRACE("per corner, not indexed");
        AlembicObject* object = AddMesh(mArchive.GetTop(), "uv_fvr", {Cube()});
        AddGeomParam(*object, "uv", 2, "fvr", {perCorner});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        const FbxUVChannel* uvs = mesh->UVElementByName("uv");
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
        EXPECT_EQ(uvs->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
        // All 24 values are kept as stored; the indices beside them begin 3, 2, 1, 0, 7, 6, 5, 4.
        EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 24);
        ASSERT_EQ(uvs->GetIndexArray()->GetCount(), 24);
        for (int p = 0; p < 6; ++p)
            for (int v = 0; v < 4; ++v) {
                // The corner keeps its own UV although its face was reversed.
                EXPECT_EQ(uvs->GetIndexArray()->GetIntAt(p * 4 + v), MeshFileCorner(p, v));
                FbxVec2d uv;
                bool unmapped = false;
                ASSERT_TRUE(mesh->GetPolygonVertexUV(p, v, "uv", uv, unmapped));
                // u equals the number of the file corner: polygon 2 at position 1 is corner 2 * 4
                // + 2 = 10, so u must be 10.
                EXPECT_DOUBLE_EQ(uv.x, double(MeshFileCorner(p, v)));
            }
    }
    {
        SCOPED_TRACE("per corner, indexed");
        AlembicObject* object = AddMesh(mArchive.GetTop(), "uv_fvr_indexed", {Cube()});
        AddGeomParam(*object, "uv", 2, "fvr", {quad}, {quadIndices});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        const FbxUVChannel* uvs = mesh->UVElementByName("uv");
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
        // The four shared UVs are not expanded to 24. Every face uses file indices 0, 1, 2, 3, so
        // every reversed face reads 3, 2, 1, 0.
        EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 4);
        for (int p = 0; p < 6; ++p)
            for (int v = 0; v < 4; ++v) EXPECT_EQ(uvs->GetIndexArray()->GetIntAt(p * 4 + v), 3 - v);
    }
    {
        SCOPED_TRACE("per point");
        AlembicObject* object = AddMesh(mArchive.GetTop(), "uv_vtx", {Cube()});
        AddGeomParam(*object, "uv", 2, "vtx", {perPoint});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        const FbxUVChannel* uvs = mesh->UVElementByName("uv");
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByVertice);
        EXPECT_EQ(uvs->GetReferenceMode(), FbxLayerChannel::eDirect);
        // Per-point values are found by control point, so reversing the faces leaves their order
        // alone.
        ASSERT_EQ(uvs->GetDirectArray()->GetCount(), 8);
        for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(uvs->GetDirectArray()->GetVec2dAt(i).x, i / 8.0);
    }
    {
        SCOPED_TRACE("neither per corner nor per point");
        AlembicObject* object = AddMesh(mArchive.GetTop(), "uv_odd", {Cube()});
        // Four UVs without indices fit neither the 24 corners nor the 8 points. The element is
        // left out, but the mesh itself is still built.
        AddGeomParam(*object, "uv", 2, "fvr", {quad});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->UVElementByName("uv"), nullptr);
    }
}

// Builds one object with and without baking to show that points take the whole transform while
// normals take only what applies to directions, then repeats this under a scale and through the
// builder's buffer reads.
TEST_F(AlembicMeshBuilderTest, BakingMovesPointsAndTurnsNormalsAsDirections)
{
    AlembicObject* parent = AddTranslate(mArchive.GetTop(), "parent", 0, 5, 0);
    AlembicObject* child = AddMesh(*parent, "child", {Cube()});
    // Each corner gets its own face's normal, 72 floats in all. The order within a face then makes
    // no difference, and position 0 can stand for the whole face below.
    AddGeomParam(*child, "N", 3, "fvr", {[] {
        std::vector<float> v;
        for (int f = 0; f < 6; ++f)
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 3; ++k) v.push_back(CubeFaceNormals()[size_t(f * 3 + k)]);
        return v;
    }()});
    FbxMesh* local = Build(*child, false);
    FbxMesh* baked = Build(*child, true);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(baked, nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(local->GetControlPointAt(i).y, CubePoints()[size_t(i * 3 + 1)]);
        // The parent lifts y by 5, so points at y = -1 and y = 1 land at 4 and 6, while x must not
        // change.
        EXPECT_DOUBLE_EQ(baked->GetControlPointAt(i).y, CubePoints()[size_t(i * 3 + 1)] + 5.0);
        EXPECT_DOUBLE_EQ(baked->GetControlPointAt(i).x, CubePoints()[size_t(i * 3)]);
    }
    // A translation does not move directions: the baked normals stay unit face normals.
    for (int p = 0; p < 6; ++p) {
        FbxVec4d n;
        ASSERT_TRUE(baked->GetPolygonVertexNormal(p, 0, n));
        // If the offset were added to a normal as it is to a point, (0, 0, -1) would become (0, 5,
        // -1), with a squared length of 26.
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-6);
        EXPECT_FLOAT_EQ(float(n.y), CubeFaceNormals()[size_t(p * 3 + 1)]);
    }

    // Under a scale of (2, 1, 1) a normal (1, 1, 0) / sqrt 2 becomes (0.5, 1, 0), normalised.
    AlembicObject* scaled = AddXform(mArchive.GetTop(), "scaled", {kScaleOp}, {{2.0, 1.0, 1.0}});
    AlembicObject* slanted = AddMesh(*scaled, "slanted", {Cube()});
    const float s = 1.0f / std::sqrt(2.0f);
    std::vector<float> eight;
    for (int i = 0; i < 8; ++i) eight.insert(eight.end(), {s, s, 0.0f});
    AddGeomParam(*slanted, "N", 3, "vtx", {eight});
    FbxMesh* sheared = Build(*slanted, true);
    ASSERT_NE(sheared, nullptr);
    const FbxVec4d n = MeshDirect(sheared->NthNormalElement(0), 0);
    // Normals divide by the scale where points multiply: (s, s, 0) goes to (s / 2, s, 0), which
    // normalises to about (0.447, 0.894, 0). Multiplying would give (0.894, 0.447, 0), which no
    // longer stands square to the scaled surface.
    const double length = std::sqrt(0.25 + 1.0);
    EXPECT_NEAR(n.x, 0.5 / length, 1e-6);
    EXPECT_NEAR(n.y, 1.0 / length, 1e-6);
    EXPECT_NEAR(n.z, 0.0, 1e-6);
    // The point does take the scale: its x goes from 1 to 2.
    EXPECT_DOUBLE_EQ(sheared->GetControlPointAt(1).x, 2.0);

    // The cache reads bake the same way.
    std::vector<float> points(24);
    ASSERT_TRUE(mBuilder.ReadPointsAt(*child, points.data(), 8, true, 0.0));
    EXPECT_FLOAT_EQ(points[1], -1.0f + 5.0f);
    std::vector<float> normals(24 * 3);
    ASSERT_TRUE(mBuilder.ReadNormalsAt(*child, normals.data(), 24, true, 0.0));
    // This is z of polygon 0's first corner. Face 0 points along -z, and the parent's offset
    // leaves that as it is.
    EXPECT_FLOAT_EQ(normals[2], -1.0f);
}

// Feeds the builder face lists with one kind of damage each, over the four points of a unit
// square. Only sound faces of three or more corners may reach the mesh, and the two counters must
// tell damaged faces from small ones.
TEST_F(AlembicMeshBuilderTest, BadFacesAreDroppedAndCounted)
{
    struct Case {
        const char* name;
        std::vector<int32_t> counts;
        std::vector<int32_t> indices;
        int polygons;
        // A negative count loses the place in the index list, so {3, -2, 3} drops that face and
        // the one after it: two. A bad index costs only its own face, because the count still says
        // where the next one starts.
        int64_t dropped;
        // Faces with one, two or no corners are skipped but still use up their indices: counts {1,
        // 2, 0, 3} move past 0, 0, 1, so the triangle reads 1, 2, 3.
        int64_t skipped;
    };
    // Four points: 0 1 2 3.
    const std::vector<Case> cases = {
            {"negative count", {3, -2, 3}, {0, 1, 2, 1, 2, 3}, 1, 2, 0},
            {"count past the indices", {3, 4}, {0, 1, 2, 0, 1, 2}, 1, 1, 0},
            {"index past the points", {3, 3}, {0, 1, 4, 1, 2, 3}, 1, 1, 0},
            {"negative index", {3, 3}, {0, -1, 2, 1, 2, 3}, 1, 1, 0},
            {"faces under three corners", {1, 2, 0, 3}, {0, 0, 1, 1, 2, 3}, 1, 0, 3},
            {"sound", {3, 3}, {0, 1, 2, 1, 2, 3}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshSample sample{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, c.counts, c.indices};
        AlembicObject* object = AddMesh(mArchive.GetTop(), c.name, {sample});
        FbxMesh* mesh = Build(*object);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetPolygonCount(), c.polygons);
        // The counters describe the latest build. Three faces skipped in one case must be back to
        // zero in the next, so a caller has to read them before building anything else.
        EXPECT_EQ(mBuilder.GetLastDroppedFaces(), c.dropped);
        EXPECT_EQ(mBuilder.GetLastSkippedFaces(), c.skipped);
        EXPECT_FALSE(mesh->HasBadPolygons());
    }
}

TEST_F(AlembicMeshBuilderTest, CountsReadsAndRefusals)
{
    // The samples are at 0 s and 1 s and the second is twice the size, so a point's x tells which
    // one was read.
    AlembicObject* object = AddMesh(mArchive.GetTop(), "m", {Cube(), Cube(2.0f)},
                                    mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0)));
    std::vector<float> perCorner;
    // Corner i has x = i, which makes the corner order visible in what is read back.
    for (int i = 0; i < 24; ++i) perCorner.insert(perCorner.end(), {float(i), 0.0f, 1.0f});
    AddGeomParam(*object, "N", 3, "fvr", {perCorner});
    AddGeomParam(*object, "uv", 2, "vtx", {std::vector<float>(16, 0.5f)});
    int count = 0;
    EXPECT_TRUE(mBuilder.CountPoints(*object, count));
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(mBuilder.CountNormals(*object, count));
    EXPECT_EQ(count, 24);
    EXPECT_TRUE(mBuilder.CountUVs(*object, count));
    EXPECT_EQ(count, 8);

    // Room for 24 normals, the largest read here. No check expects -7, so a read that wrote
    // nothing cannot pass for a good one.
    std::vector<float> buffer(24 * 3, -7.0f);
    // Nearest sample: 0.6 s reads the second (scaled) cube.
    ASSERT_TRUE(mBuilder.ReadPointsAt(*object, buffer.data(), 8, false, 0.6));
    // 0.6 s is 0.4 away from the sample at 1 s and 0.6 away from the one at 0 s. Point 0 has x =
    // -1 in the first cube and -2 in the second.
    EXPECT_FLOAT_EQ(buffer[0], -2.0f);
    // The count has to match the mesh's eight points; a caller cannot ask for just the first
    // seven.
    EXPECT_FALSE(mBuilder.ReadPointsAt(*object, buffer.data(), 7, false, 0.0));
    // Face-varying normals come in the mesh's corner order: corner 0 of polygon 0 is file corner 3.
    ASSERT_TRUE(mBuilder.ReadNormalsAt(*object, buffer.data(), 24, false, 0.0));
    EXPECT_FLOAT_EQ(buffer[0], 3.0f);
    EXPECT_FALSE(mBuilder.ReadNormalsAt(*object, buffer.data(), 8, false, 0.0));
    ASSERT_TRUE(mBuilder.ReadUVsAt(*object, buffer.data(), 8, true, 0.0));
    // All UVs are 0.5, so this covers the read and its count but not the order.
    EXPECT_FLOAT_EQ(buffer[0], 0.5f);

    // Not a polygon mesh: nothing at all.
    AlembicObject* subd = AddMesh(mArchive.GetTop(), "subd", {Cube()}, 0, kAlembicSubDSchema);
    // The points and faces are those of a good cube; the schema alone makes the builder refuse.
    EXPECT_EQ(Build(*subd), nullptr);
    EXPECT_FALSE(mBuilder.CountPoints(*subd, count));
    EXPECT_FALSE(mBuilder.ReadPointsAt(*subd, buffer.data(), 8, false, 0.0));

    // Positions whose count changed since time 0, and a mesh without faces, give no mesh.
    const uint32_t perSecond = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0));
    MeshSample fewer{{0, 0, 0, 1, 0, 0, 1, 1, 0}, {3}, {0, 1, 2}};
    AlembicObject* changing = AddMesh(mArchive.GetTop(), "changing", {Cube(), fewer}, perSecond);
    // Three points and one triangle would make a valid mesh by themselves. Sample 0 has eight
    // points, and that difference is the reason for the refusal.
    EXPECT_EQ(mBuilder.BuildMesh(*changing, mScene, false, 1.0), nullptr);
    AlembicObject* faceless = AddMesh(mArchive.GetTop(), "faceless", {MeshSample{CubePoints(), {}, {}}});
    EXPECT_EQ(Build(*faceless), nullptr);
}

// The same cases on archives from the independent writer, read through the ".abc" reader.
TEST_F(AlembicMeshBuilderTest, WriterFixturesByScope)
{
    // What the reader should make of one node in a fixture file. directCount counts stored values:
    // 24 where normals are expanded or generated per corner, 6 where corners share face normals, 4
    // for the shared UVs.
    struct Row {
        const char* file;
        const char* node;
        bool normals; // else UVs named "uv"
        FbxLayerChannel::MappingInformationType mapping;
        FbxLayerChannel::ReferenceInformationType reference;
        int directCount;
    };
    const Row rows[] = {
            {"normals_by_scope.abc", "n_vtx", true, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, 8},
            {"normals_by_scope.abc", "n_fvr", true, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 24},
            {"normals_by_scope.abc", "n_fvr_indexed", true, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect,
             24},
            {"normals_by_scope.abc", "n_var_points", true, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, 8},
            {"normals_by_scope.abc", "n_var_faces", true, FbxLayerChannel::eByPolygonVertex,
             FbxLayerChannel::eIndexToDirect, 6},
            // Uniform, constant and missing normals: generated, one per corner.
            {"normals_by_scope.abc", "n_uni", true, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 24},
            {"normals_by_scope.abc", "n_con", true, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 24},
            {"normals_by_scope.abc", "n_none", true, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 24},
            {"uvs.abc", "uv_fvr", false, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, 24},
            {"uvs.abc", "uv_fvr_indexed", false, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, 4},
            {"uvs.abc", "uv_vtx", false, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, 8},
    };
    // Rows of one file stand together, so each archive is read once and its scene serves the rows
    // after it. A row placed out of order would cause the file to be read again.
    std::string openFile;
    FbxScene* scene = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.node);
        if (openFile != row.file) {
            // The reader lives only for this block, while the scene is used by later rows, so the
            // scene must not depend on the reader staying alive.
            FbxFileReaderAlembic reader(*mManager, 0);
            ASSERT_TRUE(reader.OpenFileName((TessTest::SourceDir() + "/tests/data/alembic/" + row.file).c_str()));
            scene = FbxScene::Create(mManager, row.file);
            ASSERT_TRUE(reader.Read(scene));
            openFile = row.file;
        }
        FbxNode* node = scene->GetRootNode()->FindChildByName(row.node, false);
        ASSERT_NE(node, nullptr);
        FbxMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        // The cast gives both branches a common type: the second pointer converts to the base
        // class, which it would not do for the first one's own class.
        const FbxLayerChannel* element = row.normals ? static_cast<const FbxLayerChannel*>(mesh->NthNormalElement(0))
                                                     : mesh->UVElementByName("uv");
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetMappingMode(), row.mapping);
        EXPECT_EQ(element->GetReferenceMode(), row.reference);
        EXPECT_EQ(element->GetDirectArray()->GetCount(), row.directCount);
        if (!row.normals) continue;
        // Whatever the scope, every corner's normal faces out of the cube.
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            const FbxVec4d centre = MeshCentroid(*mesh, p);
            for (int v = 0; v < 4; ++v) {
                FbxVec4d n;
                ASSERT_TRUE(mesh->GetPolygonVertexNormal(p, v, n));
                // On a cube with points at plus or minus 1, the per-point normal (1, 1, 1) / sqrt
                // 3 gives 0.577 against the face centre (0, 0, 1), and a face normal gives 1. The
                // limit leaves room for both.
                EXPECT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0.3) << p << " " << v;
            }
        }
    }
}

} // namespace
