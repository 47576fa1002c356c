// The closest-point grid on the GPU: the usable points gathered (a mesh's
// vertices placed by the world matrix, below the count buffer, with alpha;
// particles alive and visible, the last partial group of 64 included), the
// bounds (1000 x the coordinates truncated, the grid running from the
// maximum minus 0.1 to the minimum plus 0.1), and cells against a CPU form
// of the candidate rule (each thread of a 4 x 4 x 4 group keeps the four
// nearest of every 64th point, then all threads measure the group's 256
// candidates; an empty candidate reads as the origin). A single point; a
// flat point set whose grid has no extent; more vertices than the list
// holds: logged, never read past.
#include "FwdTestSupport.h"

#include "core/renderer/ExrWriter.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deformers/FindClosestPoints.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "support/LogCapture.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::FindClosestPoints;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using FindF3 = std::array<float, 3>;
using FindU4 = std::array<uint32_t, 4>;
// Marks a candidate slot without a point. As an index it lies past any list, so measuring it gives
// the distance to the origin.
constexpr uint32_t kFindEmpty = 0xFFFFFFFFu;
constexpr uint32_t kFindGrid = FindClosestPoints::kGridDimension;

// The count can be larger than the number of points: the GPU counter runs on when the list is
// full, while the points stop at its capacity.
struct FindResult {
    std::vector<FindClosestPoints::ActivePoint> points; // the counted ones
    uint32_t count = 0;
    // Corner A in the first three, where cell 0 lies, and corner B in the last three. A comes from
    // the maximum, so with points spread wider than 0.2 the coordinates fall as the cell index
    // rises.
    float bounds[6] = {};
    std::vector<FindU4> cells; // x fastest, then y, then z
};

// The four candidates of cell (x, y, z) as the GPU's rule picks them.
FindU4 FindCellReference(const FindResult& r, uint32_t x, uint32_t y, uint32_t z)
{
    const FindF3 a = {r.bounds[0], r.bounds[1], r.bounds[2]}, b = {r.bounds[3], r.bounds[4], r.bounds[5]};
    auto cellPosition = [&](uint32_t cx, uint32_t cy, uint32_t cz) {
        const uint32_t id[3] = {cx, cy, cz};
        FindF3 c;
        // A cell is measured at its near corner, not its centre: index 0 lies on corner A, and the
        // last index stops one step short of corner B.
        for (int k = 0; k < 3; ++k) c[k] = a[k] + (float(id[k]) * (1.0f / float(kFindGrid))) * (b[k] - a[k]);
        return c;
    };
    auto position = [&](uint32_t i) {
        // Indices past the points, the empty marker among them, read as zero, as an out-of-range
        // read of a structured buffer does in D3D11.
        return i < r.points.size() ? FindF3{r.points[i].m_position[0], r.points[i].m_position[1], r.points[i].m_position[2]}
                                   : FindF3{0, 0, 0};
    };
    auto distance = [](const FindF3& p, const FindF3& c) {
        return std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]));
    };
    // Kept sorted, nearest first. The starting distance of 1e7 lets any nearer entry in, including
    // an empty one measured at the origin.
    struct List {
        float d[4] = {1e7f, 1e7f, 1e7f, 1e7f};
        uint32_t i[4] = {kFindEmpty, kFindEmpty, kFindEmpty, kFindEmpty};
        void Insert(float dist, uint32_t index)
        {
            // The comparison is strict, so at equal distance the entry that came first keeps its
            // place.
            for (int k = 0; k < 4; ++k)
                if (d[k] > dist) {
                    // Moves from the end backwards so that nothing is overwritten before it is
                    // copied; the fourth entry drops out.
                    for (int m = 3; m > k; --m) d[m] = d[m - 1], i[m] = i[m - 1];
                    d[k] = dist, i[k] = index;
                    return;
                }
        }
    };
    // Rounds down to the group's first cell: cell (17, 40, 5) belongs to the group at (16, 40, 4).
    const uint32_t gx = x / 4 * 4, gy = y / 4 * 4, gz = z / 4 * 4;
    std::vector<List> lists(64);
    for (uint32_t f = 0; f < 64; ++f) {
        // The thread number unfolds with x fastest: thread 27 is cell (3, 2, 1) of its group. Each
        // thread measures from its own cell, so its four are not always the nearest to the wanted
        // cell, and the result can differ from a true nearest search.
        const FindF3 c = cellPosition(gx + f % 4, gy + (f / 4) % 4, gz + f / 16);
        // Thread f looks at the points f, f + 64, f + 128 and so on. With fewer than 64 points the
        // later threads keep empty lists.
        for (uint32_t p = f; p < r.count; p += 64) lists[f].Insert(distance(position(p), c), p);
    }
    // The reverse of the unfolding above: cell (17, 40, 5) gives 1 + 4 * 0 + 16 * 1 = 17.
    const uint32_t own = (x - gx) + 4 * (y - gy) + 16 * (z - gz);
    List mine = lists[own];
    const FindF3 c = cellPosition(x, y, z);
    // The cell's own list is the starting point and is also met again in this loop, so one point
    // can take two of the four places. The order, by thread and then by rank, decides between
    // equal distances and has to be the same as on the GPU.
    for (uint32_t e = 0; e < 64; ++e)
        for (uint32_t k = 0; k < 4; ++k) mine.Insert(distance(position(lists[e].i[k]), c), lists[e].i[k]);
    return {mine.i[0], mine.i[1], mine.i[2], mine.i[3]};
}

class FindClosestPointsGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    // Without a count buffer nothing was built, and the empty result comes back with a count of 0.
    FindResult Read(const FindClosestPoints& grid)
    {
        FindResult r;
        if (!grid.GetActiveCountBuffer()) return r;
        r.count = ReadStructuredBuffer<uint32_t>(grid.GetActiveCountBuffer())[0];
        const auto points = ReadStructuredBuffer<FindClosestPoints::ActivePoint>(grid.GetActivePointBuffer());
        // The counter may exceed the list, so the copy is limited by whichever is smaller.
        r.points.assign(points.begin(), points.begin() + std::min<size_t>(r.count, points.size()));
        const auto bounds = ReadStructuredBuffer<float>(grid.GetBoundsBuffer());
        std::copy(bounds.begin(), bounds.begin() + 6, r.bounds);
        const std::vector<uint32_t> words = ReadTexture3DWords(grid.GetCellGrid());
        r.cells.resize(words.size() / 4);
        std::memcpy(r.cells.data(), words.data(), r.cells.size() * sizeof(FindU4));
        return r;
    }

    // The grid's four words a cell, through a staging copy.
    static std::vector<uint32_t> ReadTexture3DWords(Tessarine::D3D11::VolumeTexture* volume)
    {
        namespace Gpu = Tessarine::Platform::Gpu;
        std::vector<uint32_t> words;
        Gpu::Device* device = D3D11::RenderDevice::GetGpuDevice();
        Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
        if (!volume || !device || !context) return words;
        Gpu::Texture3DDesc desc;
        desc.Width = desc.Height = desc.Depth = kFindGrid;
        desc.Format = Gpu::FORMAT_R32G32B32A32_UINT;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        // The grid itself cannot be mapped for reading, hence the staging copy. Its size and
        // format have to match the grid for CopyResource.
        Tessarine::Platform::Ref<Gpu::Texture3D> staging;
        EXPECT_EQ(device->CreateTexture3D(&desc, nullptr, staging.Put()), Gpu::S_OK);
        if (!staging) return words;
        context->CopyResource(staging, volume->GetTexture());
        Gpu::MappedSubresource mapped;
        // With no flags Map waits until the GPU has finished the copy. A failure returns no words,
        // so the cell list comes out empty.
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) != Gpu::S_OK || !mapped.pData) return words;
        words.resize(size_t(kFindGrid) * kFindGrid * kFindGrid * 4);
        // Copied row by row, as the mapped rows and slices may be padded to a larger pitch. The
        // result is packed, four words a cell with x fastest.
        for (uint32_t z = 0; z < kFindGrid; ++z)
            for (uint32_t y = 0; y < kFindGrid; ++y)
                std::memcpy(&words[(size_t(z) * kFindGrid + y) * kFindGrid * 4],
                            static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch + y * mapped.RowPitch,
                            kFindGrid * 16);
        context->Unmap(staging, 0);
        return words;
    }

    // The count goes into the count buffer and may be smaller than the number of vertices
    // uploaded, which cuts off the rest. An empty colour list gives a null buffer. The returned
    // result is read back at once, so a grid can be built again afterwards.
    FindResult BuildMesh(FindClosestPoints& grid, const std::vector<float>& xyz, const std::vector<uint32_t>& colours,
                         uint32_t count, const Tessarine::Core::Matrix44& world)
    {
        std::vector<float> positions;
        // Each position gets w = 1, without which the world matrix would not apply its
        // translation.
        for (size_t i = 0; i + 2 < xyz.size(); i += 3) positions.insert(positions.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1});
        const uint32_t n = uint32_t(positions.size() / 4);
        Ref<D3D11::StructuredBuffer> p(OC::Make(n, 16, positions.data()));
        Ref<D3D11::StructuredBuffer> c(colours.empty() ? nullptr : OC::Make(n, 4, colours.data()));
        const uint32_t counts[4] = {count, 0, 0, 0};
        Ref<D3D11::StructuredBuffer> k(OC::Make(4, 4, counts));
        grid.BuildFromMesh(m_context.get(), p, c, k, world);
        return Read(grid);
    }
};

