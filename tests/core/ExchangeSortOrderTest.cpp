// ExchangeSortOrder gives the order of the graph's pairwise exchange sort
// (not stable: equal keys may change places) for every kind of input,
// checked against the sort itself.
#include "core/system/ExchangeSortOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

using Tessarine::Core::ExchangeSortOrder;

namespace {

template <typename Key>
std::vector<size_t> ExchangeSortByPairs(const std::vector<Key>& keys)
{
    std::vector<size_t> items(keys.size());
    for (size_t i = 0; i < items.size(); ++i) items[i] = i;
    for (size_t i = 0; i + 1 < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (keys[items[j]] < keys[items[i]]) std::swap(items[i], items[j]);
    return items;
}

struct OrderCase {
    const char* name;
    size_t count;
    int32_t range; // keys drawn from [0, range); 0: descending, -1: ascending
};

} // namespace

TEST(ExchangeSortOrderTest, MatchesThePairwiseSortOnEveryShapeOfInput)
{
    const OrderCase cases[] = {
        {"empty", 0, 4},        {"one", 1, 4},          {"two equal", 2, 1},
        {"all equal", 300, 1},  {"two keys", 300, 2},   {"few keys", 300, 5},
        {"many ties", 500, 40}, {"all apart", 300, 1 << 30}, {"descending", 300, 0},
        {"ascending", 300, -1}, {"odd length", 257, 7},
    };
    std::mt19937 random(128);
    for (const OrderCase& c : cases)
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            std::vector<int32_t> keys(c.count);
            for (size_t i = 0; i < c.count; ++i)
                keys[i] = c.range > 0 ? int32_t(random() % uint32_t(c.range))
                        : c.range == 0 ? int32_t(c.count - i) / (1 + round % 3)
                                       : int32_t(i) / (1 + round % 3);
            ASSERT_EQ(ExchangeSortOrder(keys), ExchangeSortByPairs(keys));
        }
}

TEST(ExchangeSortOrderTest, OrdersPositionsTopToBottomThenLeftToRight)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::pair<int32_t, int32_t>> keys(200);
        for (auto& key : keys) key = {int32_t(random() % 6), int32_t(random() % 4)};
        ASSERT_EQ(ExchangeSortOrder(keys), ExchangeSortByPairs(keys)) << "round " << round;
    }
}

TEST(ExchangeSortOrderTest, MatchesThePairwiseSortOnEverySmallInput)
{
    // Every sequence of up to eight keys drawn from three values: each way ties
    // can meet smaller keys before, between and after them.
    for (size_t n = 0; n <= 8; ++n) {
        size_t combinations = 1;
        for (size_t i = 0; i < n; ++i) combinations *= 3;
        std::vector<int32_t> keys(n);
        for (size_t c = 0; c < combinations; ++c) {
            size_t digits = c;
            for (size_t i = 0; i < n; ++i, digits /= 3) keys[i] = int32_t(digits % 3);
            ASSERT_EQ(ExchangeSortOrder(keys), ExchangeSortByPairs(keys)) << "length " << n << " case " << c;
        }
    }
}
