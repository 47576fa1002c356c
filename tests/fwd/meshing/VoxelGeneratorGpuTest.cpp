// The geometry voxeliser: the compaction of distance slices into the voxel
// list and the 2 x 2 address hierarchy, checked by walking the hierarchy
// from each slice's root against voxel sets built on the CPU.

#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/geometry/VoxelGenerator.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace TessTest;

namespace {

using Fwd::VoxelGenerator;
constexpr uint32_t kVoxelNone = VoxelGenerator::kEmptyIndex;

using VoxelKey = std::tuple<uint32_t, uint32_t, uint32_t>; // x, y, slice

// Distance slices of a width x width x depth grid, far everywhere.
struct VoxelSlices {
    uint32_t width, depth;
    std::vector<float> values;
    VoxelSlices(uint32_t w, uint32_t d) : width(w), depth(d), values(size_t(w) * w * d, 100000.0f) {}
    float& At(uint32_t x, uint32_t y, uint32_t s) { return values[(size_t(s) * width + y) * width + x]; }
};

struct VoxelResult {
    std::vector<uint32_t> voxels;    // two words per record
    std::vector<uint32_t> addresses; // four words per record
};

class VoxelGeneratorGpuTest : public FwdGpuFixture {
protected:
    Tessarine::Core::Ref<D3D11::TextureArray> Upload(const VoxelSlices& slices)
    {
        Tessarine::Core::Ref<D3D11::TextureArray> array(new D3D11::TextureArray());
        EXPECT_TRUE(array->Create(slices.width, slices.width, slices.depth, 1, Gpu::FORMAT_R32_FLOAT,
                                  Gpu::FORMAT_R32_FLOAT, false, false, 0, 0));
        for (uint32_t s = 0; s < slices.depth; ++s)
            Context()->UpdateSubresource(array->GetTexture(), s, nullptr,
                                         &slices.values[size_t(s) * slices.width * slices.width],
                                         slices.width * 4, slices.width * slices.width * 4);
        return array;
    }

    VoxelResult Run(VoxelGenerator& generator, const VoxelSlices& slices)
    {
        auto array = Upload(slices);
        generator.GenerateFromSlices(m_context.get(), array.Get(), slices.width, slices.depth);
        return {ReadBack<uint32_t>(generator.GetVoxelBuffer()), ReadBack<uint32_t>(generator.GetCellAddressBuffer())};
    }
};

// An object layer with bounds and no meshes.
class VoxelEmptyLayer : public Tessarine::TessarineResource::ObjectLayer {
public:
    VoxelEmptyLayer() : ObjectLayer(nullptr)
    {
        for (int i = 0; i < 3; ++i) {
            m_boundsMin[i] = -1;
            m_boundsMax[i] = 1;
        }
    }
    void Draw(void*, void*, void*) override {}
};

// A unit cube read from a model file nobody here wrote.
const std::string kVoxelCubeModel = "/usr/share/assimp/models/OBJ/box.obj";

// Walks the hierarchy below each slice's root; every voxel reached records
// the texel the path leads to. Fails on an index out of range, a voxel
// reached twice or a voxel whose record names another texel.
void VoxelWalk(const VoxelResult& r, uint32_t width, uint32_t depth, int32_t levels, std::set<VoxelKey>& reached)
{
    const size_t voxelCount = r.voxels.size() / 2, addressCount = r.addresses.size() / 4;
    std::vector<int> seen(voxelCount, 0);
    // A record at `level` (its children lie in level - 1) and position.
    std::function<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)> visit =
        [&](uint32_t record, int32_t level, uint32_t x, uint32_t y, uint32_t slice) {
            ASSERT_LT(record, addressCount);
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t child = r.addresses[record * 4 + c];
                if (child == kVoxelNone) continue;
                const uint32_t cx = 2 * x + (c & 1), cy = 2 * y + (c >> 1);
                if (level - 1 == 0) {
                    ASSERT_LT(child, voxelCount);
                    ++seen[child];
                    const uint32_t w0 = r.voxels[child * 2], w1 = r.voxels[child * 2 + 1];
                    EXPECT_EQ(w0 & 0xFFFF, cx);
                    EXPECT_EQ(w0 >> 16, cy);
                    EXPECT_EQ(w1 & 0xFFFF, slice);
                    reached.insert({cx, cy, slice});
                } else {
                    ASSERT_GE(child, depth) << "a child pointing at a root";
                    visit(child, level - 1, cx, cy, slice);
                }
            }
        };
    for (uint32_t s = 0; s < depth; ++s) visit(s, levels - 1, 0, 0, s);
    for (size_t i = 0; i < voxelCount; ++i) EXPECT_EQ(seen[i], 1) << "voxel " << i;
    (void)width;
}

