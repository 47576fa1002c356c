/*
 * Random edits go to a red-black tree and to a std::map side by side, and after batches of them
 * the checkers recurse through the links and compare structure, order and values with that model.
 * The typed FbxTreeMap comes first, then FbxGenericTree, which takes keys and values through
 * untyped pointers and an ops object passed to its constructor. An ASSERT in a helper leaves just
 * that helper, so the calling test runs on. Fixed examples add full-width pointer keys, heap
 * balance, insertion hints, equal keys and node reuse after Clear.
 */
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace Tessarine::fbx {
namespace {

// Small seeded generator (same sequence everywhere).
struct TreeRandom {
    uint64_t state;
    uint32_t Next(uint32_t bound)
    {
        // The product wraps modulo 2^64. The shift keeps the top 31 bits, because the low bits of
        // such a generator repeat in short cycles. `bound` must not be zero.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % bound;
    }
};

using TreeIntMap = FbxTreeMap<int, int>;

// Checks links, colours and order below `node`; returns the black height
// (null leaves count 1), -1 after a failure.
int TreeCheckSubtree(const FbxTreeMapLinks* node, const FbxTreeMapLinks* parent, std::vector<int>& keys)
{
    // With 1 for a null leaf, a childless black node yields 2 and a childless red one yields 1.
    if (!node) return 1;
    EXPECT_EQ(node->parent, parent);
    const uint32_t colour = node->colour & 3u;
    EXPECT_TRUE(colour == 0 || colour == 1) << colour;
    if (node->IsRed()) {
        EXPECT_FALSE(node->left && node->left->IsRed()) << "red node with a red child";
        EXPECT_FALSE(node->right && node->right->IsRed()) << "red node with a red child";
    }
    // Left subtree, own key, right subtree: this order makes `keys` ascend if the tree is ordered,
    // and the caller compares it with the model.
    const int left = TreeCheckSubtree(node->left, node, keys);
    keys.push_back(static_cast<const TreeIntMap::Node*>(node)->key);
    const int right = TreeCheckSubtree(node->right, node, keys);
    EXPECT_EQ(left, right) << "unequal black heights";
    return left + (node->IsBlack() ? 1 : 0);
}

void TreeCheckAgainst(const TreeIntMap& map, const std::map<int, int>& model)
{
    ASSERT_EQ(map.GetCount(), static_cast<int32_t>(model.size()));
    if (const FbxTreeMapLinks* root = map.GetRootLinks()) {
        EXPECT_TRUE(root->IsBlack());
    }
    std::vector<int> keys;
    TreeCheckSubtree(map.GetRootLinks(), nullptr, keys);
    // Equal sizes keep `keys[i++]` within bounds in the loop below.
    ASSERT_EQ(keys.size(), model.size());
    size_t i = 0;
    for (const auto& [key, value] : model) {
        ASSERT_EQ(keys[i++], key);
        ASSERT_EQ(map.Find(key)->value, value);
    }
    // The iterator walks the same order.
    i = 0;
    for (const TreeIntMap::Node& node : map) ASSERT_EQ(node.key, keys[i++]);
}

TEST(FbxTreeMap, RandomEditsKeepRedBlackInvariants)
{
    for (uint64_t seed : {1u, 2u, 3u}) {
        TreeRandom random{seed};
        TreeIntMap map;
        std::map<int, int> model;
        for (int step = 0; step < 3000; ++step) {
            // Two of three steps insert, so about two thirds of the 400 keys are present once the
            // map has filled. Repeated inserts and removals of absent keys both occur.
            const int key = static_cast<int>(random.Next(400));
            if (random.Next(3) != 0) {
                const auto [node, inserted] = map.Insert(key, step);
                // emplace leaves the value of an existing key alone, as Insert must. Since `step`
                // differs each time, an overwrite would show up in the value comparison.
                const bool modelInserted = model.emplace(key, step).second;
                ASSERT_EQ(inserted, modelInserted);
                ASSERT_EQ(node->key, key);
            } else {
                ASSERT_EQ(map.Remove(key), model.erase(key) == 1);
            }
            if (step % 97 == 0) TreeCheckAgainst(map, model);
        }
        TreeCheckAgainst(map, model);
        // Drain through RemoveNode from the smallest node up.
        while (TreeIntMap::Node* first = map.GetFirst()) {
            // The key is read before RemoveNode, after which `first` must no longer be used.
            model.erase(first->key);
            map.RemoveNode(first);
            if (model.size() % 50 == 0) TreeCheckAgainst(map, model);
        }
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.GetRootLinks(), nullptr);
    }
}

TEST(FbxTreeMap, ExistingKeyAndClear)
{
    TreeIntMap map;
    EXPECT_TRUE(map.Insert(5, 50).second);
    const auto again = map.Insert(5, 51);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->value, 50);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_FALSE(map.Remove(6));
    EXPECT_EQ(map.Find(6), nullptr);
    for (int k = 0; k < 100; ++k) map.Insert(k, k);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_TRUE(map.Insert(1, 1).second);
}

