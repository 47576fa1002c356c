// The generate fertilizer times deformer on the GPU against a CPU
// breadth-first search: on a grid mesh the times are the edge distances to
// the seeds over the largest of them plus one (the latest vertex M / (M + 1),
// never 1), unreached vertices and seeds get 0 and blue, the others red
// to white; the seed modes; the visualise flag; the object marked as
// carrying growth times; seeds from a weight map and from an image, and
// times straight from an image; a fill cut short by its round limit logged
// once.
#include "FwdTestSupport.h"

#include "support/LogCapture.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/deformers/FertilizerTimeGeneratorDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::DeformerBuffers;
using Tessarine::Fwd::FertilizerTimeGeneratorDeformerNode;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using GrowF4 = std::array<float, 4>;
// Larger than any real distance here, so it has to be kept out of the search for the largest time.
constexpr uint32_t kGrowUnreached = 0xFFFFFFFFu;

// A w x h grid of vertices joined to their four neighbours; (offset, count)
// per vertex and the flat neighbour list.
struct GrowGrid {
    std::vector<GrowF4> positions;
    // Two words a vertex: the offset at 2 * v, the count at 2 * v + 1. Uploaded as one 8-byte
    // element for each vertex.
    std::vector<uint32_t> lists;
    std::vector<uint32_t> neighbours;
};

// Vertices are numbered row by row, y * w + x. In a 4 x 4 grid vertex 5 gets the neighbours 4, 6,
// 1 and 9, and corner 0 gets only 1 and 4. Each edge is listed from both ends, so a fill can cross
// it either way.
GrowGrid MakeGrowGrid(uint32_t w, uint32_t h)
{
    GrowGrid g;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            g.positions.push_back({float(x), float(y), 0.0f, 1.0f});
            // The offset has to be stored before this vertex's neighbours are appended; the count
            // is the growth measured after them.
            g.lists.push_back(uint32_t(g.neighbours.size()));
            const uint32_t before = uint32_t(g.neighbours.size());
            // Without the border tests x - 1 would wrap at 0 or join the end of one row to the
            // start of the next.
            if (x > 0) g.neighbours.push_back(y * w + x - 1);
            if (x + 1 < w) g.neighbours.push_back(y * w + x + 1);
            if (y > 0) g.neighbours.push_back((y - 1) * w + x);
            if (y + 1 < h) g.neighbours.push_back((y + 1) * w + x);
            g.lists.push_back(uint32_t(g.neighbours.size()) - before);
        }
    return g;
}

// Edge distances from the seeds (kGrowUnreached where none reaches).
std::vector<uint32_t> GrowDistances(const GrowGrid& g, const std::vector<uint32_t>& seeds)
{
    std::vector<uint32_t> d(g.positions.size(), kGrowUnreached);
    std::deque<uint32_t> queue;
    for (uint32_t s : seeds) {
        // Seeds index the array directly, so callers pass an empty list for a seed that lies
        // outside the mesh.
        d[s] = 0;
        queue.push_back(s);
    }
    while (!queue.empty()) {
        const uint32_t v = queue.front();
        queue.pop_front();
        for (uint32_t e = 0; e < g.lists[2 * v + 1]; ++e) {
            const uint32_t u = g.neighbours[g.lists[2 * v] + e];
            // The queue hands out vertices in order of distance, so the first visit already gives
            // the shortest one and later visits are ignored.
            if (d[u] == kGrowUnreached) {
                d[u] = d[v] + 1;
                queue.push_back(u);
            }
        }
    }
    return d;
}

// The w and colour word the deformer writes for those distances.
void GrowExpected(const std::vector<uint32_t>& d, std::vector<float>& w, std::vector<uint32_t>& colours)
{
    // The largest distance among reached vertices only. With the unreached marker included, M
    // would be about 4 billion and all the times would shrink to nearly 0.
    uint32_t m = 0;
    for (uint32_t t : d)
        if (t != kGrowUnreached) m = std::max(m, t);
    w.assign(d.size(), 0.0f);
    // The lowest byte is red, so this word is opaque blue. It remains for unreached vertices, and
    // for the whole mesh when nothing but seeds was reached.
    colours.assign(d.size(), 0xFFFF0000u);
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == kGrowUnreached || m == 0) continue;
        // For M = 8 the farthest vertex gets 8 / 9. A seed gets 0 here and, unlike an unreached
        // vertex, the red end of the ramp.
        w[i] = std::min(float(d[i]) / (float(m) + 1.0f), 1.0f);
        // Truncated, not rounded: 8 / 9 * 255 = 226.67 gives 226, and the word becomes 0xFFE2E2FF.
        // Red stays at 255 while green and blue rise together towards white.
        const uint32_t c = uint32_t(w[i] * 255.0f);
        colours[i] = 255u | (c << 8) | (c << 16) | (255u << 24);
    }
}