TEST(VoxelGeneratorLevels, PyramidLevelsFollowTheWidth)
{
    const struct {
        uint32_t width;
        int32_t levels;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {6, 4}, {16, 5}, {64, 7}, {100, 8}, {128, 8}, {256, 9}};
    for (const auto& c : cases) EXPECT_EQ(VoxelGenerator::LevelCount(c.width), c.levels) << c.width;
}

// A cube's shell voxelised on the CPU: texels whose point lies within the
// voxel distance of the cube's surface (in the -1..1 grid space), with the
// signed distance as the value. Twelve slices, a 32-texel square.
TEST_F(VoxelGeneratorGpuTest, ACubesShellCompactsIntoEveryVoxelOnceReachableFromItsSliceRoot)
{
    constexpr uint32_t w = 32, d = 12;
    VoxelSlices slices(w, d);
    std::map<VoxelKey, float> expected;
    const float half = 0.5f;
    for (uint32_t s = 0; s < d; ++s)
        for (uint32_t y = 0; y < w; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const float p[3] = {(x + 0.5f) / w * 2 - 1, -((y + 0.5f) / w * 2 - 1), float(s) / d * 2 - 1};
                // Box distance, negative inside.
                float q[3], outside = 0, inside = -1e9f;
                for (int i = 0; i < 3; ++i) {
                    q[i] = std::fabs(p[i]) - half;
                    outside += std::max(q[i], 0.0f) * std::max(q[i], 0.0f);
                    inside = std::max(inside, q[i]);
                }
                const float value = std::sqrt(outside) + std::min(inside, 0.0f);
                // Cells on the faces x, y = +-0.5 sit 1/64 from the plane;
                // a band of 0.02 takes the nearest row of each face.
                const float scaled = value * 0.2f;
                slices.At(x, y, s) = scaled;
                if (std::fabs(scaled) < VoxelGenerator::kVoxelDistance) expected[{x, y, s}] = scaled;
            }
    ASSERT_FALSE(expected.empty());

    VoxelGenerator generator;
    const VoxelResult r = Run(generator, slices);
    EXPECT_EQ(generator.GetWidth(), w);
    EXPECT_EQ(generator.GetDepth(), d);
    EXPECT_EQ(generator.GetLevelCount(), VoxelGenerator::LevelCount(w));
    ASSERT_EQ(r.voxels.size() / 2, expected.size());
    EXPECT_EQ(generator.GetVoxelCount(), expected.size());
    EXPECT_EQ(r.addresses.size() / 4, generator.GetAddressCount());

    // Every record names an expected texel once, with its distance as a half.
    std::set<VoxelKey> listed;
    for (size_t i = 0; i < r.voxels.size() / 2; ++i) {
        const VoxelKey key{r.voxels[2 * i] & 0xFFFF, r.voxels[2 * i] >> 16, r.voxels[2 * i + 1] & 0xFFFF};
        ASSERT_TRUE(expected.count(key)) << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key);
        EXPECT_TRUE(listed.insert(key).second);
        EXPECT_NEAR(Tessarine::Core::HalfToFloat(uint16_t(r.voxels[2 * i + 1] >> 16)), expected[key], 1e-5f);
    }
    std::set<VoxelKey> reached;
    VoxelWalk(r, w, d, generator.GetLevelCount(), reached);
    EXPECT_EQ(reached, listed);
}