TEST(FbxTreeMap, PointerKeysUseTheFullAddress)
{
    // Keys that agree in their low 32 bits are distinct and ordered by the
    // high bits.
    const auto key = [](uint64_t address) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(address)); };
    FbxTreeMap<const void*, intptr_t> map;
    // The four share the low word 0x1000, so a comparison cut to 32 bits would take them for one
    // key and the count would stop at 1.
    const uint64_t addresses[] = {0x3'0000'1000ull, 0x1'0000'1000ull, 0x1000ull, 0x2'0000'1000ull};
    for (uint64_t address : addresses) {
        EXPECT_TRUE(map.Insert(key(address), static_cast<intptr_t>(address)).second);
    }
    EXPECT_EQ(map.GetCount(), 4);
    std::vector<uint64_t> order;
    for (const auto& node : map) {
        order.push_back(reinterpret_cast<uintptr_t>(node.key));
        EXPECT_EQ(static_cast<uint64_t>(node.value), reinterpret_cast<uintptr_t>(node.key));
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{0x1000ull, 0x1'0000'1000ull, 0x2'0000'1000ull, 0x3'0000'1000ull}));
    EXPECT_TRUE(map.Remove(key(0x2'0000'1000ull)));
    EXPECT_NE(map.Find(key(0x1000ull)), nullptr);
    EXPECT_EQ(map.Find(key(0x2'0000'1000ull)), nullptr);
}

// Counts the library's live heap blocks while it lives.
struct TreeHeapBalance {
    // The handlers are lambdas without captures, so the count has to be static and two instances
    // at once would disturb each other. Objects to be measured must be created and destroyed while
    // the instance lives.
    TreeHeapBalance()
    {
        live = 0;
        MemSetAllocateHandler([](size_t n) -> void* { return Count(std::malloc(n)); });
        // realloc with a null block acts as malloc and adds a block; with an existing block it
        // replaces one by another, so the count stays.
        MemSetReallocateHandler([](void* block, size_t n) -> void* {
            void* grown = std::realloc(block, n);
            if (!block) Count(grown);
            return grown;
        });
        MemSetReleaseHandler([](void* block) {
            if (block) --live;
            std::free(block);
        });
    }
    ~TreeHeapBalance()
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
};

TEST(FbxTreeMap, TextKeysAndSets)
{
    TreeHeapBalance heap;
    {
        FbxTreeMap<FbxText, int> map;
        // "Zebra" sorts first because the code of Z (90) is below that of a (97): upper and lower
        // case are not treated alike.
        for (const char* name : {"pear", "apple", "fig", "Zebra"}) map.Insert(FbxText(name), 1);
        EXPECT_FALSE(map.Insert(FbxText("fig"), 2).second);
        std::vector<std::string> order;
        for (const auto& node : map) order.emplace_back(node.key.GetChars());
        EXPECT_EQ(order, (std::vector<std::string>{"Zebra", "apple", "fig", "pear"}));
        EXPECT_TRUE(map.Remove(FbxText("apple")));
        // The three remaining nodes change owner. The source must end up empty, or both maps would
        // release them.
        FbxTreeMap<FbxText, int> moved(std::move(map));
        EXPECT_EQ(moved.GetCount(), 3);
        EXPECT_EQ(map.GetCount(), 0);

        // The string list owns its items and their texts.
        FbxStringList list;
        list.ReadFromText("a~bb~ccc");
        list.RemoveAt(1);
        FbxStringList copy(list);
        // Without this, a zero at the end could also mean that the handlers had never been called.
        EXPECT_GT(TreeHeapBalance::live, 0);
    }
    // Every node, key text and item went back to the heap.
    EXPECT_EQ(TreeHeapBalance::live, 0);

    FbxTreeSet<int> set;
    EXPECT_TRUE(set.Insert(3).second);
    EXPECT_FALSE(set.Insert(3).second);
    EXPECT_EQ(set.GetCount(), 1);
}

// ---------------------------------------------------------------------------
// FbxGenericTree

uintptr_t TreeKey(const FbxGenericTree& tree, FbxGenericTreeNode* node)
{
    // KeyOf yields an untyped pointer, so this fits just trees whose keys are pointer-sized; the
    // point set below reads its keys as doubles.
    return *static_cast<const uintptr_t*>(tree.KeyOf(node));
}

