// Contracts of the containers the writers keep their bookkeeping in: the pair array of object collections, the tree
// map's copy and ValueFor, and the nested tree map that groups pointers by pointer.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPairArray.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/support/FbxWriterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace support_containers_test {

// Stand-in object pointers: never dereferenced, only stored and compared.
FbxObject* Fake(uint64_t address) { return reinterpret_cast<FbxObject*>(static_cast<uintptr_t>(address)); }

// Counts the library's live heap blocks and storage moves while it lives; can make every reallocation fail.
struct HeapWatch {
    HeapWatch()
    {
        live = 0;
        reallocations = 0;
        failReallocation = false;
        MemSetAllocateHandler([](size_t n) -> void* { return Count(std::malloc(n)); });
        MemSetReallocateHandler([](void* block, size_t n) -> void* {
            if (failReallocation) return nullptr;
            ++reallocations;
            void* grown = std::realloc(block, n);
            if (!block) Count(grown);
            return grown;
        });
        MemSetReleaseHandler([](void* block) {
            if (block) --live;
            std::free(block);
        });
    }
    ~HeapWatch()
    {
        MemSetAllocateHandler(MemGetDefaultAllocateHandler());
        MemSetReallocateHandler(MemGetDefaultReallocateHandler());
        MemSetReleaseHandler(MemGetDefaultReleaseHandler());
    }
    static void* Count(void* block)
    {
        if (block) ++live;
        return block;
    }
    static inline int live = 0;
    static inline int reallocations = 0;
    static inline bool failReallocation = false;
};

struct PairInsertCase {
    const char* name;
    int32_t count;       // items 0 .. count-1 before the insert
    int32_t capacity;    // reserved before filling (at least count)
    int32_t index;
    int32_t n;
    int32_t selfFrom;    // -1: new items; else the inserted items are the array's own, from this position
    bool failAllocation; // every allocation fails
    bool accepted;
};

const PairInsertCase kPairInsertCases[] = {
        {"into an empty array", 0, 0, 0, 1, -1, false, true},
        {"at the front of a full array", 5, 5, 0, 2, -1, false, true},
        {"in the middle of a full array", 8, 8, 4, 1, -1, false, true},
        {"ten at once into a full array", 8, 8, 4, 10, -1, false, true},
        {"in the middle with room", 6, 16, 3, 2, -1, false, true},
        {"at the count appends", 5, 5, 5, 3, -1, false, true},
        {"past the count appends", 5, 5, 99, 2, -1, false, true},
        {"none does nothing", 5, 5, 2, 0, -1, false, true},
        {"a negative index is refused", 5, 5, -1, 1, -1, false, false},
        {"a negative number is refused", 5, 5, 1, -2, -1, false, false},
        {"own items while growing", 8, 8, 2, 3, 5, false, true},
        {"own items of the moving tail, with room", 8, 20, 1, 3, 4, false, true},
        {"own items before the index, with room", 8, 20, 6, 2, 0, false, true},
        {"allocation failure leaves the array", 8, 8, 4, 1, -1, true, false},
};

TEST(SupportContainers, PairArrayInsertAt)
{
    for (const PairInsertCase& c : kPairInsertCases) {
        SCOPED_TRACE(c.name);
        HeapWatch heap;
        {
            FbxPairArray array;
            ASSERT_TRUE(array.Reserve(c.capacity));
            std::vector<FbxPairArrayItem> model;
            for (int32_t i = 0; i < c.count; ++i) {
                ASSERT_TRUE(array.Append(Fake(0x1000 + 16 * i), i));
                model.push_back({Fake(0x1000 + 16 * i), i});
            }
            std::vector<FbxPairArrayItem> fresh;
            for (int32_t i = 0; i < std::max(c.n, 0); ++i) fresh.push_back({Fake(0x9000 + 16 * i), 100 + i});
            const FbxPairArrayItem* items = c.selfFrom >= 0 ? &array[c.selfFrom] : fresh.data();
            if (c.accepted && c.n > 0) {
                const std::vector<FbxPairArrayItem> inserted(items, items + c.n);
                const size_t at = static_cast<size_t>(std::min(c.index, c.count));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
            }
            HeapWatch::failReallocation = c.failAllocation;
            EXPECT_EQ(array.InsertAt(c.index, items, c.n), c.accepted);
            HeapWatch::failReallocation = false;
            ASSERT_EQ(array.GetCount(), static_cast<int32_t>(model.size()));
            EXPECT_GE(array.GetCapacity(), array.GetCount());
            EXPECT_EQ(std::vector<FbxPairArrayItem>(array.begin(), array.end()), model);
            array.FreeStorage();
            EXPECT_EQ(array.GetCount(), 0);
            EXPECT_EQ(array.GetCapacity(), 0);
            EXPECT_TRUE(array.Append(Fake(8), 1)); // usable again after FreeStorage
        }
        EXPECT_EQ(HeapWatch::live, 0);
    }
}