// Has to give the same numbers as the deformer's random mode, as the expected seeds are chosen
// with it. The multiplications wrap in unsigned 32-bit arithmetic, and the mask leaves 31 bits,
// which a factor of 1 / 2^31 brings into the range 0 to 1.
uint32_t GrowHash(uint32_t m)
{
    m = (m << 13) ^ m;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

class FertilizerTimesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    // The colours stay empty when the mesh was run without a colour buffer, and ExpectTimes then
    // skips them.
    struct Result {
        std::vector<GrowF4> positions;
        std::vector<uint32_t> colours;
    };

    // Uploads the grid afresh, runs the deformer once and reads the results back. As nothing is
    // carried over in the mesh buffers, one deformer can be run several times on the same input.
    Result Grow(FertilizerTimeGeneratorDeformerNode& deformer, const GrowGrid& g, bool withColours = true)
    {
        const uint32_t n = uint32_t(g.positions.size());
        Ref<D3D11::StructuredBuffer> positions(OC::Make(n, 16, g.positions.data(), true));
        // Grey has a red byte of 0x80 and so can be neither the blue nor a step of the red to
        // white ramp. A colour that was left alone is recognisable.
        const std::vector<uint32_t> grey(n, 0xFF808080u);
        Ref<D3D11::StructuredBuffer> colours(withColours ? OC::Make(n, 4, grey.data(), true) : nullptr);
        Ref<D3D11::StructuredBuffer> lists(OC::Make(n, 8, g.lists.data()));
        Ref<D3D11::StructuredBuffer> neighbours(OC::Make(uint32_t(g.neighbours.size()), 4, g.neighbours.data()));
        DeformerBuffers buffers;
        buffers.m_positions = positions;
        buffers.m_colours = colours;
        buffers.m_uvs = m_uvs;
        buffers.m_neighbourOffsets = lists;
        buffers.m_neighbourIndices = neighbours;
        // Cleared before each run, so a 1 found afterwards was set by this run and not by an
        // earlier case.
        m_context->m_objectDeformContext.m_perPointGrowTimes = 0;
        deformer.DeformMesh(m_context.get(), buffers);
        Result r;
        r.positions = ReadStructuredBuffer<GrowF4>(positions);
        if (colours) r.colours = ReadStructuredBuffer<uint32_t>(colours);
        return r;
    }

    // A plain pointer: the test that sets it holds the buffer in its own Ref for as long as it
    // calls Grow.
    D3D11::StructuredBuffer* m_uvs = nullptr; // the vertices' UVs, when a test gives them

    // The size assertion only leaves this helper, as a fatal check does in a called function; the
    // test that called it goes on.
    static void ExpectTimes(const Result& r, const GrowGrid& g, const std::vector<uint32_t>& distances, const char* what)
    {
        std::vector<float> w;
        std::vector<uint32_t> colours;
        GrowExpected(distances, w, colours);
        ASSERT_EQ(r.positions.size(), w.size()) << what;
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_NEAR(r.positions[i][3], w[i], 1e-6f) << what << " vertex " << i;
            // Compared byte for byte, as the time goes into w alone and the position must come
            // through without even a rounding change.
            EXPECT_EQ(std::memcmp(r.positions[i].data(), g.positions[i].data(), 12), 0) << what << ": xyz kept";
            if (!r.colours.empty()) {
                EXPECT_EQ(r.colours[i], colours[i]) << what << " vertex " << i;
            }
        }
    }
};

