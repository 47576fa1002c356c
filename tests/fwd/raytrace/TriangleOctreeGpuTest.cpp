// The triangle octree built from meshes drawn through the default uber
// shader's capture, against a CPU build with the same overlap test: the
// captured triangles, which coarse voxels own bricks, and every fine cell's
// triangle list, with and without compaction.
#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/render/MeshRenderElement.h"
#include "support/LogCapture.h"
#include "support/TriangleOctreeReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>

using namespace TessTest;

namespace {

using Octree = Fwd::TriangleOctree;
constexpr uint32_t kOctreeWords = Octree::kTriangleRecordSize / 4;

// What a build leaves, read back.
struct OctreeReadback {
    uint32_t captured = 0;
    uint32_t capacity = 0;
    std::vector<OctreeTriangle> triangles; // the captured ones, grid space
    std::vector<uint32_t> bricks;          // 64^3
    std::vector<uint32_t> offsets, counts; // 4096 x 512
    std::vector<uint32_t> indices;
    std::vector<uint32_t> pixelOffsets; // after compaction
};

class TriangleOctreeGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_mesh.reset();
        FwdGpuFixture::TearDown();
    }

    // Builds the octree of a world and traces rays through it with the test
    // effect: eight floats a ray (origin, 1, direction, 0), four a hit.
    OctreeReadback BuildAndTrace(const std::vector<OctreeTriangle>& world, const std::vector<float>& rays,
                                 uint32_t count, std::vector<float>& hits)
    {
        Tessarine::Fwd::ShaderInclude include;
        Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        const std::string source = ReadTestData("fwd/triangle-octree-rays.fx");
        if (!effect->CreateFromSource("TriangleOctreeRays.fx", source.c_str(), source.size(), &include, nullptr, 0)) {
            ADD_FAILURE() << effect->GetErrors();
            return {};
        }
        Tessarine::Core::Ref<D3D11::StructuredBuffer> rayBuffer(Fwd::ObjectCompute::Make(count * 2, 16, rays.data()));
        Tessarine::Core::Ref<D3D11::StructuredBuffer> hitBuffer(Fwd::ObjectCompute::Make(count, 16, nullptr, true));
        return Build(world, true, [&](Octree& octree) {
            octree.BindToShader(effect.Get());
            Fwd::ObjectCompute::Bind(effect.Get(), "RAYBUFFER", rayBuffer.Get());
            Fwd::ObjectCompute::Bind(effect.Get(), "RWHITBUFFER", hitBuffer.Get());
            Fwd::ObjectCompute::BindUInt(effect.Get(), "NUMRAYS", count);
            EXPECT_TRUE(Fwd::ObjectCompute::Run(effect.Get(), "TraceRays", count, m_context.get()));
            hits = ReadBack<float>(hitBuffer.Get());
        });
    }

    // World triangles (the octree's box is [-1, 1]^3, so grid = (w + 1) / 2).
    OctreeReadback Build(const std::vector<OctreeTriangle>& world, bool compact,
                         const std::function<void(Octree&)>& use = nullptr, Fwd::BaseShader* effect = nullptr)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_mesh = std::make_unique<TestMesh>();
        if (!world.empty()) {
            std::vector<float> points;
            std::vector<uint32_t> corners;
            for (const OctreeTriangle& t : world)
                for (const OctreeVec3& v : t.v) {
                    corners.push_back(uint32_t(points.size() / 4));
                    points.insert(points.end(), {v[0], v[1], v[2], 1.0f});
                }
            m_mesh->geometry.m_positions = m_mesh->Make(points);
            m_mesh->geometry.m_indices = m_mesh->MakeIndices(corners);
            m_mesh->geometry.m_vertexCount = uint32_t(corners.size());
            m_mesh->geometry.m_indexCount = uint32_t(corners.size());
            m_data.m_geometry = &m_mesh->geometry;
            m_data.m_material = &m_material;
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        }
        m_manager->PrepareFrame(m_context.get());
        m_context->m_world.SetIdentity();
        Octree octree;
        if (effect) octree.SetEffect(effect);
        octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, compact);
        OctreeReadback r;
        r.captured = octree.GetCapturedTriangleCount();
        EXPECT_NE(octree.GetTriangleBuffer(), nullptr);
        if (!octree.GetTriangleBuffer()) return r;
        r.capacity = octree.GetTriangleBuffer()->GetElementCount();
        const std::vector<uint32_t> words = ReadBack<uint32_t>(octree.GetTriangleBuffer());
        for (uint32_t i = 0; i < r.captured && (i + 1) * kOctreeWords <= words.size(); ++i) {
            OctreeTriangle t;
            std::memcpy(t.v, &words[i * kOctreeWords], 36);
            r.triangles.push_back(t);
        }
        auto texels = [&](D3D11::Texture* texture) {
            std::vector<uint32_t> out;
            if (!texture) return out;
            const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
            out.resize(bytes.size() / 4);
            std::memcpy(out.data(), bytes.data(), out.size() * 4);
            return out;
        };
        if (octree.GetBrickIndexTexture()) {
            const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), octree.GetBrickIndexTexture()->GetTexture());
            r.bricks.resize(bytes.size() / 4);
            std::memcpy(r.bricks.data(), bytes.data(), r.bricks.size() * 4);
        }
        r.offsets = texels(octree.GetCellTriangleOffsetTexture());
        r.counts = texels(octree.GetCellTriangleCountTexture());
        r.pixelOffsets = texels(octree.GetCellPixelOffsetTexture());
        r.indices = ReadBack<uint32_t>(octree.GetCellTriangleIndexBuffer());
        if (use) use(octree);
        octree.ReleaseBuffers();
        m_manager->ResetFrame();
        return r;
    }

    // Every coarse voxel and fine cell against the CPU build of the captured
    // triangles; returns the number of non-empty cells.
    size_t ExpectMatchesReference(const OctreeReadback& r, const std::string& name)
    {
        const int R = int(Octree::kVoxelResolution), F = int(Octree::kFineResolution), B = int(Octree::kBrickSize);
        const auto coarse = OctreeReferenceCells(r.triangles, R);
        const auto fine = OctreeReferenceCells(r.triangles, F);
        EXPECT_EQ(r.bricks.size(), size_t(R) * R * R) << name;
        if (r.bricks.size() != size_t(R) * R * R) return 0;
        int wrongVoxels = 0, wrongCells = 0;
        size_t nonEmpty = 0;
        for (int v = 0; v < R * R * R; ++v) {
            const bool occupied = coarse.count(uint32_t(v)) != 0;
            const uint32_t location = r.bricks[size_t(v)];
            if (occupied != (location != Octree::kEmptyBrick)) {
                if (++wrongVoxels <= 5)
                    ADD_FAILURE() << name << ": voxel " << v % R << "," << (v / R) % R << "," << v / (R * R)
                                  << " occupied " << occupied;
                continue;
            }
            if (!occupied) continue;
            const int vx = v % R, vy = (v / R) % R, vz = v / (R * R);
            for (int cz = 0; cz < B; ++cz)
                for (int cy = 0; cy < B; ++cy)
                    for (int cx = 0; cx < B; ++cx) {
                        const uint32_t tx = (location & 0xFFFF) + uint32_t(cx + 4 * cz);
                        const uint32_t ty = (location >> 16) + uint32_t(cy);
                        const size_t texel = size_t(ty) * Octree::kCellTextureWidth + tx;
                        std::vector<uint32_t> listed;
                        const uint32_t offset = r.offsets[texel], count = r.counts[texel];
                        for (uint32_t i = 0; i < count && size_t(offset) + i < r.indices.size(); ++i)
                            listed.push_back(r.indices[offset + i]);
                        std::sort(listed.begin(), listed.end());
                        const uint32_t cell = uint32_t((vx * B + cx) + F * ((vy * B + cy) + F * (vz * B + cz)));
                        const auto found = fine.find(cell);
                        const std::vector<uint32_t> expected = found == fine.end() ? std::vector<uint32_t>()
                                                                                   : found->second;
                        if (listed != expected && ++wrongCells <= 5)
                            ADD_FAILURE() << name << ": cell " << cell << " lists " << listed.size()
                                          << " triangles, expected " << expected.size() << " texel " << tx << ","
                                          << ty << " offset " << offset << " count " << count;
                        if (!r.pixelOffsets.empty()) {
                            EXPECT_EQ(r.pixelOffsets[texel] == 0xFFFFFFFFu, expected.empty()) << name;
                        }
                        nonEmpty += !expected.empty();
                    }
        }
        // Every listed fine cell lies in an occupied brick.
        for (const auto& [cell, list] : fine) {
            const int x = int(cell) % F, y = (int(cell) / F) % F, z = int(cell) / (F * F);
            const int v = x / B + R * (y / B + R * (z / B));
            if (r.bricks[size_t(v)] == Octree::kEmptyBrick && ++wrongCells <= 5)
                ADD_FAILURE() << name << ": cell " << cell << " has no brick";
        }
        EXPECT_EQ(wrongVoxels, 0) << name;
        EXPECT_EQ(wrongCells, 0) << name;
        return nonEmpty;
    }

    std::unique_ptr<TestMesh> m_mesh;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
};