TEST(SupportContainers, PairArrayGrowsGeometricallyAndSortsStably)
{
    // 100,000 objects collected one by one then ordered by depth, as the writers collect a document's objects: the
    // storage moves a logarithmic number of times and objects of one depth keep the order they were collected in.
    HeapWatch heap;
    constexpr int32_t kObjects = 100000;
    FbxPairArray array;
    int moves = 0;
    const FbxPairArrayItem* storage = nullptr;
    for (int32_t i = 0; i < kObjects; ++i) {
        ASSERT_TRUE(array.Append(Fake(0x10 * (i + 1)), (kObjects - i) % 5));
        if (array.begin() != storage) ++moves;
        storage = array.begin();
    }
    EXPECT_LT(moves, 40);
    EXPECT_LT(HeapWatch::reallocations, 40);
    array.StableSortByValue();
    for (int32_t i = 1; i < kObjects; ++i) {
        const FbxPairArrayItem& a = array[i - 1];
        const FbxPairArrayItem& b = array[i];
        ASSERT_TRUE(a.value < b.value || (a.value == b.value && a.object < b.object)) << i;
    }
    // Reserve keeps the items and never shrinks.
    const FbxPairArrayItem first = array[0];
    EXPECT_TRUE(array.Reserve(10));
    EXPECT_TRUE(array.Reserve(array.GetCapacity() + 1000));
    EXPECT_EQ(array[0], first);
    EXPECT_EQ(array.GetCount(), kObjects);
}

using SupportIntMap = FbxTreeMap<int, int>;

// The two trees have the same shape, keys, values and colours, and the copy's parent links are its own.
void ExpectSameTree(const FbxTreeMapLinks* a, const FbxTreeMapLinks* b, const FbxTreeMapLinks* bParent)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    EXPECT_NE(a, b);
    EXPECT_EQ(b->parent, bParent);
    EXPECT_EQ(a->colour, b->colour);
    EXPECT_EQ(static_cast<const SupportIntMap::Node*>(a)->key, static_cast<const SupportIntMap::Node*>(b)->key);
    EXPECT_EQ(static_cast<const SupportIntMap::Node*>(a)->value, static_cast<const SupportIntMap::Node*>(b)->value);
    ExpectSameTree(a->left, b->left, b);
    ExpectSameTree(a->right, b->right, b);
}

TEST(SupportContainers, TreeMapAssignAndValueFor)
{
    HeapWatch heap;
    {
        SupportIntMap map;
        // ValueFor inserts 0 for a new key and hands out the stored value of a known one.
        EXPECT_EQ(map.ValueFor(7), 0);
        map.ValueFor(7) = 70;
        EXPECT_EQ(map.ValueFor(7), 70);
        EXPECT_FALSE(map.Insert(7, 71).second);
        EXPECT_EQ(map.Find(7)->value, 70);
        for (int k = 0; k < 301; ++k) map.Insert((k * 37) % 301, k);

        SupportIntMap copy;
        copy.Insert(-5, 5); // replaced by the assignment
        copy.Assign(map);
        EXPECT_EQ(copy.GetCount(), map.GetCount());
        ExpectSameTree(map.GetRootLinks(), copy.GetRootLinks(), nullptr);
        EXPECT_EQ(copy.Find(-5), nullptr);

        // Self-assignment changes nothing.
        const FbxTreeMapLinks* root = copy.GetRootLinks();
        copy.Assign(copy);
        EXPECT_EQ(copy.GetRootLinks(), root);
        EXPECT_EQ(copy.GetCount(), map.GetCount());

        // The copy is independent of the original and stays a valid tree to edit.
        for (int k = 0; k < 300; k += 2) EXPECT_TRUE(copy.Remove(k));
        copy.ValueFor(7) = 700;
        EXPECT_EQ(map.Find(7)->value, 70);
        EXPECT_NE(map.Find(2), nullptr);
        int previous = -1;
        for (const auto& node : copy) {
            EXPECT_GT(node.key, previous);
            previous = node.key;
        }
        SupportIntMap constructed(copy);
        ExpectSameTree(copy.GetRootLinks(), constructed.GetRootLinks(), nullptr);
    }
    EXPECT_EQ(HeapWatch::live, 0);
}

