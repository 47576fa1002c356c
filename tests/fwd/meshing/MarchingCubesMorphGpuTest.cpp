// Morph targets of the marching-cubes root: a sphere's mesh pulled onto a
// loaded model through the model's cached distance volume (texel
// distances, placed by the object's world matrix), checked against the
// exact distance to the model; and a volume that reads 0 everywhere moves
// nothing.

#include "MarchingCubesTestSupport.h"
#include "support/MeshDistanceReference.h"
#include "support/TempFolder.h"

#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

using namespace TessTest;
using Tessarine::Core::Matrix44;

namespace {

class MarchingCubesMorphGpuTest : public MarchingCubesGpuFixture {
protected:
    void TearDown() override
    {
        Fwd::ObjectSDFCache::Clear();
        MarchingCubesGpuFixture::TearDown();
    }
};

// The exact signed distance to an axis-aligned box.
float MorphBoxDistance(const float p[3], const float centre[3], const float half[3])
{
    float outside = 0.0f, inside = -1e9f;
    for (int k = 0; k < 3; ++k) {
        const float q = std::fabs(p[k] - centre[k]) - half[k];
        outside += std::max(q, 0.0f) * std::max(q, 0.0f);
        inside = std::max(inside, q);
    }
    return std::sqrt(outside) + std::min(inside, 0.0f);
}

// The mesh lives in grid units (0..1), the grid spans -1..1 in the world;
// the sphere has a world radius of 0.6. The target, loaded from an OBJ
// file, is a unit cube with a flatter box (0.5 high) above it, 0.25 apart,
// and the object stands 0.15 higher: the sphere's top lies inside the cube
// and its bottom outside it, and a volume read upside down would put the
// flat box where the cube's bottom is. Ten morph passes leave about 11 %
// of each vertex's way; a texel of the 64-texel volume is at most 0.034.
TEST_F(MarchingCubesMorphGpuTest, ASpheresVerticesLandOnALoadedModel)
{
    const float cube[3] = {0.0f, 0.0f, 0.0f}, cubeHalf[3] = {0.5f, 0.5f, 0.5f};
    const float flat[3] = {0.0f, 1.0f, 0.0f}, flatHalf[3] = {0.5f, 0.25f, 0.5f};
    TempFolder folder;
    folder.Write("stack.obj", MeshObjText({MeshBox({cube[0], cube[1], cube[2]}, {cubeHalf[0], cubeHalf[1], cubeHalf[2]}),
                                           MeshBox({flat[0], flat[1], flat[2]}, {flatHalf[0], flatHalf[1], flatHalf[2]})}));
    Tessarine::TessarineResource::ObjectImportProperties properties;
    auto* handler = new Fwd::ObjectLoaderHandler();
    handler->SetImportProperties(&properties);
    Fwd::ObjectLoaderHandler::ObjectHandle handle = handler->LoadObject(folder.Disk("stack.obj"), 0);
    ASSERT_NE(handle, nullptr);
    auto* layer = static_cast<Fwd::ObjectLayer*>((*handle)->m_layers[0].get());
    Fwd::ObjectSDF* sdf = Fwd::ObjectSDFCache::GetOrCreate(layer, 64, 64, 64);
    ASSERT_NE(sdf, nullptr);
    ASSERT_NE(sdf->GetDistanceVolume(), nullptr);

    Matrix44 gridToWorld;
    gridToWorld.m[0][0] = gridToWorld.m[1][1] = gridToWorld.m[2][2] = 2.0f;
    gridToWorld.m[3][0] = gridToWorld.m[3][1] = gridToWorld.m[3][2] = -1.0f;
    constexpr float lift = 0.15f;
    Matrix44 objectWorld;
    objectWorld.m[3][1] = lift;
    auto targetDistance = [&](const float p[3]) {
        const float q[3] = {p[0], p[1] - lift, p[2]};
        return std::min(MorphBoxDistance(q, cube, cubeHalf), MorphBoxDistance(q, flat, flatHalf));
    };

    auto sphere = MakeVolume(McSphere(32, 0.3f));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), sphere.Get(), nullptr);
    const McMesh before = ReadMesh(mesher);
    ASSERT_GT(before.vertexCount, 100u);
    Fwd::MarchingCubesMeshingNode::MorphOntoObject(mesher, *sdf, objectWorld, gridToWorld);
    const McMesh after = ReadMesh(mesher);
    ASSERT_EQ(after.vertexCount, before.vertexCount);

    float farthestBefore = 0.0f, farthestAfter = 0.0f;
    int missed = 0;
    for (uint32_t v = 0; v < before.vertexCount; ++v) {
        float p[3], q[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = before.positions[v][k] * 2.0f - 1.0f;
            q[k] = after.positions[v][k] * 2.0f - 1.0f;
        }
        const float was = std::fabs(targetDistance(p)), is = std::fabs(targetDistance(q));
        farthestBefore = std::max(farthestBefore, was);
        farthestAfter = std::max(farthestAfter, is);
        if (is > 0.15f * was + 0.035f) ++missed;
        EXPECT_EQ(after.positions[v][3], before.positions[v][3]);
    }
    EXPECT_GT(farthestBefore, 0.2f);
    EXPECT_LT(farthestAfter, 0.06f);
    EXPECT_EQ(missed, 0);

    handler->ReleaseObject(handle);
    handler->Release();
}

// Distances of 0 everywhere (a scale of 0) mean every vertex is already on
// the target: nothing moves.
TEST_F(MarchingCubesMorphGpuTest, AVertexOnTheTargetStaysWhereItIs)
{
    auto sphere = MakeVolume(McSphere(16, 0.3f));
    auto target = MakeVolume(McSphere(16, 0.45f));
    Fwd::MarchingCubesMesher mesher;
    mesher.GenerateMarchingCubesGeometry(0.0f, m_context.get(), sphere.Get(), nullptr);
    const McMesh before = ReadMesh(mesher);
    ASSERT_GT(before.vertexCount, 0u);
    Matrix44 identity;
    mesher.MorphToSdf(target.Get(), identity, identity, 0.0f);
    const McMesh after = ReadMesh(mesher);
    ASSERT_EQ(after.vertexCount, before.vertexCount);
    for (uint32_t v = 0; v < before.vertexCount; ++v)
        for (int k = 0; k < 4; ++k) ASSERT_NEAR(after.positions[v][k], before.positions[v][k], 1e-6f) << v;
}

} // namespace