OctreeTriangle OctreeWorld(OctreeVec3 a, OctreeVec3 b, OctreeVec3 c)
{
    return {{a, b, c}};
}

TEST_F(TriangleOctreeGpuTest, SmallScenesMatchTheCpuBuild)
{
    struct Case {
        const char* name;
        std::vector<OctreeTriangle> world;
        size_t kept; // triangles with cells
    } cases[] = {
        {"tetrahedron",
         {OctreeWorld({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, -0.5f}),
          OctreeWorld({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0, 0.5f}),
          OctreeWorld({0.5f, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0, 0.5f}),
          OctreeWorld({0, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0, 0, 0.5f})},
         4},
        // z = 0 in the world is grid z = 0.5, a coarse and a fine boundary.
        {"axis plane on a cell boundary", {OctreeWorld({-0.3f, -0.3f, 0}, {0.4f, -0.3f, 0}, {-0.3f, 0.5f, 0})}, 1},
        // Grid x = 1: the last voxels only.
        {"touching the box boundary", {OctreeWorld({1, -0.2f, -0.2f}, {1, 0.3f, -0.2f}, {0.9f, -0.2f, 0.3f})}, 1},
        {"zero area", {OctreeWorld({-0.2f, 0, 0}, {0.2f, 0, 0}, {0.6f, 0, 0})}, 0},
    };
    for (const Case& c : cases) {
        for (bool compact : {false, true}) {
            const std::string name = std::string(c.name) + (compact ? " (compacted)" : "");
            const OctreeReadback r = Build(c.world, compact);
            ASSERT_EQ(r.captured, c.world.size()) << name;
            EXPECT_EQ(r.capacity, Octree::kMinTriangleCapacity) << name;
            for (size_t i = 0; i < c.world.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a)
                        EXPECT_NEAR(r.triangles[i].v[k][a], (c.world[i].v[k][a] + 1.0f) * 0.5f, 1e-6f) << name;
            const size_t cells = ExpectMatchesReference(r, name);
            EXPECT_EQ(cells > 0, c.kept > 0) << name;
        }
    }
}