TEST_F(FertilizerTimesGpuTest, SeedModesMatchABreadthFirstSearch)
{
    // Nine by seven gives 63 vertices. Vertex 31 = 3 * 9 + 4 is the exact middle, 4 + 3 = 7 edges
    // from each corner.
    const GrowGrid grid = MakeGrowGrid(9, 7);
    const uint32_t n = uint32_t(grid.positions.size());
    std::vector<uint32_t> random;
    // The offset 5 and the threshold 0.1 repeat the seed and amount of the random case below and
    // have to change with them.
    for (uint32_t i = 0; i < n; ++i)
        if (float(GrowHash(i + 5u)) * (1.0f / 2147483648.0f) < 0.1f) random.push_back(i);
    // With no seeds the random case would expect the same result as those that seed nothing, and
    // would prove little.
    ASSERT_FALSE(random.empty());
    struct Case {
        const char* what;
        int32_t mode, seed;
        float amount;
        std::vector<uint32_t> seeds;
    } cases[] = {
        {"single point at vertex 0", 0, 0, 0.05f, {0}},
        {"single point in the middle", 0, 31, 0.05f, {31}},
        {"a seed past the vertices reaches none", 0, int32_t(n), 0.05f, {}},
        {"a negative seed reaches none", 0, -3, 0.05f, {}},
        {"random points by the hash", 1, 5, 0.1f, random},
        {"random points with amount 0 seed nothing", 1, 5, 0.0f, {}},
        {"a mode past the list seeds nothing", 9, 0, 0.05f, {}},
    };
    for (const Case& c : cases) {
        FertilizerTimeGeneratorDeformerNode deformer;
        deformer.m_mode = c.mode;
        deformer.m_seed = c.seed;
        deformer.m_useAmount.SetValue(c.amount);
        const Result r = Grow(deformer, grid);
        ExpectTimes(r, grid, GrowDistances(grid, c.seeds), c.what);
        // Holds for each case, those that seed nothing included: the mark depends on the deformer
        // having run, not on any vertex being reached.
        EXPECT_EQ(m_context->m_objectDeformContext.m_perPointGrowTimes, 1) << c.what << ": drawn growing";
    }
}

TEST_F(FertilizerTimesGpuTest, TheLatestVertexGetsMOverMPlusOneAndPiecesWithoutSeedStay)
{
    // Two grids side by side that share no edge: the second is never reached.
    GrowGrid grid = MakeGrowGrid(5, 5);
    const GrowGrid other = MakeGrowGrid(3, 3);
    // The first grid has 25 vertices and 80 neighbour entries (40 edges, two ways). The second
    // grid's vertex numbers therefore move up by 25 and its list offsets by 80, while its counts
    // stay.
    const uint32_t base = uint32_t(grid.positions.size()), offset = uint32_t(grid.neighbours.size());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        grid.positions.push_back(other.positions[i]);
        grid.lists.push_back(other.lists[2 * i] + offset);
        grid.lists.push_back(other.lists[2 * i + 1]);
    }
    // Vertex numbers move by the base, not by the list offset; mixing the two up would join the
    // pieces or point past the mesh.
    for (uint32_t u : other.neighbours) grid.neighbours.push_back(u + base);
    // No mode or seed is set: the expected distances rely on the defaults seeding vertex 0.
    FertilizerTimeGeneratorDeformerNode deformer;
    const Result r = Grow(deformer, grid);
    const std::vector<uint32_t> d = GrowDistances(grid, {0});
    ExpectTimes(r, grid, d, "two pieces");
    // Corner to corner of a 5 x 5 grid: 8 edges, so 8 / 9.
    EXPECT_NEAR(r.positions[24][3], 8.0f / 9.0f, 1e-6f);
    for (uint32_t i = base; i < grid.positions.size(); ++i) EXPECT_EQ(r.colours[i], 0xFFFF0000u) << "unreached " << i;
}