TEST_F(FindClosestPointsGpuTest, AMeshBuildsItsPointsBoundsAndCellsByTheCandidateRule)
{
    // Twelve vertices; the last below the count buffer's 11 is cut off by
    // it, vertex 3 has alpha 0.
    std::vector<float> xyz;
    for (int i = 0; i < 12; ++i)
        xyz.insert(xyz.end(), {std::sin(1.7f * float(i)) * 2.0f, std::cos(0.9f * float(i)) * 1.5f, 0.3f * float(i) - 1.0f});
    std::vector<uint32_t> colours(12, 0xFF336699u);
    colours[3] = 0x00FFFFFFu;
    Tessarine::Core::Matrix44 world;
    // Only a translation, so the expected places below are found by plain addition.
    world.SetTranslation(0.5f, -1.0f, 2.0f);
    FindClosestPoints grid;
    const FindResult r = BuildMesh(grid, xyz, colours, 11, world);
    ASSERT_EQ(r.count, 10u) << "11 counted, one transparent";
    std::vector<FindF3> expected, got;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 11; ++i) {
        if (i == 3) continue;
        const FindF3 w = {xyz[3 * i] + 0.5f, xyz[3 * i + 1] - 1.0f, xyz[3 * i + 2] + 2.0f};
        expected.push_back(w);
        for (int k = 0; k < 3; ++k) {
            // The conversion drops the fraction towards zero: -1.2347 becomes -1234, not -1235.
            // Rounding here would give corners that are off by up to 0.001.
            lo[k] = std::min(lo[k], float(int32_t(w[k] * 1000.0f)));
            hi[k] = std::max(hi[k], float(int32_t(w[k] * 1000.0f)));
        }
    }
    for (const auto& p : r.points) {
        got.push_back({p.m_position[0], p.m_position[1], p.m_position[2]});
        EXPECT_NEAR(p.m_colour[0], 0x99 / 255.0f, 1e-6f) << "red from the lowest byte";
        EXPECT_NEAR(p.m_colour[3], 1.0f, 1e-6f);
    }
    // The order in which GPU threads add points is not fixed, so both lists are sorted before they
    // are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], expected[i][k], 1e-5f) << i;
    for (int k = 0; k < 3; ++k) {
        // A maximum of 2.0 becomes 2000 and puts corner A at 1.9; a minimum of -1.0 puts corner B
        // at -0.9.
        EXPECT_NEAR(r.bounds[k], 0.001f * hi[k] - 0.1f, 1e-5f) << "corner A " << k;
        EXPECT_NEAR(r.bounds[3 + k], 0.001f * lo[k] + 0.1f, 1e-5f) << "corner B " << k;
    }
    ASSERT_EQ(r.cells.size(), size_t(kFindGrid) * kFindGrid * kFindGrid);
    // Two opposite corners of the grid, a third cell on its border and several inner cells at
    // different places within their groups.
    const uint32_t probes[][3] = {{0, 0, 0}, {63, 63, 63}, {17, 40, 5}, {32, 32, 32}, {5, 60, 33}, {63, 0, 12}};
    for (const auto& c : probes)
        EXPECT_EQ(r.cells[c[0] + kFindGrid * (c[1] + kFindGrid * c[2])], FindCellReference(r, c[0], c[1], c[2]))
            << c[0] << "," << c[1] << "," << c[2];
}

