// The mesh distance-field generator against brute-force distances of small
// meshes, and its refusals and edge cases.
#include "fwd/FwdTestSupport.h"
#include "support/MeshDistanceReference.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objectbase/ObjectNodeInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace TessTest {
namespace {

using Tessarine::Core::Matrix44;

// A mesh's buffers on the GPU and the instance record that hands them over.
struct SdfMeshInstance {
    TestMesh buffers;
    Fwd::ObjectInstanceData record;

    enum class Normals { None, Float4, Packed };

    explicit SdfMeshInstance(const TriangleMesh& mesh, Normals normals = Normals::Float4)
    {
        record.m_vertexBuffer = buffers.Make(mesh.PositionFloat4s());
        if (normals == Normals::Float4) record.m_vertexNormalBuffer = buffers.Make(mesh.NormalFloat4s());
        if (normals == Normals::Packed) {
            // One word per vertex: x, y, z in bytes 0-2, each b standing for b x 2/255 - 1.
            std::vector<uint32_t> packed;
            for (const Vec3& n : mesh.normals) {
                uint32_t word = 0;
                for (int k = 0; k < 3; ++k) word |= uint32_t(std::lround((n[k] + 1.0f) * 127.5f)) << (8 * k);
                packed.push_back(word);
            }
            record.m_vertexNormalBuffer = buffers.MakeIndices(packed);
        }
        record.m_triangleIndexBuffer = buffers.MakeIndices(mesh.indices);
        record.m_triangleCount = uint32_t(mesh.indices.size() / 3);
        record.m_vertexCount = uint32_t(mesh.positions.size());
        mesh.Bounds(record.m_bounds);
    }
};

// A distance volume read back, with the volume's placement.
struct SdfVolumeValues {
    std::vector<float> values;
    int32_t w = 0, h = 0, d = 0;
    float At(int32_t x, int32_t y, int32_t z) const { return values[(size_t(z) * h + y) * w + x]; }
    // The world point of voxel (x, y, z) through the volume's transform.
    static Vec3 Point(const Matrix44& sdfToWorld, int32_t x, int32_t y, int32_t z, const int32_t size[3])
    {
        const float p[3] = {2.0f * x / size[0] - 1, 2.0f * y / size[1] - 1, 2.0f * z / size[2] - 1};
        Vec3 out;
        for (int j = 0; j < 3; ++j)
            out[j] = p[0] * sdfToWorld.m[0][j] + p[1] * sdfToWorld.m[1][j] + p[2] * sdfToWorld.m[2][j] +
                     sdfToWorld.m[3][j];
        return out;
    }
};

class SDFMeshGeneratorGpuTest : public FwdGpuFixture {
protected:
    template <class T>
    std::vector<T> ReadVolume(D3D11::VolumeTexture* volume)
    {
        std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture());
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }
    SdfVolumeValues ReadDistances(const Fwd::SDFMeshVolumes& volumes)
    {
        SdfVolumeValues v;
        v.values = ReadVolume<float>(volumes.m_distanceVolume);
        const auto& desc = volumes.m_distanceVolume->GetDesc();
        v.w = int32_t(desc.Width);
        v.h = int32_t(desc.Height);
        v.d = int32_t(desc.Depth);
        EXPECT_EQ(v.values.size(), size_t(v.w) * v.h * v.d);
        return v;
    }
    int LentVolumes()
    {
        int n = 0;
        for (auto* entry : m_device->GetRenderTargetCache()->GetVolumeTextureList()) n += entry->IsLocked();
        return n;
    }
};