// Colour 1 is red and 0 is black, and the return value counts as in TreeCheckSubtree. For the
// root, `parent` is End(), not null.
int TreeGenericCheck(const FbxGenericTree& tree, FbxGenericTreeNode* node, FbxGenericTreeNode* parent)
{
    if (!node) return 1;
    EXPECT_EQ(node->parent, parent);
    EXPECT_TRUE(node->colour == 0 || node->colour == 1);
    if (node->colour == 1) {
        EXPECT_FALSE(node->left && node->left->colour == 1) << "red node with a red child";
        EXPECT_FALSE(node->right && node->right->colour == 1) << "red node with a red child";
    }
    // Equal keys may sit on either side, hence LE and GE. Just direct children are compared; the
    // walk in TreeGenericCheckAgainst covers the whole order.
    if (node->left) {
        EXPECT_LE(TreeKey(tree, node->left), TreeKey(tree, node));
    }
    if (node->right) {
        EXPECT_GE(TreeKey(tree, node->right), TreeKey(tree, node));
    }
    const int left = TreeGenericCheck(tree, node->left, node);
    const int right = TreeGenericCheck(tree, node->right, node);
    EXPECT_EQ(left, right) << "unequal black heights";
    return left + (node->colour == 0 ? 1 : 0);
}

void TreeGenericCheckAgainst(const FbxGenericTree& tree, const std::map<uintptr_t, uintptr_t>& model)
{
    ASSERT_EQ(tree.GetCount(), static_cast<int32_t>(model.size()));
    // End() is a real node that serves as the root's parent. It carries colour 1 while the root
    // carries 0.
    EXPECT_EQ(tree.End()->colour, 1);
    if (FbxGenericTreeNode* root = tree.GetRoot()) {
        EXPECT_EQ(root->colour, 0);
        EXPECT_EQ(root->parent, tree.End());
        TreeGenericCheck(tree, root, tree.End());
    }
    auto it = model.begin();
    // Tree and model advance together. ASSERT_NE stops a walk that runs past the model, and the
    // check after the loop catches one that ends too early.
    for (FbxGenericTreeNode* node = tree.Begin(); node != tree.End(); node = FbxGenericTree::Next(node), ++it) {
        ASSERT_NE(it, model.end());
        ASSERT_EQ(TreeKey(tree, node), it->first);
        ASSERT_EQ(*static_cast<uintptr_t*>(tree.ValueOf(node)), it->second);
    }
    EXPECT_EQ(it, model.end());
    if (!model.empty()) {
        EXPECT_EQ(TreeKey(tree, tree.GetLeftmost()), model.begin()->first);
        EXPECT_EQ(TreeKey(tree, tree.GetRightmost()), model.rbegin()->first);
    }
}

TEST(FbxGenericTree, RandomEditsAgainstStdMap)
{
    TreeRandom random{7};
    FbxGenericTree tree(&FbxGenericTreePointerToPointerOps);
    std::map<uintptr_t, uintptr_t> model;
    for (int step = 0; step < 3000; ++step) {
        // Keys above 4 GiB that share their low bits.
        const uintptr_t key = (uintptr_t{random.Next(64)} << 32) | (random.Next(4) * 8);
        // The key joins one of 64 high words with a low part of 0, 8, 16 or 24; 3 and 8 give
        // 0x300000008. With 256 possible keys, edits often hit existing ones.
        const uintptr_t value = static_cast<uintptr_t>(step);
        switch (random.Next(4)) {
        case 0:
        case 1: {
            const auto [node, inserted] = tree.InsertUnique(&key, &value);
            ASSERT_EQ(inserted, model.emplace(key, value).second);
            ASSERT_EQ(TreeKey(tree, node), key);
            break;
        }
        case 2: {
            // At inserts a null value when absent.
            void** slot = static_cast<void**>(tree.At(&key));
            // For an absent key both sides now hold zero; for a present one both keep the old
            // value, so one comparison serves both cases.
            auto [it, inserted] = model.emplace(key, 0);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(*slot), it->second);
            (void)inserted;
            break;
        }
        default:
            ASSERT_EQ(tree.EraseKey(&key), static_cast<int32_t>(model.erase(key)));
            break;
        }
        if (step % 101 == 0) TreeGenericCheckAgainst(tree, model);
    }
    TreeGenericCheckAgainst(tree, model);

    // The check demands that the copy's root hang below the copy's own End(), so a copy sharing
    // nodes with its source would fail.
    const FbxGenericTree copy(tree);
    TreeGenericCheckAgainst(copy, model);
    tree.Clear();
    TreeGenericCheckAgainst(tree, {});
}