TEST_F(FertilizerTimesGpuTest, WeightMapSeedsAreTheVerticesAboveTheAmountInTheSelectedMap)
{
    const GrowGrid grid = MakeGrowGrid(4, 4);
    // Vertices 5 and 10 weigh 0.9 in map 0 (vertex 10's last entry wins
    // over an earlier 0.1), vertex 3 weighs 0.9 in map 1 and vertex 6 0.4
    // in map 0.
    std::vector<int32_t> offsets(2 * 16, 0), entries;
    // The pair here is (count, start), the reverse of the neighbour lists. The start counts (map,
    // weight) pairs, hence the division by two, and has to be taken before the entries are
    // appended. After the four calls below vertex 10 has (3, 1), vertex 3 has (1, 4) and vertex 6
    // has (1, 5).
    auto weigh = [&](uint32_t vertex, std::vector<std::pair<int32_t, float>> values) {
        offsets[2 * vertex] = int32_t(values.size());
        offsets[2 * vertex + 1] = int32_t(entries.size() / 2);
        for (const auto& [map, weight] : values) {
            int32_t bits;
            // The entry list holds integers, so the weight goes in as its bit pattern and not as a
            // converted number.
            std::memcpy(&bits, &weight, 4);
            entries.insert(entries.end(), {map, bits});
        }
    };
    weigh(5, {{0, 0.9f}});
    weigh(10, {{0, 0.1f}, {1, 0.2f}, {0, 0.9f}});
    weigh(3, {{1, 0.9f}});
    weigh(6, {{0, 0.4f}});
    Ref<D3D11::StructuredBuffer> offsetBuffer(OC::Make(16, 8, offsets.data()));
    Ref<D3D11::StructuredBuffer> entryBuffer(OC::Make(uint32_t(entries.size() / 2), 8, entries.data()));
    // The deformer's map number is one higher than the number stored in the entries: 1 selects map
    // 0, 2 selects map 1, and 0 selects none.
    struct Case {
        const char* what;
        int32_t weightMap, sourceMode;
        std::vector<uint32_t> seeds;
    } cases[] = {{"map 0", 1, 0, {5, 10}}, {"map 1", 2, 0, {3}}, {"no map", 0, 0, {}}, {"chunks leave maps out", 1, 1, {}}};
    for (const Case& c : cases) {
        FertilizerTimeGeneratorDeformerNode deformer;
        deformer.m_mode = FertilizerTimeGeneratorDeformerNode::kWeightmap;
        // Vertex 6 with its 0.4 stays below this amount. Vertex 10 passes only because its last
        // entry for map 0 counts, not its first.
        deformer.m_useAmount.SetValue(0.5f);
        deformer.m_weightMap = c.weightMap;
        deformer.m_vertexSourceMode = c.sourceMode;
        m_context->m_objectDeformContext.m_weightMapOffsetBuffer = offsetBuffer;
        m_context->m_objectDeformContext.m_weightMapEntryBuffer = entryBuffer;
        const Result r = Grow(deformer, grid);
        ExpectTimes(r, grid, GrowDistances(grid, c.seeds), c.what);
    }
    // Taken out of the context again, as the buffers belong to this test's own Refs.
    m_context->m_objectDeformContext.m_weightMapOffsetBuffer = nullptr;
    m_context->m_objectDeformContext.m_weightMapEntryBuffer = nullptr;
}