TEST_F(TriangleOctreeGpuTest, AnEffectWithoutTheRangePassesBuildsTheSameOctreeOverTheWholeGrid)
{
    // A document's own octree effect may lack the passes that size the
    // triangle dispatches: its passes then cover every slice and row, and
    // the octree is the CPU build's all the same, for small triangles and
    // for walls across the grid.
    const Fwd::EmbeddedEffect* embedded = Fwd::FindEmbeddedEffect("TriangleOctreeShader.fx");
    ASSERT_NE(embedded, nullptr);
    const Tessarine::Platform::Gpu::ShaderMacro withoutRanges[] = {{"OCTREE_WITHOUT_RANGE_PASSES", "1"},
                                                                   {nullptr, nullptr}};
    Tessarine::Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    ASSERT_TRUE(effect->CreateFromSource("OctreeWithoutRanges.fx", embedded->m_data, embedded->m_size, &include,
                                         withoutRanges, 0))
            << effect->GetErrors();
    ASSERT_EQ(effect->GetTechnique("MeasureTriangleRanges"), nullptr);
    // Triangles of a few cells to a few dozen across, in the middle of the box.
    std::mt19937 random(500);
    std::uniform_real_distribution<float> centre(-0.45f, 0.45f), offset(-0.1f, 0.1f);
    std::vector<OctreeTriangle> scattered(64); // one group of threads a slice and part
    for (OctreeTriangle& t : scattered) {
        const OctreeVec3 c = {centre(random), centre(random), centre(random)};
        for (OctreeVec3& v : t.v) v = {c[0] + offset(random), c[1] + offset(random), c[2] + offset(random)};
    }
    const struct {
        const char* name;
        std::vector<OctreeTriangle> world;
    } cases[] = {
        {"two faces",
         {OctreeWorld({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, -0.5f}),
          OctreeWorld({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0, 0.5f})}},
        {"scattered", scattered},
    };
    for (const auto& c : cases) {
        const OctreeReadback r = Build(c.world, true, nullptr, effect.Get());
        ASSERT_EQ(r.captured, c.world.size()) << c.name;
        EXPECT_GT(ExpectMatchesReference(r, c.name), 0u) << c.name;
    }
}