TEST_F(SDFMeshGeneratorGpuTest, DistancesMatchBruteForceWithinAVoxelAndSignsHoldAwayFromTheSurface)
{
    struct Case {
        const char* what;
        TriangleMesh mesh;
        int32_t size[3];
        SdfMeshInstance::Normals normals = SdfMeshInstance::Normals::Float4;
    } cases[] = {
        {"cube 32", MeshBox({0, 0, 0}, {1, 1, 1}), {32, 32, 32}},
        {"icosphere 24, packed normals", MeshIcosphere(0.8f, 1), {24, 24, 24}, SdfMeshInstance::Normals::Packed},
        {"icosphere 32", MeshIcosphere(1.0f, 1), {32, 32, 32}},
        // Sides that turn odd while halving (27 -> 13 -> 6, 21 -> 10 -> 5).
        {"off-centre box at odd sizes", MeshBox({0.3f, -0.2f, 0.1f}, {0.8f, 0.5f, 0.6f}), {27, 21, 19}},
    };
    Fwd::SDFMeshGenerator generator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdfMeshInstance instance(c.mesh, c.normals);
        Fwd::SDFMeshVolumes volumes;
        ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, instance.record, m_context.get(), c.size[0],
                                                          c.size[1], c.size[2], true, nullptr, false, false));
        ASSERT_NE(volumes.m_distanceVolume, nullptr);
        EXPECT_EQ(volumes.m_colourVolume, nullptr);
        EXPECT_EQ(volumes.m_uvVolume, nullptr);
        const SdfVolumeValues gpu = ReadDistances(volumes);
        ASSERT_EQ(gpu.values.size(), size_t(c.size[0]) * c.size[1] * c.size[2]);
        // Distances are in the volume's units; the world scale is its first row.
        const float scale = volumes.m_sdfToWorld.m[0][0];
        const float voxel = std::sqrt(4.0f / float(c.size[0] * c.size[0]) + 4.0f / float(c.size[1] * c.size[1]) +
                                      4.0f / float(c.size[2] * c.size[2]));
        int far = 0, wrongSign = 0;
        for (int32_t z = 0; z < gpu.d; ++z)
            for (int32_t y = 0; y < gpu.h; ++y)
                for (int32_t x = 0; x < gpu.w; ++x) {
                    const Vec3 p = SdfVolumeValues::Point(volumes.m_sdfToWorld, x, y, z, c.size);
                    const float exact = MeshDistance(c.mesh, p) / scale;
                    const float got = gpu.At(x, y, z);
                    if (std::fabs(std::fabs(got) - exact) > voxel && far++ < 5)
                        ADD_FAILURE() << "voxel " << x << "," << y << "," << z << ": " << got << " against " << exact;
                    if (exact > voxel && (got < 0) != InsideConvexMesh(c.mesh, p) && wrongSign++ < 5)
                        ADD_FAILURE() << "sign at " << x << "," << y << "," << z << ": " << got;
                }
        EXPECT_EQ(far, 0);
        EXPECT_EQ(wrongSign, 0);
        volumes.Release();
    }
    EXPECT_EQ(LentVolumes(), 0);
}

// The triangles rasterised a few per draw (the primitive id of a draw
// counts from 0) give the volume of one draw, bit for bit.
TEST_F(SDFMeshGeneratorGpuTest, TrianglesDrawnInPiecesGiveTheVolumeOfOneDraw)
{
    const TriangleMesh mesh = MeshIcosphere(0.8f, 1);
    SdfMeshInstance instance(mesh);
    Fwd::SDFMeshGenerator generator;
    std::vector<float> volumes[2];
    for (uint32_t piece : {0u, 7u}) {
        Fwd::BaseGeometry::SetMostPrimitivesPerDraw(piece);
        Fwd::SDFMeshVolumes made;
        const bool generated = generator.GenerateObjectDistanceField(made, instance.record, m_context.get(), 24, 24,
                                                                     24, true, nullptr, false, false);
        Fwd::BaseGeometry::SetMostPrimitivesPerDraw(0);
        ASSERT_TRUE(generated);
        ASSERT_NE(made.m_distanceVolume, nullptr);
        volumes[piece ? 1 : 0] = ReadDistances(made).values;
        made.Release();
    }
    ASSERT_GT(mesh.indices.size() / 3, 7u);
    EXPECT_EQ(volumes[1], volumes[0]);
}

