// The GPU cell sort against std::stable_sort by cell on the CPU: the kept
// pairs grouped by ascending cell (pairs of one cell in any order), the
// entries after them empty, the input untouched; out-of-range cells dropped
// and counted, cell counts the scan cannot handle refused, and a pooled
// result that held an earlier sort's pairs filled anew.
#include "FwdTestSupport.h"

#include "fwd/generators/GPUSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Pair = Fwd::GPUSort::KeyValue;
constexpr uint32_t kSortEmpty = Fwd::GPUSort::kEmptyKey;

class GPUSortGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    D3D11::StructuredBuffer* MakePairs(const std::vector<Pair>& pairs)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(uint32_t(pairs.size()), sizeof(Pair), false, false, pairs.data()));
        m_inputs.emplace_back(buffer);
        return buffer;
    }

    // Sorts on the GPU and checks the result against the CPU's grouping.
    void ExpectGrouped(Fwd::GPUSort& sort, const std::vector<Pair>& pairs, const std::string& what)
    {
        D3D11::StructuredBuffer* input = MakePairs(pairs);
        D3D11::StructuredBuffer* result = sort.Sort(m_context.get(), input);
        ASSERT_NE(result, nullptr) << what;
        ASSERT_EQ(result->GetElementCount(), pairs.size()) << what;
        const std::vector<Pair> actual = ReadStructuredBuffer<Pair>(result);
        const auto cell = [&](const Pair& p) { return p.m_key >> sort.GetCellShift(); };
        std::vector<Pair> expected;
        for (const Pair& p : pairs)
            if (p.m_key != kSortEmpty && cell(p) < sort.GetCellCount()) expected.push_back(p);
        std::stable_sort(expected.begin(), expected.end(), [&](const Pair& a, const Pair& b) { return cell(a) < cell(b); });
        // Within a cell the order is the GPU's: compare each cell's run as a set.
        const auto byKeyValue = [](const Pair& a, const Pair& b) {
            return a.m_key != b.m_key ? a.m_key < b.m_key : a.m_value < b.m_value;
        };
        std::vector<Pair> got(actual.begin(), actual.begin() + std::ptrdiff_t(expected.size()));
        for (size_t i = 0; i < expected.size();) {
            size_t j = i;
            while (j < expected.size() && cell(expected[j]) == cell(expected[i])) ++j;
            std::sort(expected.begin() + std::ptrdiff_t(i), expected.begin() + std::ptrdiff_t(j), byKeyValue);
            std::sort(got.begin() + std::ptrdiff_t(i), got.begin() + std::ptrdiff_t(j), byKeyValue);
            i = j;
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(got[i].m_key, expected[i].m_key) << what << " entry " << i;
            ASSERT_EQ(got[i].m_value, expected[i].m_value) << what << " entry " << i;
        }
        for (size_t i = expected.size(); i < actual.size(); ++i)
            ASSERT_EQ(actual[i].m_key, kSortEmpty) << what << " entry " << i << " after the kept pairs";
        // The input is left as it was.
        const std::vector<Pair> after = ReadStructuredBuffer<Pair>(input);
        for (size_t i = 0; i < pairs.size(); ++i) ASSERT_EQ(after[i].m_key, pairs[i].m_key) << what;
        Cache().UnlockCacheEntry(Cache().GetStructuredBufferList(), result);
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_inputs;
};

std::vector<Pair> SortRandomPairs(uint32_t count, uint32_t keyLimit, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Pair> pairs(count);
    for (uint32_t i = 0; i < count; ++i) pairs[i] = {uint32_t(random() % keyLimit), i};
    return pairs;
}