TEST_F(FindClosestPointsGpuTest, EmptyListsOfFewPointsWeighAsTheOrigin)
{
    // Fewer points than a group has threads: the lists past the count are
    // empty, each entry the origin. A lone point 0.05 from the origin is
    // farther from some cells than the origin is, and those cells list no
    // point at all.
    struct Case {
        std::vector<float> xyz;
        bool emptyCells;
    };
    // For the lone point the grid runs in x from -0.05 to 0.15, and cells with x below 0.025 are
    // nearer the origin. Of the group's 256 candidates 255 are empty, more than enough to push the
    // point out of all four places there.
    const Case cases[] = {{{0.05f, 0, 0}, true}, {{0.05f, 0, 0, 0.3f, -0.2f, 0.1f, -0.1f, 0.2f, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xyz.size() / 3);
        FindClosestPoints grid;
        const FindResult r = BuildMesh(grid, c.xyz, {}, uint32_t(c.xyz.size() / 3), Tessarine::Core::Matrix44());
        ASSERT_EQ(r.count, c.xyz.size() / 3);
        ASSERT_EQ(r.cells.size(), size_t(kFindGrid) * kFindGrid * kFindGrid);
        bool anyEmpty = false;
        // A sample of the cells, as the reference repeats a whole group's work for each one. The
        // index is taken apart again with x fastest.
        for (size_t i = 0; i < r.cells.size(); i += 211) {
            const uint32_t x = uint32_t(i % kFindGrid), y = uint32_t(i / kFindGrid % kFindGrid),
                           z = uint32_t(i / (kFindGrid * kFindGrid));
            EXPECT_EQ(r.cells[i], FindCellReference(r, x, y, z)) << x << "," << y << "," << z;
            anyEmpty = anyEmpty || r.cells[i] == FindU4{kFindEmpty, kFindEmpty, kFindEmpty, kFindEmpty};
        }
        // The case of three points makes no claim about empty cells either way; its cells are only
        // compared with the reference.
        if (c.emptyCells) {
            EXPECT_TRUE(anyEmpty) << "the origin is nearer some cells than the point";
        }
    }
}

TEST_F(FindClosestPointsGpuTest, ManyPointsAndEqualDistancesFollowTheCandidateRule)
{
    // More points than a group has threads, so every thread's own list
    // takes several points and the group's 256 candidates all count; points
    // repeated at the same place give equal distances, where the earlier
    // entry stays first and the last one drops out.
    struct Case {
        const char* name;
        std::vector<float> xyz;
    };
    std::vector<float> repeated, scattered;
    // With 150 points threads 0 to 21 look at three points each and the others at two. The 1000
    // scattered ones give each thread 15 or 16, so there the lists have to drop points.
    for (int i = 0; i < 150; ++i) {
        const int k = i % 25; // each place six times over
        // For k = 7 this gives (0, -0.5, 0.25). Points 7, 32, 57 and so on share the place but
        // fall to different threads.
        repeated.insert(repeated.end(), {float(k % 5) * 0.5f - 1.0f, float(k / 5) * 0.5f - 1.0f, 0.25f * float(k % 3)});
    }
    for (int i = 0; i < 1000; ++i)
        scattered.insert(scattered.end(), {std::sin(0.37f * float(i)) * 3.0f, std::cos(1.13f * float(i)) * 2.0f,
                                           std::sin(2.71f * float(i) + 1.0f) * 1.5f});
    const Case cases[] = {{"repeated", repeated}, {"scattered", scattered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindClosestPoints grid;
        const FindResult r = BuildMesh(grid, c.xyz, {}, uint32_t(c.xyz.size() / 3), Tessarine::Core::Matrix44());
        ASSERT_EQ(r.count, c.xyz.size() / 3);
        ASSERT_EQ(r.cells.size(), size_t(kFindGrid) * kFindGrid * kFindGrid);
        for (size_t i = 0; i < r.cells.size(); i += 509) {
            const uint32_t x = uint32_t(i % kFindGrid), y = uint32_t(i / kFindGrid % kFindGrid),
                           z = uint32_t(i / (kFindGrid * kFindGrid));
            EXPECT_EQ(r.cells[i], FindCellReference(r, x, y, z)) << x << "," << y << "," << z;
        }
    }
}

TEST_F(FindClosestPointsGpuTest, Float4ColoursAreReadAsTheyAre)
{
    // Geometry nodes keep their colours as float4 records.
    const float positions[12] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1};
    const float colours[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0.5f};
    Ref<D3D11::StructuredBuffer> p(OC::Make(3, 16, positions));
    Ref<D3D11::StructuredBuffer> c(OC::Make(3, 16, colours));
    FindClosestPoints grid;
    grid.BuildFromMesh(m_context.get(), p, c, nullptr, Tessarine::Core::Matrix44());
    const FindResult r = Read(grid);
    ASSERT_EQ(r.count, 2u) << "the vertex of alpha 0 is left out; no count buffer: every vertex counts";
    for (const auto& point : r.points) {
        // The x of each vertex equals its number, which identifies a point whatever its place in
        // the list; the half rounds to the nearest.
        const int i = int(point.m_position[0] + 0.5f);
        EXPECT_TRUE(i == 0 || i == 2) << i;
        // Compared exactly, since float colours need no unpacking.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(point.m_colour[k], colours[4 * i + k]) << i;
    }
}

TEST_F(FindClosestPointsGpuTest, OnePointIsEveryCellsFirstCandidate)
{
    FindClosestPoints grid;
    const FindResult r = BuildMesh(grid, {1, 2, 3}, {}, 1, Tessarine::Core::Matrix44());
    ASSERT_EQ(r.count, 1u) << "without colours every vertex is usable";
    for (size_t i = 0; i < r.cells.size(); i += 997) {
        EXPECT_EQ(r.cells[i][0], 0u) << i;
        // The point can appear a second time: the first thread of a group has it in its own list
        // and meets it again among the group's candidates. The remaining places are empty.
        for (int k = 1; k < 4; ++k) EXPECT_TRUE(r.cells[i][size_t(k)] == 0u || r.cells[i][size_t(k)] == kFindEmpty) << i;
    }
}

TEST_F(FindClosestPointsGpuTest, FarAndFlatPointsAreGuarded)
{
    // An extent of exactly 0.2 makes both corners meet; coordinates whose
    // thousandfold leaves the 32-bit range are clamped into it.
    FindClosestPoints grid;
    const FindResult flat = BuildMesh(grid, {0, 0, 0, 0.2f, 0.2f, 0.2f}, {}, 2, Tessarine::Core::Matrix44());
    ASSERT_EQ(flat.count, 2u);
    // Corner A is 0.2 - 0.1 and corner B is 0 + 0.1, so all the cells lie at (0.1, 0.1, 0.1).
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(flat.bounds[k], flat.bounds[3 + k], 1e-6f);
    // That place is equally far from both points, and rounding decides which one comes first.
    EXPECT_EQ(flat.cells[0][0] == 0u || flat.cells[0][0] == 1u, true);
    // The same grid is built a second time; its count and bounds have to be those of the new
    // points alone.
    const FindResult far = BuildMesh(grid, {3.0e6f, 0, 0, -5.0e6f, 1, 1}, {}, 2, Tessarine::Core::Matrix44());
    ASSERT_EQ(far.count, 2u);
    // 3.0e6 * 1000 is 3e9, more than a signed 32-bit integer holds, and is held at 2.1e9. Floats
    // of this size are 0.25 apart, hence the wide tolerance.
    EXPECT_NEAR(far.bounds[0], 2.1e6f - 0.1f, 1.0f) << "the maximum clamped";
    EXPECT_NEAR(far.bounds[3], -2.1e6f + 0.1f, 1.0f) << "the minimum clamped";
}

TEST_F(FindClosestPointsGpuTest, MoreVerticesThanTheListHoldsAreLoggedAndNeverReadPast)
{
    const uint32_t n = FindClosestPoints::kMaxMeshPoints + 100;
    std::vector<float> xyz;
    for (uint32_t i = 0; i < n; ++i) xyz.insert(xyz.end(), {float(i % 128) * 0.01f, float(i / 128) * 0.01f, 0.0f});
    LogCapture log;
    FindClosestPoints grid;
    const FindResult r = BuildMesh(grid, xyz, {}, n, Tessarine::Core::Matrix44());
    EXPECT_EQ(r.count, n) << "the counter keeps counting";
    // Read limits the points to the list's capacity, so the 100 surplus vertices are counted but
    // have no entry.
    EXPECT_EQ(r.points.size(), size_t(FindClosestPoints::kMaxMeshPoints));
    // An index taken from the counter instead of the capacity would show up here as a value past
    // the list that is not the empty marker.
    for (size_t i = 0; i < r.cells.size(); i += 4099)
        for (uint32_t c : r.cells[i]) EXPECT_TRUE(c < FindClosestPoints::kMaxMeshPoints || c == kFindEmpty) << i;
    size_t reports = 0;
    for (const LogRecord& record : log.Records()) reports += record.message.find("usable ones are used") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

TEST_F(FindClosestPointsGpuTest, LiveVisibleParticlesOfEverySlotAreGathered)
{
    // 70 slots: the last six lie past the last whole group of 64.
    const uint32_t slots = 70;
    Tessarine::Fwd::ParticleGPUNode system;
    system.SetParticleCount(slots);
    Tessarine::Fwd::ParticleGPUBufferSet& buffers = *system.GetBufferSet();
    ASSERT_TRUE(buffers.Allocate(slots));
    std::vector<float> positionLife(slots * 4, 0.0f);
    std::vector<uint32_t> shaded(slots * 2, 0);
    std::vector<uint32_t> usable;
    for (uint32_t i = 0; i < slots; ++i) {
        positionLife[4 * i] = float(i) * 0.1f;
        positionLife[4 * i + 3] = i % 5 == 1 ? -1.0f : 2.0f; // dead
        // Small but not zero, so a test for an alpha of exactly 0 would wrongly let these
        // particles through.
        const float alpha = i % 7 == 2 ? 0.00009f : 0.5f;     // too faint
        // Four half floats in two words: red low and blue high in the first, green low and alpha
        // high in the second. The different values for red, green and blue reveal a swapped
        // channel.
        shaded[2 * i] = Tessarine::Core::FloatToHalf(1.0f) | (uint32_t(Tessarine::Core::FloatToHalf(0.25f)) << 16);
        shaded[2 * i + 1] = Tessarine::Core::FloatToHalf(0.5f) | (uint32_t(Tessarine::Core::FloatToHalf(alpha)) << 16);
        // Of the 70 slots 14 are dead and 10 too faint, with slots 16 and 51 in both groups, which
        // leaves 48 usable.
        if (i % 5 != 1 && i % 7 != 2) usable.push_back(i);
    }
    Ref<D3D11::StructuredBuffer> p(OC::Make(slots, 16, positionLife.data()));
    Ref<D3D11::StructuredBuffer> c(OC::Make(slots, 8, shaded.data()));
    // The values are uploaded into separate buffers and then copied into those of the particle
    // set, which is what the build reads.
    OC::Copy(buffers.m_positionLife, p);
    OC::Copy(buffers.m_shadedColour, c);
    FindClosestPoints grid;
    grid.BuildFromParticles(m_context.get(), &buffers);
    const FindResult r = Read(grid);
    ASSERT_EQ(r.count, uint32_t(usable.size()));
    std::vector<float> xs, expected;
    for (const auto& point : r.points) {
        xs.push_back(point.m_position[0]);
        EXPECT_NEAR(point.m_colour[0], 1.0f, 1e-3f);
        EXPECT_NEAR(point.m_colour[1], 0.5f, 1e-3f) << "green from the second word";
        EXPECT_NEAR(point.m_colour[2], 0.25f, 1e-3f) << "blue from the first word's high half";
        EXPECT_NEAR(point.m_colour[3], 0.5f, 1e-3f);
    }
    for (uint32_t i : usable) expected.push_back(float(i) * 0.1f);
    // Only the points read back need sorting; the expected ones were added in rising order of
    // slot.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5f);
    EXPECT_NEAR(xs.back(), 6.9f, 1e-5f) << "slot 69 of the partial group";
}

} // namespace