// Two voxels of one 2 x 2 block give one level-1 record holding both in
// their corners; a slice without voxels keeps an empty root; a grid four
// texels wide has three levels, its root holding level 1's four indices.
TEST_F(VoxelGeneratorGpuTest, BlocksRootsAndEmptySlices)
{
    {
        VoxelSlices slices(16, 3);
        slices.At(4, 6, 1) = 0.001f;
        slices.At(5, 7, 1) = -0.002f;
        slices.At(3, 3, 1) = 0.004f;  // a voxel too
        slices.At(9, 9, 1) = 0.005f;  // not near enough
        VoxelGenerator generator;
        const VoxelResult r = Run(generator, slices);
        ASSERT_EQ(r.voxels.size() / 2, 3u);
        std::map<VoxelKey, uint32_t> index;
        for (uint32_t i = 0; i < 3; ++i)
            index[{r.voxels[2 * i] & 0xFFFF, r.voxels[2 * i] >> 16, r.voxels[2 * i + 1] & 0xFFFF}] = i;
        ASSERT_TRUE(index.count({4, 6, 1}) && index.count({5, 7, 1}) && index.count({3, 3, 1}));
        const std::vector<uint32_t> block = {index[{4, 6, 1}], kVoxelNone, kVoxelNone, index[{5, 7, 1}]};
        int blocks = 0;
        for (size_t a = 3; a < r.addresses.size() / 4; ++a)
            if (std::vector<uint32_t>(r.addresses.begin() + a * 4, r.addresses.begin() + a * 4 + 4) == block) ++blocks;
        EXPECT_EQ(blocks, 1);
        for (uint32_t s : {0u, 2u})
            for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(r.addresses[s * 4 + c], kVoxelNone) << "slice " << s;
        std::set<VoxelKey> reached;
        VoxelWalk(r, 16, 3, generator.GetLevelCount(), reached);
        EXPECT_EQ(reached.size(), 3u);
    }
    {
        VoxelSlices slices(4, 1);
        slices.At(0, 0, 0) = 0.0f;
        slices.At(3, 2, 0) = 0.001f;
        VoxelGenerator generator;
        const VoxelResult r = Run(generator, slices);
        EXPECT_EQ(generator.GetLevelCount(), 3);
        ASSERT_EQ(r.voxels.size() / 2, 2u);
        // The root, then one level-1 record for each occupied quarter.
        ASSERT_EQ(r.addresses.size() / 4, 3u);
        EXPECT_NE(r.addresses[0], kVoxelNone);
        EXPECT_EQ(r.addresses[1], kVoxelNone);
        EXPECT_EQ(r.addresses[2], kVoxelNone);
        EXPECT_NE(r.addresses[3], kVoxelNone);
        std::set<VoxelKey> reached;
        VoxelWalk(r, 4, 1, 3, reached);
        EXPECT_EQ(reached, (std::set<VoxelKey>{{0, 0, 0}, {3, 2, 0}}));
    }
}

// Nothing near the surface anywhere (slices or a layer without meshes):
// no result buffers. The same generator then finds voxels again: a grid of
// two texels (roots only) still lists its voxels, and so does a grid six
// texels wide.
TEST_F(VoxelGeneratorGpuTest, EmptySlicesLeaveNoBuffersAndTinyOrOddGridsKeepTheirVoxels)
{
    VoxelGenerator generator;
    Run(generator, VoxelSlices(8, 4));
    EXPECT_EQ(generator.GetVoxelBuffer(), nullptr);
    EXPECT_EQ(generator.GetCellAddressBuffer(), nullptr);
    // A layer without meshes leaves only far slices: no buffers either.
    VoxelEmptyLayer empty;
    generator.Generate(m_context.get(), &empty, 16, 16, 12, 0.001f, false);
    EXPECT_EQ(generator.GetVoxelBuffer(), nullptr);
    EXPECT_EQ(generator.GetCellAddressBuffer(), nullptr);
    EXPECT_EQ(generator.GetAddressCount(), 12u);

    VoxelSlices tiny(2, 2);
    tiny.At(1, 0, 1) = 0.0f;
    tiny.At(0, 1, 1) = -0.001f;
    const VoxelResult r = Run(generator, tiny);
    ASSERT_EQ(r.voxels.size() / 2, 2u);
    ASSERT_EQ(r.addresses.size() / 4, 2u);
    EXPECT_EQ(std::vector<uint32_t>(r.addresses.begin(), r.addresses.begin() + 4),
              std::vector<uint32_t>(4, kVoxelNone));
    std::set<VoxelKey> reached;
    VoxelWalk(r, 2, 2, 2, reached);
    EXPECT_EQ(reached, (std::set<VoxelKey>{{1, 0, 1}, {0, 1, 1}}));

    // A width that is not a power of two: the far corner is reachable too.
    VoxelSlices six(6, 1);
    six.At(5, 5, 0) = 0.001f;
    six.At(0, 4, 0) = 0.001f;
    const VoxelResult odd = Run(generator, six);
    EXPECT_EQ(generator.GetLevelCount(), 4);
    std::set<VoxelKey> oddReached;
    VoxelWalk(odd, 6, 1, 4, oddReached);
    EXPECT_EQ(oddReached, (std::set<VoxelKey>{{5, 5, 0}, {0, 4, 0}}));

    // Release gives everything back; deleting afterwards is harmless.
    generator.Release();
    EXPECT_EQ(generator.GetVoxelBuffer(), nullptr);
}