TEST_F(SDFMeshGeneratorGpuTest, TheFittedCubeIsUniformAroundTheBoundsAndAGivenTransformReplacesIt)
{
    const float bounds[6] = {-1, 0, 2, 3, 1, 2.5f};
    Matrix44 world;
    world.SetTranslation(10, 0, 0);
    const Matrix44 fitted = Fwd::SDFMeshGenerator::FitVolumeToBounds(bounds, world);
    const float s = 1.05f * 2.0f + 0.1f; // the largest half extent is x's, 2
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(fitted.m[i][j], i == j ? s : 0.0f);
    EXPECT_FLOAT_EQ(fitted.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(fitted.m[3][1], 0.5f);
    EXPECT_FLOAT_EQ(fitted.m[3][2], 2.25f);

    Fwd::SDFMeshGenerator generator;
    SdfMeshInstance instance(MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    Matrix44 placed;
    placed.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0.5f, 0, 0, 1);
    Fwd::SDFMeshVolumes volumes;
    ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, instance.record, m_context.get(), 16, 16, 16, true,
                                                      &placed, false, false));
    EXPECT_EQ(std::memcmp(&volumes.m_sdfToWorld, &placed, sizeof(placed)), 0);
    // Voxel (4, 8, 8) is the world point (-0.5, 0, 0): on the box's -x face.
    const SdfVolumeValues gpu = ReadDistances(volumes);
    EXPECT_NEAR(gpu.At(4, 8, 8), 0.0f, 1e-4f);
    EXPECT_NEAR(gpu.At(6, 8, 8), -0.25f, 1e-4f); // world (0, 0, 0): 0.5 inside, in units of 2
    volumes.Release();
}

TEST_F(SDFMeshGeneratorGpuTest, RefusalsLeaveTheRecordUntouchedAndBorrowNothing)
{
    const TriangleMesh box = MeshBox({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* what;
        void (*spoil)(Fwd::ObjectInstanceData&);
        int32_t size;
    } cases[] = {
        {"no positions", [](Fwd::ObjectInstanceData& r) { r.m_vertexBuffer = nullptr; }, 8},
        {"no indices", [](Fwd::ObjectInstanceData& r) { r.m_triangleIndexBuffer = nullptr; }, 8},
        {"no triangles", [](Fwd::ObjectInstanceData& r) { r.m_triangleCount = 0; }, 8},
        {"empty bounds", [](Fwd::ObjectInstanceData& r) { r.m_bounds[0] = r.m_bounds[3] + 1; }, 8},
        {"zero size", [](Fwd::ObjectInstanceData&) {}, 0},
        {"negative size", [](Fwd::ObjectInstanceData&) {}, -4},
    };
    Fwd::SDFMeshGenerator generator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdfMeshInstance instance(box);
        c.spoil(instance.record);
        Fwd::SDFMeshVolumes volumes;
        volumes.m_sdfToWorld.SetTranslation(7, 7, 7);
        EXPECT_FALSE(generator.GenerateObjectDistanceField(volumes, instance.record, m_context.get(), c.size, c.size,
                                                           c.size, true, nullptr, true, true));
        EXPECT_EQ(volumes.m_distanceVolume, nullptr);
        EXPECT_EQ(volumes.m_sdfToWorld.m[3][0], 7.0f);
        EXPECT_EQ(LentVolumes(), 0);
    }
}