TEST_F(GPUSortGpuTest, PairsAreGroupedByCellAsTheCpuGroupsThem)
{
    std::vector<Pair> firstSixteen;
    for (uint32_t k = 0; k < 16; ++k) firstSixteen.push_back({15 - k, k});
    firstSixteen.push_back({16, 99});
    std::vector<Pair> someEmpty = SortRandomPairs(200, 262144, 7);
    for (size_t i = 0; i < someEmpty.size(); i += 3) someEmpty[i].m_key = kSortEmpty;
    const struct {
        const char* what;
        std::vector<Pair> pairs;
        uint32_t cells;
    } cases[] = {
        {"all keys empty", std::vector<Pair>(10, Pair{kSortEmpty, 5}), 16384},
        {"keys 0-15 in cell 0, 16 in cell 1", firstSixteen, 16384},
        {"70 pairs: two groups", SortRandomPairs(70, 262144, 1), 16384},
        {"one pair", {{12345, 1}}, 16384},
        {"keys spread over 65,536 cells", SortRandomPairs(3000, 1048576, 2), 65536},
        {"crowded cells", SortRandomPairs(5000, 64, 3), 16384},
        {"a third empty", someEmpty, 16384},
        {"64 cells: one level", SortRandomPairs(300, 1024, 4), 64},
        {"4,096 cells: two levels", SortRandomPairs(300, 65536, 5), 4096},
    };
    for (const auto& c : cases) {
        Fwd::GPUSort sort;
        ASSERT_TRUE(sort.SetCellCount(c.cells)) << c.what;
        ExpectGrouped(sort, c.pairs, c.what);
        EXPECT_EQ(sort.CollectDroppedCount(true), 0u) << c.what;
    }
}

TEST_F(GPUSortGpuTest, ThreePairsComeOutInCellOrder)
{
    Fwd::GPUSort sort;
    D3D11::StructuredBuffer* result = sort.Sort(m_context.get(), MakePairs({{40, 0}, {3, 1}, {17, 2}}));
    ASSERT_NE(result, nullptr);
    const std::vector<Pair> out = ReadStructuredBuffer<Pair>(result);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_key, 3u);
    EXPECT_EQ(out[0].m_value, 1u);
    EXPECT_EQ(out[1].m_key, 17u);
    EXPECT_EQ(out[2].m_key, 40u);
    EXPECT_EQ(out[2].m_value, 0u);
    Cache().UnlockCacheEntry(Cache().GetStructuredBufferList(), result);
}

TEST_F(GPUSortGpuTest, OutOfRangeCellsAreDroppedAndCountedAndBadCellCountsRefused)
{
    const int lent = CountLent(Cache());
    Fwd::GPUSort sort;
    // 262,144 is the first key of cell 16,384 with the defaults.
    const std::vector<Pair> pairs{{5, 0}, {262144, 1}, {kSortEmpty - 1, 2}, {262143, 3}, {100, 4}};
    ExpectGrouped(sort, pairs, "out-of-range keys");
    EXPECT_EQ(sort.CollectDroppedCount(true), 2u);
    EXPECT_EQ(sort.CollectDroppedCount(true), 0u) << "counted once";

    // A pooled result that held pairs of an earlier, fuller sort: the
    // entries after the kept pairs are emptied.
    ExpectGrouped(sort, SortRandomPairs(5, 1000, 9), "a full sort first");
    ExpectGrouped(sort, {{7, 0}, {kSortEmpty, 1}, {kSortEmpty, 2}, {9, 3}, {kSortEmpty, 4}}, "then a sparse one");
    EXPECT_EQ(CountLent(Cache()), lent) << "every buffer but the result goes back";

    // The scan's level rule: multiples of 64 down to a last level of at most 64.
    const struct {
        uint32_t cells;
        bool valid;
    } counts[] = {{16384, true}, {65536, true}, {64, true}, {16, true}, {1, true}, {128, true},
                  {0, false},    {100, false},  {4160, false}, {16448, false}, {262144 + 64, false}};
    for (const auto& c : counts) {
        EXPECT_EQ(Fwd::GPUSort::IsValidCellCount(c.cells), c.valid) << c.cells;
        Fwd::GPUSort other;
        EXPECT_EQ(other.SetCellCount(c.cells), c.valid) << c.cells;
        EXPECT_EQ(other.GetCellCount(), c.valid ? c.cells : Fwd::GPUSort::kDefaultCellCount) << c.cells;
    }
    // A buffer of other records is refused.
    auto* wide = new D3D11::StructuredBuffer();
    ASSERT_TRUE(wide->Create(4, 16, false, false, nullptr));
    m_inputs.emplace_back(wide);
    EXPECT_EQ(sort.Sort(m_context.get(), wide), nullptr);
    EXPECT_EQ(sort.Sort(m_context.get(), nullptr), nullptr);
}

} // namespace