TEST_F(TriangleOctreeGpuTest, BoundaryTriangleListsInTheLastVoxelsOnly)
{
    const OctreeReadback r = Build({OctreeWorld({1, -0.2f, -0.2f}, {1, 0.3f, -0.2f}, {0.9f, -0.2f, 0.3f})}, false);
    const int R = int(Octree::kVoxelResolution);
    ASSERT_EQ(r.bricks.size(), size_t(R) * R * R);
    int occupied = 0;
    for (int v = 0; v < R * R * R; ++v)
        if (r.bricks[size_t(v)] != Octree::kEmptyBrick) {
            ++occupied;
            EXPECT_GE(v % R, 60) << "voxel x " << v % R;
        }
    EXPECT_GT(occupied, 0);
}

TEST_F(TriangleOctreeGpuTest, EmptySceneHasNoBricks)
{
    const OctreeReadback r = Build({}, true);
    EXPECT_EQ(r.captured, 0u);
    EXPECT_EQ(r.capacity, Octree::kMinTriangleCapacity);
    ASSERT_EQ(r.bricks.size(), size_t(Octree::kVoxelResolution) * Octree::kVoxelResolution * Octree::kVoxelResolution);
    EXPECT_TRUE(std::all_of(r.bricks.begin(), r.bricks.end(), [](uint32_t b) { return b == Octree::kEmptyBrick; }));
}

TEST_F(TriangleOctreeGpuTest, SeventyThousandRandomTrianglesMatchTheCpuBuildInOneBuild)
{
    // More triangles than the first buffer holds: the capture grows and
    // captures again within the same build, so none is lost.
    std::mt19937 random(61);
    // Centred in the middle fifth of the box, so that the bricks and the
    // reserved slots stay well within the cell textures and index buffer.
    std::uniform_real_distribution<float> centre(-0.4f, 0.4f), offset(-0.01f, 0.01f);
    std::vector<OctreeTriangle> world(70000);
    for (OctreeTriangle& t : world) {
        const OctreeVec3 c = {centre(random), centre(random), centre(random)};
        for (OctreeVec3& v : t.v) v = {c[0] + offset(random), c[1] + offset(random), c[2] + offset(random)};
    }
    const OctreeReadback r = Build(world, true);
    ASSERT_EQ(r.captured, 70000u);
    EXPECT_EQ(r.capacity, 131072u);
    EXPECT_GT(ExpectMatchesReference(r, "random"), 70000u);
}

TEST_F(TriangleOctreeGpuTest, BricksPastTheCellTexturesAreBoundedAndRecordedOnce)
{
    // Small triangles spread over the whole box touch far more than the
    // 32,768 coarse voxels the cell textures hold bricks for: exactly that
    // many get bricks, the others stay empty, and the octree says so once
    // over several builds.
    std::mt19937 random(32768);
    std::uniform_real_distribution<float> centre(-0.95f, 0.95f), offset(-0.02f, 0.02f);
    std::vector<OctreeTriangle> world(40000);
    for (OctreeTriangle& t : world) {
        const OctreeVec3 c = {centre(random), centre(random), centre(random)};
        for (OctreeVec3& v : t.v) v = {c[0] + offset(random), c[1] + offset(random), c[2] + offset(random)};
    }
    LogCapture log;
    const OctreeReadback r = Build(world, false, [&](Octree& octree) {
        for (int i = 0; i < 3; ++i) octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, false);
    });
    const size_t occupied = size_t(std::count_if(r.bricks.begin(), r.bricks.end(),
                                                 [](uint32_t b) { return b != Octree::kEmptyBrick; }));
    EXPECT_EQ(occupied, size_t(Octree::kMaxBricks));
    size_t records = 0;
    for (const auto& record : log.Records()) records += record.message.find("octree is full") != std::string::npos;
    EXPECT_EQ(records, 1u);
}

