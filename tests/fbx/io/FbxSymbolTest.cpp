// Symbols: one number per (name, realm) pair for the whole program, new pairs numbered in turn, from any thread.

#include "sdk/fbx/core/FbxSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::fbx;

namespace {

TEST(SymbolTest, PairsKeepTheirNumbers)
{
    const FbxSymbol first("SymbolTest_A", "UVMapName");
    const FbxSymbol second("SymbolTest_B", "UVMapName");
    EXPECT_GT(first.GetId(), 0);
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    // The same pair again, the realm or the name differing, case counting.
    EXPECT_EQ(FbxSymbol("SymbolTest_A", "UVMapName"), first);
    EXPECT_NE(FbxSymbol("SymbolTest_A", "Other").GetId(), first.GetId());
    EXPECT_NE(FbxSymbol("symboltest_a", "UVMapName").GetId(), first.GetId());
    const FbxSymbol third("SymbolTest_C", "UVMapName");
    EXPECT_EQ(int32_t(third), second.GetId() + 3);
    // Null counts as empty.
    EXPECT_EQ(FbxSymbol(nullptr, nullptr), FbxSymbol("", ""));
    EXPECT_NE(FbxSymbol("", "UVMapName"), FbxSymbol("", ""));
}

TEST(SymbolTest, ThreadsAgreeOnNumbers)
{
    constexpr int kNames = 50;
    std::vector<std::vector<int32_t>> seen(4, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kNames; ++i) {
                const int name = (i * 7 + t * 13) % kNames;
                seen[size_t(t)][size_t(name)] =
                        FbxSymbol(("SymbolThread_" + std::to_string(name)).c_str(), "Threads").GetId();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[size_t(t)], seen[0]);
    std::vector<int32_t> sorted = seen[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

} // namespace