TEST(SupportContainers, NestedTreeMapGroupsByFullPointer)
{
    HeapWatch heap;
    {
        // Outer keys and inner items that agree in their low 32 bits are distinct and ordered by their high bits.
        const uint64_t documents[] = {0x2'0000'4000ull, 0x4000ull, 0x1'0000'4000ull};
        FbxNestedTreeMap<FbxObject*, FbxObject*> groups;
        for (uint64_t document : documents) {
            FbxTreeSet<FbxObject*>& inner = groups.ValueFor(Fake(document));
            EXPECT_TRUE(inner.IsEmpty());
            for (uint64_t high : {3ull, 0ull, 1ull}) inner.Insert(Fake((high << 32) | (document & 0xffff'ffffu) | 8));
            EXPECT_FALSE(inner.Insert(Fake((document & 0xffff'ffffu) | 8)).second);
        }
        ASSERT_EQ(groups.GetCount(), 3);
        std::vector<uintptr_t> keys;
        for (const auto& group : groups) {
            keys.push_back(reinterpret_cast<uintptr_t>(group.key));
            std::vector<uintptr_t> items;
            for (const auto& item : group.value) items.push_back(reinterpret_cast<uintptr_t>(item.key));
            EXPECT_EQ(items, (std::vector<uintptr_t>{0x4008u, 0x1'0000'4008u, 0x3'0000'4008u}));
        }
        EXPECT_EQ(keys, (std::vector<uintptr_t>{0x4000u, 0x1'0000'4000u, 0x2'0000'4000u}));

        // Inserting a key with a set copies the set; a known key keeps its own set.
        FbxTreeSet<FbxObject*> given;
        given.Insert(Fake(0x50));
        EXPECT_TRUE(groups.Insert(Fake(0x5'0000'4000ull), given).second);
        given.Insert(Fake(0x60));
        EXPECT_EQ(groups.Find(Fake(0x5'0000'4000ull))->value.GetCount(), 1);
        EXPECT_FALSE(groups.Insert(Fake(0x4000), given).second);
        EXPECT_EQ(groups.Find(Fake(0x4000))->value.GetCount(), 3);
        EXPECT_EQ(groups.Find(Fake(0x4000))->value.Find(Fake(0x50)), nullptr);

        // A copy of the whole map copies every inner set.
        FbxNestedTreeMap<FbxObject*, FbxObject*> copy(groups);
        copy.ValueFor(Fake(0x4000)).Insert(Fake(0x70));
        copy.ValueFor(Fake(0x9000)).Insert(Fake(0x80));
        EXPECT_EQ(groups.Find(Fake(0x4000))->value.GetCount(), 3);
        EXPECT_EQ(groups.Find(Fake(0x9000)), nullptr);
        EXPECT_EQ(copy.Find(Fake(0x4000))->value.GetCount(), 4);

        groups.Clear();
        EXPECT_EQ(groups.GetCount(), 0);
        EXPECT_EQ(groups.GetRoot(), nullptr);
        EXPECT_EQ(copy.GetCount(), 5);
    }
    // Clear and destruction released every inner node as well.
    EXPECT_EQ(HeapWatch::live, 0);
}

// Counts the restorations a guard asks for.
struct RestoreCounter {
    int restored = 0;
    bool RestoreExternals()
    {
        ++restored;
        return true;
    }
};

TEST(SupportContainers, ExternalsGuardAndGenericFilter)
{
    RestoreCounter writer;
    { FbxExternalsGuard<RestoreCounter> idle(&writer, false); }
    EXPECT_EQ(writer.restored, 0);
    {
        FbxExternalsGuard<RestoreCounter> guard(&writer);
        guard.Release();
        guard.Release();
    }
    EXPECT_EQ(writer.restored, 1); // once, however it ends
    EXPECT_THROW(
            {
                FbxExternalsGuard<RestoreCounter> guard(&writer);
                throw std::runtime_error("write failed");
            },
            std::runtime_error);
    EXPECT_EQ(writer.restored, 2); // also when the write is left through an exception
    { FbxExternalsGuard<RestoreCounter> none(nullptr); } // no writer: nothing to do

    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "Filtered");
    FbxNode* counted = FbxNode::CreateIn(scene, "Counted");
    FbxNode* unsaved = FbxNode::CreateIn(scene, "Unsaved");
    unsaved->SetObjectFlags(FbxObject::FlagSavable, false);
    FbxDefinitionTable definitions;
    const FbxGenericObjectFilter filter{&definitions};
    EXPECT_FALSE(filter.Accept(counted)); // its type is not in the table yet
    EXPECT_TRUE(definitions.AddObject(counted));
    EXPECT_TRUE(filter.Accept(counted));
    EXPECT_FALSE(filter.Accept(unsaved));
    EXPECT_FALSE(filter.Accept(nullptr));
    EXPECT_FALSE(FbxGenericObjectFilter{}.Accept(counted));
    definitions[0].generic = false;
    EXPECT_FALSE(filter.Accept(counted));
    manager->Destroy();
}

} // namespace support_containers_test
} // namespace Tessarine::fbx