TEST_F(TriangleOctreeGpuTest, SceneTexturesFillTheFirstSixteenSlices)
{
    // 17 textures of one grey each (texture i: 10 i), texture 3 missing: the
    // array has 16 slices, slice i the grey of texture i, slice 3 white;
    // texture 16 has no slice.
    std::vector<Tessarine::Core::Ref<D3D11::Texture>> owned;
    Tessarine::DynamicArray<D3D11::Texture*> textures;
    for (uint32_t i = 0; i < 17; ++i) {
        if (i == 3) {
            textures.PushBack(nullptr);
            continue;
        }
        const uint8_t grey = uint8_t(10 * i);
        std::vector<uint8_t> texels(4 * 4 * 4, grey);
        for (size_t a = 3; a < texels.size(); a += 4) texels[a] = 255;
        auto* texture = new D3D11::Texture();
        ASSERT_TRUE(texture->Create(4, 4, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 16,
                                    Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false,
                                    Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM));
        owned.emplace_back(texture);
        textures.PushBack(texture);
    }
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_manager->PrepareFrame(m_context.get());
    m_context->m_world.SetIdentity();
    Octree octree;
    octree.SetSceneTextures(textures);
    octree.Build(m_context.get(), m_manager, nullptr, nullptr, true, false);
    EXPECT_EQ(octree.GetBrickIndexTexture(), nullptr); // capture only
    D3D11::TextureArray* array = octree.GetColourTextureArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetDesc().ArraySize, Octree::kColourArraySlices);
    for (uint32_t slice = 0; slice < Octree::kColourArraySlices; ++slice) {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), array->GetTexture(), slice);
        ASSERT_GE(bytes.size(), size_t(4 * 256 * 256)) << slice;
        const int expected = slice == 3 ? 255 : int(10 * slice);
        EXPECT_NEAR(bytes[4 * (128 * 256 + 128)], expected, 1) << "slice " << slice;
    }
    // The array stays for owners that bind after collecting the textures.
    octree.CollectSceneTextures(m_manager);
    EXPECT_EQ(octree.GetColourTextureArray(), array);
    octree.ReleaseBuffers();
    m_manager->ResetFrame();
}

TEST_F(TriangleOctreeGpuTest, RandomRaysHitWhatBruteForceHits)
{
    // 4,096 rays from around and inside the box through 1,500 triangles:
    // the octree's first hit is the nearest triangle of all of them.
    std::mt19937 random(4096);
    // The triangles stay in the middle half of the box, within the bricks.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), centre(-0.45f, 0.45f), offset(-0.06f, 0.06f);
    std::vector<OctreeTriangle> world(1500);
    for (OctreeTriangle& t : world) {
        const OctreeVec3 c = {centre(random), centre(random), centre(random)};
        for (OctreeVec3& v : t.v) v = {c[0] + offset(random), c[1] + offset(random), c[2] + offset(random)};
    }
    constexpr uint32_t kRays = 4096;
    std::vector<float> rays;
    for (uint32_t i = 0; i < kRays; ++i) {
        // Origins in [-0.25, 1.25]^3 (grid), aimed at a point inside the box.
        OctreeVec3 o, target, d;
        for (int a = 0; a < 3; ++a) {
            o[a] = unit(random) * 1.5f - 0.25f;
            target[a] = 0.25f + 0.5f * unit(random);
            d[a] = target[a] - o[a];
        }
        const float l = std::sqrt(OctreeDot(d, d));
        for (float& c : d) c /= l;
        rays.insert(rays.end(), {o[0], o[1], o[2], 1.0f, d[0], d[1], d[2], 0.0f});
    }
    std::vector<float> hits;
    std::vector<OctreeTriangle> grid;
    const OctreeReadback r = BuildAndTrace(world, rays, kRays, hits);
    ASSERT_EQ(r.triangles.size(), world.size());
    ASSERT_EQ(hits.size(), size_t(kRays) * 4);
    ExpectMatchesReference(r, "traced scene");
    int wrong = 0, hitCount = 0;
    for (uint32_t i = 0; i < kRays; ++i) {
        const OctreeVec3 o = {rays[8 * i], rays[8 * i + 1], rays[8 * i + 2]};
        const OctreeVec3 d = {rays[8 * i + 4], rays[8 * i + 5], rays[8 * i + 6]};
        float distance = 0;
        const int expected = OctreeBruteForceHit(r.triangles, o, d, distance);
        uint32_t got;
        std::memcpy(&got, &hits[4 * i], 4);
        const bool gotHit = got != 0xFFFFFFFFu;
        hitCount += expected >= 0;
        const bool same = expected < 0 ? !gotHit
                                       : gotHit && got == uint32_t(expected) && std::fabs(hits[4 * i + 1] - distance) <= 1e-4f;
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "ray " << i << ": octree " << int32_t(got) << " at " << hits[4 * i + 1] << ", brute force "
                          << expected << " at " << distance;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(hitCount, int(kRays) / 4);
}

// The six wall slabs of a closed room (12 triangles each, the inner faces
// crossing the whole box), placed as the path-traced room document places
// them in its octree's box.
std::vector<OctreeTriangle> OctreeRoomSlabs()
{
    struct Slab {
        OctreeVec3 centre, half;
    } slabs[] = {
        {{0, -0.1f, 0}, {2.2f, 0.1f, 2.2f}},  {{0, 4.1f, 0}, {2.2f, 0.1f, 2.2f}},
        {{0, 2, 2.1f}, {2.2f, 2.2f, 0.1f}},   {{0, 2, -2.1f}, {2.2f, 2.2f, 0.1f}},
        {{-2.1f, 2, 0}, {0.1f, 2.2f, 2.2f}}, {{2.1f, 2, 0}, {0.1f, 2.2f, 2.2f}},
    };
    // The room's box: centre (0, 2, 0), half extent 2.1.
    auto box = [](const OctreeVec3& p) { return OctreeVec3{p[0] / 2.1f, (p[1] - 2.0f) / 2.1f, p[2] / 2.1f}; };
    std::vector<OctreeTriangle> world;
    for (const Slab& s : slabs) {
        auto corner = [&](int i) {
            return box({s.centre[0] + (i & 1 ? s.half[0] : -s.half[0]), s.centre[1] + (i & 2 ? s.half[1] : -s.half[1]),
                        s.centre[2] + (i & 4 ? s.half[2] : -s.half[2])});
        };
        // Each face as two triangles: (axis a, side) with corners c0..c3.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int bit = 1 << axis, u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
                const int base = side ? bit : 0;
                world.push_back(OctreeWorld(corner(base), corner(base | u), corner(base | u | v)));
                world.push_back(OctreeWorld(corner(base), corner(base | u | v), corner(base | v)));
            }
    }
    return world;
}

