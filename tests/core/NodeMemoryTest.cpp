#include "core/system/BaseNode.h"
#include "core/system/NodeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Tessarine::Core;

namespace {

bool LineAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

struct alignas(64) Wide : BaseNode {
    char payload[3000];
};

} // namespace

// Every size keeps its own bytes: no two live objects overlap, each is
// line-aligned, and a freed object's memory serves the next of its size.
TEST(NodeMemoryTest, ObjectsOfEverySizeGetTheirOwnLines)
{
    struct Live {
        char* memory;
        std::size_t bytes;
    };
    std::vector<Live> live;
    const std::size_t sizes[] = {1, 63, 64, 65, 200, 1112, 4232, 5280, 32 * 1024, 32 * 1024 + 1, 100000};
    for (int round = 0; round < 40; ++round)
        for (std::size_t bytes : sizes) {
            auto* memory = static_cast<char*>(NodeMemory::Allocate(bytes));
            ASSERT_NE(memory, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
            // Sanitizer builds take every object from the general heap.
            if (bytes <= 32 * 1024) {
                EXPECT_TRUE(LineAligned(memory)) << bytes;
            }
#endif
            std::memset(memory, int(live.size() & 0xFF), bytes);
            live.push_back({memory, bytes});
        }
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t k = 0; k < live[i].bytes; k += 61)
            ASSERT_EQ(static_cast<unsigned char>(live[i].memory[k]), i & 0xFF) << "object " << i << " overwritten";

    std::vector<std::pair<char*, std::size_t>> freed;
    for (size_t i = 0; i < live.size(); i += 2) {
        NodeMemory::Free(live[i].memory, live[i].bytes);
        if (live[i].bytes <= 32 * 1024) freed.push_back({live[i].memory, live[i].bytes});
    }
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t reserved = NodeMemory::GetReservedBytes();
    std::set<char*> reused;
    for (const auto& f : freed) reused.insert(static_cast<char*>(NodeMemory::Allocate(f.second)));
    EXPECT_EQ(NodeMemory::GetReservedBytes(), reserved) << "freed objects serve the same sizes again";
    for (const auto& f : freed) EXPECT_EQ(reused.count(f.first), 1u);
    for (const auto& f : freed) NodeMemory::Free(f.first, f.second);
#endif
    for (size_t i = 1; i < live.size(); i += 2) NodeMemory::Free(live[i].memory, live[i].bytes);
    NodeMemory::Free(nullptr, 64);
}

// Containers keep their elements there through the allocator: a vector
// grows and shrinks with its values intact, live vectors never share bytes,
// and the memory a vector gives back serves the next request of its size.
TEST(NodeMemoryTest, ContainersGrowAndGiveBackTheirMemoryBySize)
{
    using Floats = NodeMemory::Vector<float>;
    using Words = NodeMemory::Vector<uint64_t>;
    std::vector<Floats> floats(6);
    std::vector<Words> words(6);
    for (int i = 0; i < 3000; ++i)
        for (size_t v = 0; v < floats.size(); ++v) {
            if (i > int(v) * 500) continue;
            floats[v].push_back(float(i) + float(v) * 0.25f);
            words[v].push_back(uint64_t(i) << v);
        }
    floats[2].resize(7);
    floats[2].shrink_to_fit();
    words[4].clear();
    words[4].shrink_to_fit();
    std::swap(floats[0], floats[5]);
    std::vector<std::pair<const char*, const char*>> spans;
    for (size_t v = 0; v < floats.size(); ++v) {
        const size_t source = v == 0 ? 5 : v == 5 ? 0 : v;
        const size_t count = v == 2 ? 7 : std::min<size_t>(3000, source * 500 + 1);
        ASSERT_EQ(floats[v].size(), count) << v;
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(floats[v][i], float(i) + float(source) * 0.25f);
        for (size_t i = 0; i < words[v].size(); ++i) {
            ASSERT_EQ(words[v][i], uint64_t(i) << v);
        }
        const auto add = [&spans](const void* data, size_t bytes) {
            if (!data) return;
            const char* begin = static_cast<const char*>(data);
            for (const auto& other : spans)
                EXPECT_TRUE(begin + bytes <= other.first || other.second <= begin) << "two vectors share bytes";
            spans.push_back({begin, begin + bytes});
        };
        add(floats[v].data(), floats[v].capacity() * sizeof(float));
        add(words[v].data(), words[v].capacity() * sizeof(uint64_t));
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    for (const Floats& f : floats) EXPECT_TRUE(f.empty() || LineAligned(f.data()));
    const size_t capacity = floats[3].capacity();
    const float* given = floats[3].data();
    Floats().swap(floats[3]);
    const size_t reserved = NodeMemory::GetReservedBytes();
    Floats again;
    again.reserve(capacity);
    EXPECT_EQ(again.data(), given) << "the memory went back to another size";
    EXPECT_EQ(NodeMemory::GetReservedBytes(), reserved);
#endif
}

// Nodes of every class come from it through new and delete, also through
// a base pointer and with more than the default alignment, from any thread.
TEST(NodeMemoryTest, NodesAreMadeAndDeletedOnManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<std::unique_ptr<BaseNode>> nodes;
            for (int i = 0; i < 2000; ++i) {
                if (i % 3 == 0) {
                    auto wide = std::make_unique<Wide>();
                    EXPECT_TRUE(LineAligned(wide.get()));
                    std::memset(wide->payload, t, sizeof wide->payload);
                    nodes.push_back(std::move(wide));
                } else {
                    nodes.push_back(std::make_unique<BaseNode>());
                }
                if (i % 5 == 4) nodes.erase(nodes.begin() + (i % nodes.size()));
            }
            for (auto& node : nodes)
                if (auto* wide = dynamic_cast<Wide*>(node.get())) {
                    for (char c : wide->payload) ASSERT_EQ(c, t);
                }
        });
    for (auto& thread : threads) thread.join();
}

// The blocks are 2 MiB-aligned and fill with the same sequence of sizes, so
// each begins its objects a different number of lines in: otherwise the
// same object of every block would share its offset, and the cache sets
// that offset maps to, with that object of all the others.
TEST(NodeMemoryTest, EachBlockBeginsItsObjectsAtOffsetsOfItsOwn)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds use the general heap";
#else
    constexpr std::size_t kBlock = std::size_t(2) << 20;
    constexpr std::size_t kBytes = 4544; // a size no other test asks for
    std::vector<void*> objects;
    std::map<uintptr_t, std::vector<uintptr_t>> offsetsByBlock;
    for (int i = 0; i < 3000; ++i) {
        void* memory = NodeMemory::Allocate(kBytes);
        objects.push_back(memory);
        const auto address = reinterpret_cast<uintptr_t>(memory);
        offsetsByBlock[address & ~(kBlock - 1)].push_back(address & (kBlock - 1));
    }
    std::set<uintptr_t> starts;
    int fullBlocks = 0;
    for (auto& [block, offsets] : offsetsByBlock) {
        if (offsets.size() < kBlock / kBytes - 8) continue; // shared with other sizes
        ++fullBlocks;
        starts.insert(*std::min_element(offsets.begin(), offsets.end()));
    }
    EXPECT_GE(fullBlocks, 4);
    EXPECT_EQ(starts.size(), size_t(fullBlocks)) << "two blocks hold their objects at the same offsets";
    for (void* memory : objects) NodeMemory::Free(memory, kBytes);
#endif
}