TEST(FbxGenericTree, EndsFindAndHints)
{
    FbxGenericTree tree(&FbxGenericTreePointerToPointerOps);
    const uintptr_t missing = 0x55;
    EXPECT_EQ(tree.Find(&missing), tree.End());
    EXPECT_EQ(FbxGenericTree::Prev(tree.End()), tree.End());

    for (uintptr_t k : {uintptr_t{0x30}, uintptr_t{0x10}, uintptr_t{0x20}}) tree.InsertUnique(&k);
    EXPECT_EQ(tree.Find(&missing), tree.End());
    FbxGenericTreeNode* largest = tree.GetRightmost();
    EXPECT_EQ(TreeKey(tree, largest), 0x30u);
    EXPECT_EQ(FbxGenericTree::Next(largest), tree.End());
    EXPECT_EQ(FbxGenericTree::Prev(tree.End()), largest);

    // At: a missing key enters with a null value; a second call finds the slot.
    const uintptr_t key = 0x25;
    void** slot = static_cast<void**>(tree.At(&key));
    EXPECT_EQ(*slot, nullptr);
    *slot = &tree;
    EXPECT_EQ(tree.At(&key), slot);
    EXPECT_EQ(tree.GetCount(), 4);

    // Hints: at the end, before the smallest, between two nodes, on an equal key.
    const uintptr_t keys[] = {0x40, 0x05, 0x15, 0x10};
    // The hints are taken before any of these insertions, so Begin() is the node 0x10 here. 0x15
    // belongs right after its hint, and the last key equals its hint.
    FbxGenericTreeNode* hints[] = {tree.End(), tree.Begin(), tree.Find(&keys[3]), tree.Find(&keys[3])};
    for (int i = 0; i < 4; ++i) {
        FbxGenericTreeNode* node = tree.InsertUniqueHint(hints[i], &keys[i]);
        EXPECT_EQ(TreeKey(tree, node), keys[i]);
    }
    // Four nodes plus 0x40, 0x05 and 0x15; the equal key 0x10 returned the existing node.
    EXPECT_EQ(tree.GetCount(), 7);
    // A wrong hint still lands in order.
    const uintptr_t late = 0x35;
    tree.InsertUniqueHint(tree.Begin(), &late);
    std::vector<uintptr_t> order;
    for (FbxGenericTreeNode* n = tree.Begin(); n != tree.End(); n = FbxGenericTree::Next(n))
        order.push_back(TreeKey(tree, n));
    EXPECT_EQ(order, (std::vector<uintptr_t>{0x05, 0x10, 0x15, 0x20, 0x25, 0x30, 0x35, 0x40}));

    // Equal keys: InsertEqual keeps them all; Count and EraseKey see them.
    tree.InsertEqual(&keys[3]);
    tree.InsertEqual(&keys[3]);
    EXPECT_EQ(tree.Count(&keys[3]), 3);
    EXPECT_EQ(tree.EraseKey(&keys[3]), 3);
    EXPECT_EQ(tree.Find(&keys[3]), tree.End());
}

TEST(FbxGenericTree, ClearRecyclesNodes)
{
    FbxGenericTree tree(&FbxGenericTreePointerToFlagOps);
    // Records 20 addresses, exactly as many as the second loop needs, so that loop has no reason
    // to allocate.
    std::set<FbxGenericTreeNode*> nodes;
    for (uintptr_t k = 1; k <= 20; ++k) nodes.insert(tree.InsertUnique(&k).first);
    tree.Clear();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.Begin(), tree.End());
    for (uintptr_t k = 100; k < 120; ++k) {
        const auto [node, inserted] = tree.InsertUnique(&k);
        EXPECT_TRUE(inserted);
        EXPECT_EQ(nodes.count(node), 1u) << "a new node was allocated while recycled ones were free";
        EXPECT_FALSE(*static_cast<bool*>(tree.ValueOf(node)));
    }
}

TEST(FbxGenericTree, PointSetOrdersByXThenY)
{
    FbxGenericTree tree(&FbxGenericTreePoint2SetOps);
    // {1, 2} occurs twice, so five inserts leave four nodes. Where x ties at 1, y decides: (1, 2)
    // comes before (1, 5).
    const double points[][2] = {{1, 5}, {0, 9}, {1, 2}, {-3, 0}, {1, 2}};
    for (const auto& p : points) tree.InsertUnique(p);
    EXPECT_EQ(tree.GetCount(), 4);
    std::vector<std::pair<double, double>> order;
    for (FbxGenericTreeNode* n = tree.Begin(); n != tree.End(); n = FbxGenericTree::Next(n)) {
        const auto* p = static_cast<const double*>(tree.KeyOf(n));
        order.emplace_back(p[0], p[1]);
    }
    EXPECT_EQ(order, (std::vector<std::pair<double, double>>{{-3, 0}, {0, 9}, {1, 2}, {1, 5}}));
}

} // namespace
} // namespace Tessarine::fbx