// Where a wall's two halves meet on a coarse voxel's corner, the half that
// only touches the corner passed the fine test of the cell there and failed
// the coarse test of its voxel: the cell's list ran one past the room the
// voxel reserved, and the half covering the cell lost its slot (cells
// (15, 16, 6) and (15, 16, 249) of this room).
TEST_F(TriangleOctreeGpuTest, WallSizedTrianglesAreListedInEveryCellTheyCross)
{
    // Triangles crossing the whole grid give one thread long runs of cells:
    // every fine cell each wall overlaps lists it, as the CPU build does,
    // and rays from inside the room all meet a wall.
    const std::vector<OctreeTriangle> world = OctreeRoomSlabs();
    constexpr uint32_t kRays = 4096;
    std::mt19937 random(61);
    std::uniform_real_distribution<float> inside(0.1f, 0.9f), any(-1.0f, 1.0f);
    std::vector<float> rays;
    for (uint32_t i = 0; i < kRays; ++i) {
        OctreeVec3 d;
        do {
            d = {any(random), any(random), any(random)};
        } while (OctreeDot(d, d) > 1.0f || OctreeDot(d, d) < 1e-4f);
        const float l = std::sqrt(OctreeDot(d, d));
        rays.insert(rays.end(), {inside(random), inside(random), inside(random), 1.0f, d[0] / l, d[1] / l, d[2] / l, 0.0f});
    }
    std::vector<float> hits;
    const OctreeReadback r = BuildAndTrace(world, rays, kRays, hits);
    ASSERT_EQ(r.triangles.size(), world.size());
    // Every fine cell a wall overlaps by more than touching (the CPU test
    // with the cell shrunk by a hundred-thousandth) lists it; cells the
    // walls only touch may go either way between CPU and GPU rounding.
    const int R = int(Octree::kVoxelResolution), F = int(Octree::kFineResolution), B = int(Octree::kBrickSize);
    ASSERT_EQ(r.bricks.size(), size_t(R) * R * R);
    const float size = 1.0f / float(F);
    int missing = 0, overlaps = 0;
    for (uint32_t i = 0; i < r.triangles.size(); ++i) {
        const OctreeTriangle& t = r.triangles[i];
        if (!OctreeReferenceKeeps(t)) continue;
        int first[3], last[3];
        for (int a = 0; a < 3; ++a) {
            const float lo = std::min(t.v[0][a], std::min(t.v[1][a], t.v[2][a])) * float(F);
            const float hi = std::max(t.v[0][a], std::max(t.v[1][a], t.v[2][a])) * float(F);
            first[a] = std::max(int(std::floor(lo)) - 1, 0);
            last[a] = std::min(int(std::floor(hi)) + 1, F - 1);
        }
        for (int z = first[2]; z <= last[2]; ++z)
            for (int y = first[1]; y <= last[1]; ++y)
                for (int x = first[0]; x <= last[0]; ++x) {
                    const OctreeVec3 centre = {(float(x) + 0.5f) * size, (float(y) + 0.5f) * size,
                                               (float(z) + 0.5f) * size};
                    if (!OctreeReferenceOverlap(centre, 0.49999f * size, t)) continue;
                    ++overlaps;
                    const uint32_t location = r.bricks[size_t(x / B + R * (y / B + R * (z / B)))];
                    bool listed = false;
                    if (location != Octree::kEmptyBrick) {
                        const size_t texel = size_t((location >> 16) + uint32_t(y % B)) * Octree::kCellTextureWidth +
                                             (location & 0xFFFF) + uint32_t(x % B + 4 * (z % B));
                        for (uint32_t k = 0; k < r.counts[texel]; ++k)
                            listed = listed || r.indices[r.offsets[texel] + k] == i;
                    }
                    if (!listed && ++missing <= 5)
                        ADD_FAILURE() << "triangle " << i << " missing from cell " << x << "," << y << "," << z;
                }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_GT(overlaps, 6 * 256 * 256);
    ASSERT_EQ(hits.size(), size_t(kRays) * 4);
    int escaped = 0;
    for (uint32_t i = 0; i < kRays; ++i) {
        uint32_t got;
        std::memcpy(&got, &hits[4 * i], 4);
        if (got == 0xFFFFFFFFu && ++escaped <= 5)
            ADD_FAILURE() << "ray " << i << " from " << rays[8 * i] << "," << rays[8 * i + 1] << "," << rays[8 * i + 2]
                          << " along " << rays[8 * i + 4] << "," << rays[8 * i + 5] << "," << rays[8 * i + 6]
                          << " left the room";
    }
    EXPECT_EQ(escaped, 0);
}

} // namespace