// The unit cube drawn into the slices. A margin m makes the grid box
// 1 + 2m wide, so the faces lie at +-1 / (1 + 2m) of the -1..1 grid
// space. The texel centres of a 32-texel square and the slices of 64 lie
// on a lattice of step 1/16 whose outer points are at +-31/32: faces on
// those points, 0.002 beyond them (the points lie inside) and 0.002 short
// of them (outside). Every texel within the voxel distance of the cube's
// surface, found on the CPU, must be listed, and no other, with its signed
// distance (inside pushed 0.0003 further); the generator squares the grid
// to the larger of width and height.
TEST_F(VoxelGeneratorGpuTest, AModelCubesVoxelsMatchACpuVoxelisation)
{
    Tessarine::TessarineResource::ObjectImportProperties properties;
    auto* handler = new Fwd::ObjectLoaderHandler();
    handler->SetImportProperties(&properties);
    Fwd::ObjectLoaderHandler::ObjectHandle handle = handler->LoadObject(kVoxelCubeModel, 0);
    ASSERT_NE(handle, nullptr);
    auto* layer = static_cast<Fwd::ObjectLayer*>((*handle)->m_layers[0].get());
    ASSERT_FALSE(layer->m_meshes.empty());

    constexpr uint32_t w = 32, d = 64;
    D3D11::RenderTargetCache* cache = Fwd::ShadowMapResources::Cache();
    ASSERT_NE(cache, nullptr);
    const int lentBefore = CountLent(*cache);
    m_context->m_renderManager = m_manager;
    for (const float face : {31.0f / 32.0f, 31.0f / 32.0f + 0.002f, 31.0f / 32.0f - 0.002f}) {
        const float margin = (1.0f / face - 1.0f) / 2.0f;
        {
            VoxelGenerator generator;
            generator.Generate(m_context.get(), layer, w, w / 2, d, margin, true);
            EXPECT_EQ(generator.GetWidth(), w);
            EXPECT_EQ(generator.GetHeight(), w);
            const VoxelResult r{ReadBack<uint32_t>(generator.GetVoxelBuffer()),
                                ReadBack<uint32_t>(generator.GetCellAddressBuffer())};

            std::map<VoxelKey, float> expected;
            for (uint32_t s = 0; s < d; ++s)
                for (uint32_t y = 0; y < w; ++y)
                    for (uint32_t x = 0; x < w; ++x) {
                        const float p[3] = {(x + 0.5f) / w * 2 - 1, -((y + 0.5f) / w * 2 - 1),
                                            float(s) / d * 2 - 1};
                        float outside = 0, inside = -1e9f;
                        for (float c : p) {
                            const float q = std::fabs(c) - face;
                            outside += std::max(q, 0.0f) * std::max(q, 0.0f);
                            inside = std::max(inside, q);
                        }
                        const float signedDistance = std::sqrt(outside) + std::min(inside, 0.0f);
                        if (std::fabs(signedDistance) < VoxelGenerator::kVoxelDistance)
                            expected[{x, y, s}] = signedDistance < 0 ? signedDistance - 0.0003f : signedDistance;
                    }
            ASSERT_EQ(r.voxels.size() / 2, expected.size()) << "face " << face;
            std::set<VoxelKey> listed, wanted;
            int wrongValues = 0;
            for (size_t i = 0; i < r.voxels.size() / 2; ++i) {
                const VoxelKey key{r.voxels[2 * i] & 0xFFFF, r.voxels[2 * i] >> 16, r.voxels[2 * i + 1] & 0xFFFF};
                listed.insert(key);
                const auto it = expected.find(key);
                if (it == expected.end()) continue;
                const float value = Tessarine::Core::HalfToFloat(uint16_t(r.voxels[2 * i + 1] >> 16));
                // Points on a face may be judged either side of it.
                const bool onFace = std::fabs(it->second) < 1e-4f;
                if (onFace ? std::fabs(value) > 5e-4f : std::fabs(value - it->second) > 1e-4f) ++wrongValues;
            }
            for (const auto& entry : expected) wanted.insert(entry.first);
            EXPECT_EQ(listed, wanted) << "face " << face;
            EXPECT_EQ(wrongValues, 0) << "face " << face;
            std::set<VoxelKey> reached;
            VoxelWalk(r, w, d, generator.GetLevelCount(), reached);
            EXPECT_EQ(reached, wanted) << "face " << face;

            // The grid box: the bounds grown by the margin onto [0, 1].
            const Tessarine::Core::Matrix44& t = generator.GetSdfTransform();
            const float m = 0.5f + margin;
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(-m * (t.m[0][j] + t.m[1][j] + t.m[2][j]) + t.m[3][j], 0.0f, 1e-5f);
                EXPECT_NEAR(m * (t.m[0][j] + t.m[1][j] + t.m[2][j]) + t.m[3][j], 1.0f, 1e-5f);
            }
            EXPECT_GT(CountLent(*cache), lentBefore);
        }
        // Deleting the generator gives its buffers back.
        EXPECT_EQ(CountLent(*cache), lentBefore);
    }
    handler->ReleaseObject(handle);
    handler->Release();
}

} // namespace