TEST_F(FertilizerTimesGpuTest, AnImageSeedsOrGivesTheTimes)
{
    // The left texel column black, the right one white; the vertices of
    // the grid's even columns sample black, the odd ones white.
    const uint32_t texels[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(2, 2, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 8,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    Tessarine::Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(texture);
    plane.SetEndTime(100000);
    const GrowGrid grid = MakeGrowGrid(4, 4);
    std::vector<float> uvs;
    std::vector<uint32_t> white;
    // u = 0.25 and 0.75 are the centres of the two texel columns. v = 0.5 falls between the rows,
    // but these are alike, so filtering cannot change the sample.
    for (uint32_t i = 0; i < 16; ++i) {
        const bool light = (i % 4) % 2 == 1;
        uvs.insert(uvs.end(), {light ? 0.75f : 0.25f, 0.5f});
        if (light) white.push_back(i);
    }
    Ref<D3D11::StructuredBuffer> uvBuffer(OC::Make(16, 8, uvs.data()));
    m_uvs = uvBuffer;

    FertilizerTimeGeneratorDeformerNode seeded;
    seeded.m_image.AddLink(&plane);
    seeded.m_mode = FertilizerTimeGeneratorDeformerNode::kSeedFromImage;
    seeded.m_useAmount.SetValue(0.5f);
    // Each dark vertex has a light one next to it, so M is 1 and the dark columns get 1 / 2.
    ExpectTimes(Grow(seeded, grid), grid, GrowDistances(grid, white), "seeds where the image is light");

    // Black gives time 255, white 0; normalised by 255 + 1.
    FertilizerTimeGeneratorDeformerNode direct;
    direct.m_image.AddLink(&plane);
    direct.m_mode = FertilizerTimeGeneratorDeformerNode::kImageDirect;
    const Result r = Grow(direct, grid);
    for (uint32_t i = 0; i < 16; ++i) {
        const bool light = (i % 4) % 2 == 1;
        EXPECT_NEAR(r.positions[i][3], light ? 0.0f : 255.0f / 256.0f, 1e-6f) << i;
        // 255 / 256 * 255 is just over 254, so black shows as 0xFE in green and blue. White has
        // time 0 and gets pure red, not blue, because M is 255 here.
        EXPECT_EQ(r.colours[i], light ? 0xFF0000FFu : 0xFFFEFEFFu) << i;
    }
    m_uvs = nullptr;
}

TEST_F(FertilizerTimesGpuTest, WithoutVisualiseTheColoursStay)
{
    const GrowGrid grid = MakeGrowGrid(4, 4);
    FertilizerTimeGeneratorDeformerNode deformer;
    deformer.m_visualise = 0;
    const Result r = Grow(deformer, grid);
    for (uint32_t c : r.colours) EXPECT_EQ(c, 0xFF808080u);
    // Vertex 15 is the corner opposite the seed, 3 + 3 = 6 edges away.
    EXPECT_NEAR(r.positions[15][3], 6.0f / 7.0f, 1e-6f) << "w is still written";
    // And a mesh without colours takes the times all the same.
    const Result bare = Grow(deformer, grid, false);
    EXPECT_NEAR(bare.positions[15][3], 6.0f / 7.0f, 1e-6f);
}

TEST_F(FertilizerTimesGpuTest, Float4ColoursShowTheTimesToo)
{
    // Geometry nodes keep their colours as float4 records.
    const GrowGrid grid = MakeGrowGrid(4, 4);
    Ref<D3D11::StructuredBuffer> positions(OC::Make(16, 16, grid.positions.data(), true));
    const std::vector<float> grey(16 * 4, 0.5f);
    // A stride of 16 where Grow uses 4, so this test fills the buffers itself.
    Ref<D3D11::StructuredBuffer> colours(OC::Make(16, 16, grey.data(), true));
    Ref<D3D11::StructuredBuffer> lists(OC::Make(16, 8, grid.lists.data()));
    Ref<D3D11::StructuredBuffer> neighbours(OC::Make(uint32_t(grid.neighbours.size()), 4, grid.neighbours.data()));
    DeformerBuffers buffers;
    buffers.m_positions = positions;
    buffers.m_colours = colours;
    buffers.m_neighbourOffsets = lists;
    buffers.m_neighbourIndices = neighbours;
    FertilizerTimeGeneratorDeformerNode deformer;
    deformer.DeformMesh(m_context.get(), buffers);
    const auto out = ReadStructuredBuffer<GrowF4>(colours);
    std::vector<float> w;
    std::vector<uint32_t> words;
    GrowExpected(GrowDistances(grid, {0}), w, words);
    // Byte k of the expected word is component k. The float colours carry the same 8-bit steps:
    // vertex 15 has w = 6 / 7, which gives 218 / 255 in green and blue, and the tolerance is too
    // tight for the unrounded 0.857.
    for (size_t i = 0; i < out.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[i][size_t(k)], float((words[i] >> (8 * k)) & 255u) / 255.0f, 1e-6f) << i << "." << k;
}

TEST_F(FertilizerTimesGpuTest, WithoutNeighboursOnlyTheSeedsAreReached)
{
    GrowGrid grid = MakeGrowGrid(4, 4);
    grid.neighbours.clear();
    // Offset and count are both zero for each vertex, so no list refers to the emptied neighbour
    // array.
    std::fill(grid.lists.begin(), grid.lists.end(), 0u);
    FertilizerTimeGeneratorDeformerNode deformer;
    deformer.m_mode = 1;
    deformer.m_useAmount.SetValue(1.0f); // every vertex a seed
    const Result r = Grow(deformer, grid);
    for (size_t i = 0; i < r.positions.size(); ++i) {
        EXPECT_EQ(r.positions[i][3], 0.0f) << i;
        EXPECT_EQ(r.colours[i], 0xFFFF0000u) << "time 0 everywhere: M is 0, so blue " << i;
    }
}

TEST_F(FertilizerTimesGpuTest, AFillCutShortByItsRoundsIsLoggedOnce)
{
    // A path longer than the 10,000 rounds the fill may take: one vertex a
    // round, so the far end stays unreached.
    const uint32_t n = 10010;
    // One row, so vertex i is i edges from the seed and is reached in round i. Rounds run out at
    // vertex 10000, which leaves the last nine, 10001 to 10009, untouched.
    GrowGrid path = MakeGrowGrid(n, 1);
    // In place before the deformer runs, so that the reports of both runs are caught.
    LogCapture log;
    FertilizerTimeGeneratorDeformerNode deformer;
    const Result first = Grow(deformer, path);
    // M is the largest time reached, 10000, and not the 10009 of the whole path.
    EXPECT_NEAR(first.positions[10000][3], 10000.0f / 10001.0f, 1e-6f);
    for (uint32_t i = 10001; i < n; ++i) EXPECT_EQ(first.colours[i], 0xFFFF0000u) << "unreached " << i;
    deformer.ReportGrowthStatus(true);
    // The second fill is cut short just as the first was. The same deformer is used on purpose: a
    // new one could not show that the report is not repeated.
    Grow(deformer, path);
    deformer.ReportGrowthStatus(true);
    size_t reports = 0;
    for (const LogRecord& record : log.Records())
        reports += record.message.find("stopped after 10000 rounds") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

} // namespace