// The light cache of a "Triangle Octree" node: one lit triangle in the
// z = 0 plane (no vertex colours) is baked into the cell G-buffer with its
// material's colour, and each baked cell's lit colour is that colour times
// the ambient colour plus, where the light is seen, the light's colour times
// the cosine toward it. The node draws both passes over the cells alone: a
// larger triangle after a smaller one bakes every cell of its cell map, and
// after it the smaller one's texels of the cells it no longer holds read
// dark.
class TriangleOctreeLightCacheGpuTest : public TriangleOctreeGpuTest {
protected:
    struct Case {
        const char* name;
        float lightZ;   // the point light on the z axis
        float ambient;  // grey ambient colour
        bool lightSeen; // the light is on the normal's side
        float material[3];
        float size = 0.8f;   // the triangle's half width
        bool rebuild = true; // false: the octree of the case before
    };

    // One node for all the cases of a test: its lit cells, kept while
    // nothing they are lit from changes, follow each case's light, ambient
    // and material.
    void PlayCases(std::initializer_list<Case> cases)
    {
        const Tessarine::Core::Ref<Fwd::BaseShader> tracer =
                Fwd::BaseShader::CreateFromEmbedded("TriangleOctreeTracer.fx");
        ASSERT_TRUE(tracer);
        Fwd::TriangleOctreeNode node;
        node.m_hasLightCache = true;
        node.SetEffect(tracer.Get());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ExpectLitCells(node, c);
            if (HasFatalFailure()) break;
        }
        node.ReleaseFrameResources();
    }

    void ExpectLitCells(Fwd::TriangleOctreeNode& node, const Case& c)
    {
        const OctreeTriangle triangle = OctreeWorld({-c.size, -c.size, 0}, {0, c.size, 0}, {c.size, -c.size, 0});
        for (int k = 0; k < 3; ++k) m_material.m_colour[k] = c.material[k];
        m_material.m_colour[3] = 1.0f;
        for (float& a : node.m_ambientColour) a = c.ambient;
        Build({triangle}, true, [&](Octree&) {
            if (c.rebuild) {
                node.GetOctree().ReleaseBuffers();
                node.GetOctree().Build(m_context.get(), m_manager, nullptr, nullptr, false, true);
            }
            Tessarine::Scenegraph::LightRecord light;
            light.kind = Tessarine::Scenegraph::kLightOmni;
            light.position = Tessarine::Core::Vector3(0, 0, c.lightZ);
            light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
            m_context->m_lights.SetCount(0);
            m_context->m_lights.PushBack(light);
            node.GenerateCellGBuffer(m_context.get(), m_manager);
            m_context->m_lights.SetCount(0);
        });
        ASSERT_NE(node.GetLightCacheLayer().m_colourTarget, nullptr);
        ASSERT_NE(node.GetAccumulatedIndirectLight(), nullptr);
        const auto colours = HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), node.GetLightCacheLayer().m_colourTarget->GetTexture()->GetTexture()));
        const auto lit = HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), node.GetAccumulatedIndirectLight()->GetTexture()->GetTexture()));
        const auto normals = HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), node.GetLightCacheLayer().m_normalTarget->GetTexture()->GetTexture()));
        const std::vector<uint8_t> positionBytes = ReadTexture(
            m_device->GetDevice(), Context(), node.GetLightCacheLayer().m_worldPositionTarget->GetTexture()->GetTexture());
        std::vector<float> positions(positionBytes.size() / 4);
        std::memcpy(positions.data(), positionBytes.data(), positions.size() * 4);
        ASSERT_EQ(colours.size(), lit.size());
        ASSERT_EQ(positions.size(), lit.size() * 4);
        size_t cells = 0, wrong = 0;
        for (size_t i = 0; i < lit.size(); ++i) {
            if (colours[i][3] <= 0.0f) {
                EXPECT_EQ(lit[i][3], 0.0f);
                continue;
            }
            ++cells;
            // The cosine toward the light at the cell's baked position.
            const float* p = &positions[i * 4];
            const float toLight[3] = {-p[0], -p[1], c.lightZ - p[2]};
            const float length = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
            float cosine = 0.0f;
            for (int k = 0; k < 3; ++k) cosine += normals[i][k] * toLight[k] / length;
            EXPECT_EQ(cosine > 0.0f, c.lightSeen) << "cell " << i;
            const float expected = c.ambient + std::max(cosine, 0.0f);
            for (int k = 0; k < 3; ++k)
                if (std::fabs(colours[i][k] - c.material[k]) > 0.002f && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << i << " channel " << k << ": colour " << colours[i][k];
            for (int k = 0; k < 3; ++k)
                if (std::fabs(lit[i][k] - expected * c.material[k]) > 0.01f && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << i << " channel " << k << ": " << lit[i][k] << " for colour "
                                  << colours[i][k];
        }
        EXPECT_GT(cells, 1000u);
        // Every ordinal the compaction gave a cell (each lists the one
        // triangle) is baked.
        const std::vector<uint8_t> mapBytes = ReadTexture(
                m_device->GetDevice(), Context(), node.GetOctree().GetCellReversePixelOffsetTexture()->GetTexture());
        std::vector<uint32_t> map(mapBytes.size() / 4);
        std::memcpy(map.data(), mapBytes.data(), map.size() * 4);
        EXPECT_EQ(cells, size_t(map.size() - size_t(std::count(map.begin(), map.end(), 0xFFFFFFFFu))));
    }
};