TEST_F(SDFMeshGeneratorGpuTest, SignsColoursAndUnreachedVoxelsFollowWhatTheInstanceHas)
{
    const TriangleMesh box = MeshBox({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* what;
        bool normals;
        bool signedDistances;
        int32_t size;
        bool expectNegatives;
    } cases[] = {
        {"signed with normals", true, true, 16, true},
        {"no normals: never negative", false, true, 16, false},
        {"unsigned", true, false, 16, false},
        {"four voxels: no pyramid", true, true, 4, true},
    };
    Fwd::SDFMeshGenerator generator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdfMeshInstance instance(box, c.normals ? SdfMeshInstance::Normals::Float4 : SdfMeshInstance::Normals::None);
        Fwd::SDFMeshVolumes volumes;
        ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, instance.record, m_context.get(), c.size, c.size,
                                                          c.size, c.signedDistances, nullptr, true, true));
        ASSERT_NE(volumes.m_colourVolume, nullptr);
        ASSERT_NE(volumes.m_uvVolume, nullptr);
        const SdfVolumeValues gpu = ReadDistances(volumes);
        bool negative = false;
        for (float v : gpu.values) negative |= v < 0;
        EXPECT_EQ(negative, c.expectNegatives);
        // No colour texture: occupied voxels hold zero colour.
        const std::vector<uint32_t> colours = ReadVolume<uint32_t>(volumes.m_colourVolume);
        ASSERT_EQ(colours.size(), gpu.values.size());
        for (size_t i = 0; i < colours.size(); ++i) {
            if (gpu.values[i] < Fwd::SDFMeshGenerator::kNoSurfaceDistance) {
                ASSERT_EQ(colours[i], 0u) << i;
            }
        }
        volumes.Release();
    }

    // A side of 4 skips the pyramid: a voxel more than a pixel and two
    // slices from every face is never reached and reads 1000, with white
    // colour and zero UV.
    SdfMeshInstance small(MeshBox({0, 0, 0}, {0.3f, 0.3f, 0.3f}));
    Matrix44 wide;
    wide.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    Fwd::SDFMeshVolumes volumes;
    ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, small.record, m_context.get(), 16, 16, 4, true, &wide,
                                                      true, true));
    const SdfVolumeValues gpu = ReadDistances(volumes);
    EXPECT_EQ(gpu.At(0, 0, 0), Fwd::SDFMeshGenerator::kNoSurfaceDistance);
    EXPECT_EQ(ReadVolume<uint32_t>(volumes.m_colourVolume)[0], 0xFFFFFFFFu);
    EXPECT_EQ(ReadVolume<uint32_t>(volumes.m_uvVolume)[0], 0u);
    EXPECT_NEAR(gpu.At(8, 8, 2), -0.15f, 1e-4f); // the box's centre, 0.3 from its faces in units of 2
    volumes.Release();
    EXPECT_EQ(LentVolumes(), 0);
}

TEST_F(SDFMeshGeneratorGpuTest, UVsComeFromTheClosestPointByVertexOrByIndex)
{
    const TriangleMesh box = MeshBox({0, 0, 0}, {1, 1, 1});
    std::vector<float> perVertex, perIndex;
    for (const auto& uv : box.uvs) perVertex.insert(perVertex.end(), {uv[0], uv[1]});
    for (uint32_t i : box.indices) perIndex.insert(perIndex.end(), {box.uvs[i][0], box.uvs[i][1]});
    Fwd::SDFMeshGenerator generator;
    for (bool byIndex : {false, true}) {
        SCOPED_TRACE(byIndex ? "per index" : "per vertex");
        SdfMeshInstance instance(box);
        TestMesh uvBuffers;
        auto* buffer = new D3D11::StructuredBuffer();
        const std::vector<float>& uvs = byIndex ? perIndex : perVertex;
        ASSERT_TRUE(buffer->Create(uint32_t(uvs.size() / 2), 8, false, false, uvs.data()));
        uvBuffers.buffers.emplace_back(buffer);
        (byIndex ? instance.record.m_uvBuffer : instance.record.m_vertexUVBuffer) = buffer;
        // The volume is the world cube of half side 2: voxel (x, y, 12) of
        // 16 stands for (4x/16 - 2, 4y/16 - 2, 1), on the +z face.
        Tessarine::Core::Matrix44 placed;
        placed.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
        Fwd::SDFMeshVolumes volumes;
        ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, instance.record, m_context.get(), 16, 16, 16, true,
                                                          &placed, false, true));
        const auto uv = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volumes.m_uvVolume->GetTexture()), 2);
        for (const auto& [x, y] : {std::pair{8, 8}, std::pair{10, 7}, std::pair{5, 11}}) {
            const float px = 4.0f * x / 16 - 2, py = 4.0f * y / 16 - 2;
            const size_t at = (size_t(12) * 16 + y) * 16 + x;
            EXPECT_NEAR(uv[at][0], (px + 1) / 2, 2e-3f) << x << "," << y;
            EXPECT_NEAR(uv[at][1], (py + 1) / 2, 2e-3f) << x << "," << y;
        }
        volumes.Release();
    }
}

} // namespace
} // namespace TessTest