TEST_F(TriangleOctreeLightCacheGpuTest, LitCellsReadBackTheirColour)
{
    PlayCases({Case{"a smaller wall", -0.9f, 0.25f, true, {1, 1, 1}, 0.3f},
               Case{"light in front", -0.9f, 0.0f, true, {1, 1, 1}},
               Case{"light behind, ambient only", 0.9f, 0.25f, false, {1, 1, 1}},
               Case{"a red wall", -0.9f, 0.25f, true, {1, 0, 0}},
               Case{"an orange wall in the dark", 0.9f, 0.5f, false, {1, 0.5f, 0}},
               Case{"the smaller wall again", -0.9f, 0.25f, true, {1, 1, 1}, 0.3f}});
}

// Over an octree kept from the case before (no build, the same cell map),
// the G-buffer follows the changed material and the lit cells the changed
// light and ambient; the texels without a cell stay dark.
TEST_F(TriangleOctreeLightCacheGpuTest, AKeptOctreeFollowsItsMaterialAndLight)
{
    PlayCases({Case{"a red wall", -0.9f, 0.25f, true, {1, 0, 0}},
               Case{"the same wall turned blue, its light behind it", 0.9f, 0.5f, false, {0, 0, 1}, 0.8f, false},
               Case{"the blue wall lit from in front again", -0.9f, 0.25f, true, {0, 0, 1}, 0.8f, false}});
}
