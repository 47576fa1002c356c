#pragma once

// Red-black search trees of the library.
//
// FbxTreeMap<Key, Value, Less>: the typed map (or set, with the default
// FbxTreeMapNoValue) with unique keys. Nodes are allocated one by one through
// MemAllocate and hold the key and value inline next to their links; a node
// never moves while it is in the tree, so pointers to its key or value stay
// valid until it is removed. The linking and rebalancing code is shared by
// every instantiation (FbxTreeMapBase). Copying a map (copy construction,
// Assign) copies its shape node by node, colours included, so a map whose
// values are maps (FbxNestedTreeMap of the writer) copies deeply.
//
// FbxGenericTree: one type-erased tree whose key and value handling comes
// from an operations table (FbxGenericTreeOps); it recycles erased nodes
// through a free list until it is destroyed. Built-in tables: pointer ->
// pointer, pointer -> flag and a set of 2D points.
//
// Pointer keys compare by their full address. Neither tree is thread-safe.

#include "sdk/fbx/core/FbxMemory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>

namespace Tessarine::fbx {

// ---------------------------------------------------------------------------
// FbxTreeMap

// Links and colour of a tree-map node. The two low bits of the colour word
// hold the colour (0 red, 1 black); a new node is red with null links.
struct FbxTreeMapLinks {
    FbxTreeMapLinks* parent = nullptr;
    FbxTreeMapLinks* left = nullptr;
    FbxTreeMapLinks* right = nullptr;
    uint32_t colour = 0;

    bool IsRed() const { return (colour & 3u) == 0; }
    bool IsBlack() const { return !IsRed(); }
    void MakeBlack() { colour = (colour & ~2u) | 1u; }
    void MakeRed() { colour &= ~3u; }
};

// The untyped part of every FbxTreeMap: root, count and the red-black
// algorithms on the links.
class FbxTreeMapBase {
public:
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The root's links (for walking the tree's shape), null when empty.
    const FbxTreeMapLinks* GetRootLinks() const { return m_root; }

    static FbxTreeMapLinks* Leftmost(FbxTreeMapLinks* node);
    static FbxTreeMapLinks* Rightmost(FbxTreeMapLinks* node);
    // In-order successor and predecessor; null past either end.
    static FbxTreeMapLinks* Successor(FbxTreeMapLinks* node);
    static FbxTreeMapLinks* Predecessor(FbxTreeMapLinks* node);

    // Do nothing for a null node or one without the needed child.
    void RotateLeft(FbxTreeMapLinks* node);
    void RotateRight(FbxTreeMapLinks* node);
    void RebalanceAfterInsert(FbxTreeMapLinks* node);

protected:
    FbxTreeMapBase() = default;
    ~FbxTreeMapBase() = default;

    // Links a fresh red node below `parent` (as root when parent is null),
    // counts it and rebalances.
    void LinkNode(FbxTreeMapLinks* node, FbxTreeMapLinks* parent, bool asRightChild);
    // Unlinks a node of this tree, rebalances and uncounts it; the caller
    // releases the node.
    void UnlinkNode(FbxTreeMapLinks* node);
    void RebalanceAfterRemove(FbxTreeMapLinks* node, FbxTreeMapLinks* parent);
    void ReplaceChild(FbxTreeMapLinks* parent, FbxTreeMapLinks* from, FbxTreeMapLinks* to);
    // The tree as the shared balancing code sees it.
    struct Balance;

    FbxTreeMapLinks* m_root = nullptr;
    int32_t m_count = 0;
};

// The value of a set.
struct FbxTreeMapNoValue {
    bool operator==(const FbxTreeMapNoValue&) const = default;
};

template <typename Key, typename Value = FbxTreeMapNoValue, typename Less = std::less<Key>>
class FbxTreeMap : public FbxTreeMapBase {
public:
    struct Node : FbxTreeMapLinks {
        Node(const Key& k, const Value& v) : key(k), value(v) {}
        Key key;
        [[no_unique_address]] Value value;
    };
    using InsertResult = std::pair<Node*, bool>;

    class Iterator {
    public:
        explicit Iterator(Node* node) : m_node(node) {}
        Node& operator*() const { return *m_node; }
        Node* operator->() const { return m_node; }
        Iterator& operator++()
        {
            m_node = static_cast<Node*>(Successor(m_node));
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Node* m_node;
    };

    FbxTreeMap() = default;
    explicit FbxTreeMap(const Less& less) : m_less(less) {}
    ~FbxTreeMap() { Clear(); }

    FbxTreeMap(const FbxTreeMap& other) : m_less(other.m_less) { Assign(other); }
    FbxTreeMap& operator=(const FbxTreeMap& other)
    {
        Assign(other);
        return *this;
    }
    FbxTreeMap(FbxTreeMap&& other) noexcept : m_less(std::move(other.m_less)) { Steal(other); }
    FbxTreeMap& operator=(FbxTreeMap&& other) noexcept
    {
        if (this != &other) {
            Clear();
            m_less = std::move(other.m_less);
            Steal(other);
        }
        return *this;
    }

    Node* Find(const Key& key) const
    {
        FbxTreeMapLinks* node = m_root;
        while (node) {
            const Key& nodeKey = static_cast<Node*>(node)->key;
            if (m_less(nodeKey, key)) {
                node = node->right;
            } else if (m_less(key, nodeKey)) {
                node = node->left;
            } else {
                return static_cast<Node*>(node);
            }
        }
        return nullptr;
    }

    // The node holding `key`; inserted = true when it was created now (with
    // `value`), false when the key was already there (its value unchanged).
    InsertResult Insert(const Key& key, const Value& value = Value())
    {
        FbxTreeMapLinks* node = m_root;
        FbxTreeMapLinks* parent = nullptr;
        bool right = false;
        while (node) {
            const Key& nodeKey = static_cast<Node*>(node)->key;
            parent = node;
            if (m_less(nodeKey, key)) {
                right = true;
                node = node->right;
            } else if (m_less(key, nodeKey)) {
                right = false;
                node = node->left;
            } else {
                return {static_cast<Node*>(node), false};
            }
        }
        Node* created = ::new (MemAllocate(sizeof(Node))) Node(key, value);
        LinkNode(created, parent, right);
        return {created, true};
    }

    // The value of `key`, inserted with a value-initialised value (0, null,
    // an empty map) when absent.
    Value& ValueFor(const Key& key) { return Insert(key, Value()).first->value; }

    // Makes this map a copy of `other` (nothing for itself): clears, then
    // copies every node with its key, value and colour in the same shape, and
    // the count.
    void Assign(const FbxTreeMap& other)
    {
        if (this == &other) return;
        Clear();
        m_less = other.m_less;
        m_root = CopySubtree(static_cast<const Node*>(other.m_root), nullptr);
        m_count = other.m_count;
    }

    // Removes and releases the node holding `key`; false when there is none.
    bool Remove(const Key& key)
    {
        Node* node = Find(key);
        if (!node) return false;
        RemoveNode(node);
        return true;
    }

    // Unlinks a node of this map and releases it (key and value destroyed).
    void RemoveNode(Node* node)
    {
        UnlinkNode(node);
        DestroyNode(node);
    }

    // Releases every node; the map is then empty.
    void Clear()
    {
        DeleteSubtree(static_cast<Node*>(m_root));
        m_root = nullptr;
        m_count = 0;
    }

    Node* GetRoot() const { return static_cast<Node*>(m_root); }
    Node* GetFirst() const { return m_root ? static_cast<Node*>(Leftmost(m_root)) : nullptr; }
    Node* GetLast() const { return m_root ? static_cast<Node*>(Rightmost(m_root)) : nullptr; }
    static Node* GetNext(Node* node) { return static_cast<Node*>(Successor(node)); }
    static Node* GetPrev(Node* node) { return static_cast<Node*>(Predecessor(node)); }

    Iterator begin() const { return Iterator(GetFirst()); }
    Iterator end() const { return Iterator(nullptr); }

    const Less& GetLess() const { return m_less; }

private:
    static void DestroyNode(Node* node)
    {
        std::destroy_at(node);
        MemRelease(node);
    }

    // Releases a node and both its subtrees, depth first. Recursion depth is
    // the tree height (at most 2 log2 count).
    static void DeleteSubtree(Node* node)
    {
        if (!node) return;
        DeleteSubtree(static_cast<Node*>(node->left));
        DeleteSubtree(static_cast<Node*>(node->right));
        DestroyNode(node);
    }

    // A copy of the subtree below `parent`: keys, values and colours.
    static Node* CopySubtree(const Node* node, FbxTreeMapLinks* parent)
    {
        if (!node) return nullptr;
        Node* copy = ::new (MemAllocate(sizeof(Node))) Node(node->key, node->value);
        copy->parent = parent;
        copy->colour = node->colour;
        copy->left = CopySubtree(static_cast<const Node*>(node->left), copy);
        copy->right = CopySubtree(static_cast<const Node*>(node->right), copy);
        return copy;
    }

    void Steal(FbxTreeMap& other)
    {
        m_root = other.m_root;
        m_count = other.m_count;
        other.m_root = nullptr;
        other.m_count = 0;
    }

    [[no_unique_address]] Less m_less;
};

template <typename Key, typename Less = std::less<Key>>
using FbxTreeSet = FbxTreeMap<Key, FbxTreeMapNoValue, Less>;

// ---------------------------------------------------------------------------
// FbxGenericTree

class FbxGenericTree;

// Links of a generic-tree node; the key and value follow at the offsets of
// the tree's operations table. Colour 1 is red, 0 black.
struct FbxGenericTreeNode {
    FbxGenericTreeNode* left;
    FbxGenericTreeNode* right;
    FbxGenericTreeNode* parent;
    int32_t colour;
};

// The behaviour of one key / value type of FbxGenericTree. The optional
// entries may be null.
struct FbxGenericTreeOps {
    int32_t nodeSize;
    int32_t keyOffset;
    int32_t valueOffset;
    bool (*Less)(const void* a, const void* b);
    void (*ConstructKey)(void* destination, const void* source);
    void (*CopyValue)(void* destination, const void* source);
    void (*DefaultValue)(void* destination);
    void (*DestroyKey)(void* key);
    void (*DestroyValue)(void* value);
    // Disposes of a whole subtree, its nodes going to the tree's free list.
    void (*DestroySubtree)(FbxGenericTree* tree, FbxGenericTreeNode* node);
    FbxGenericTreeNode* (*LowerBound)(const FbxGenericTree* tree, const void* key);
    FbxGenericTreeNode* (*UpperBound)(const FbxGenericTree* tree, const void* key);
    // The node below which `key` belongs (the header for an empty tree) and
    // whether key < that node's key.
    bool (*FindInsertPosition)(const FbxGenericTree* tree, const void* key, FbxGenericTreeNode** parent);
};

class FbxGenericTree {
public:
    explicit FbxGenericTree(const FbxGenericTreeOps* ops);
    FbxGenericTree(const FbxGenericTree& other);
    FbxGenericTree& operator=(const FbxGenericTree& other);
    ~FbxGenericTree();

    using InsertResult = std::pair<FbxGenericTreeNode*, bool>;
    using Range = std::pair<FbxGenericTreeNode*, FbxGenericTreeNode*>;

    const FbxGenericTreeOps* GetOps() const { return m_ops; }
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The end sentinel; the smallest node (the header when empty).
    FbxGenericTreeNode* End() const { return const_cast<FbxGenericTreeNode*>(&m_header); }
    FbxGenericTreeNode* Begin() const { return m_header.left; }
    FbxGenericTreeNode* GetRoot() const { return m_header.parent; }
    FbxGenericTreeNode* GetLeftmost() const { return m_header.left; }
    FbxGenericTreeNode* GetRightmost() const { return m_header.right; }

    void* KeyOf(FbxGenericTreeNode* node) const { return reinterpret_cast<char*>(node) + m_ops->keyOffset; }
    void* ValueOf(FbxGenericTreeNode* node) const { return reinterpret_cast<char*>(node) + m_ops->valueOffset; }

    // In-order successor (the header after the largest node) and predecessor
    // (the largest node before the header).
    static FbxGenericTreeNode* Next(FbxGenericTreeNode* node);
    static FbxGenericTreeNode* Prev(FbxGenericTreeNode* node);

    FbxGenericTreeNode* LowerBound(const void* key) const { return m_ops->LowerBound(this, key); }
    FbxGenericTreeNode* UpperBound(const void* key) const { return m_ops->UpperBound(this, key); }
    Range EqualRange(const void* key) const { return {LowerBound(key), UpperBound(key)}; }
    int32_t Count(const void* key) const;
    // The node of `key`, or the header.
    FbxGenericTreeNode* Find(const void* key) const;

    // `value` may be null: the value is then set to its default.
    InsertResult InsertUnique(const void* key, const void* value = nullptr);
    FbxGenericTreeNode* InsertUniqueHint(FbxGenericTreeNode* hint, const void* key, const void* value = nullptr);
    FbxGenericTreeNode* InsertEqual(const void* key, const void* value = nullptr);
    FbxGenericTreeNode* InsertEqualHint(FbxGenericTreeNode* hint, const void* key, const void* value = nullptr);
    // The value slot of `key`, inserted with the default value when absent.
    void* At(const void* key);

    void EraseNode(FbxGenericTreeNode* node);
    void EraseRange(FbxGenericTreeNode* first, FbxGenericTreeNode* last);
    int32_t EraseKey(const void* key);

    // Disposes of every node (kept for reuse); the tree is then empty.
    void Clear();
    // Clear, then the recycled nodes go back to the allocator.
    void Destroy();
    // Replaces the contents with copies of the other tree's pairs.
    void Assign(const FbxGenericTree& other);

    // The operations that the built-in tables use.
    static void StandardDestroySubtree(FbxGenericTree* tree, FbxGenericTreeNode* node);
    static FbxGenericTreeNode* StandardLowerBound(const FbxGenericTree* tree, const void* key);
    static FbxGenericTreeNode* StandardUpperBound(const FbxGenericTree* tree, const void* key);
    static bool StandardFindInsertPosition(const FbxGenericTree* tree, const void* key, FbxGenericTreeNode** parent);

    // Puts a node (key and value already destroyed) on the free list.
    void RecycleNode(FbxGenericTreeNode* node);

private:
    bool KeyLess(const void* a, FbxGenericTreeNode* node) const { return m_ops->Less(a, KeyOf(node)); }
    bool NodeLess(FbxGenericTreeNode* node, const void* b) const { return m_ops->Less(KeyOf(node), b); }
    void ResetHeader();
    FbxGenericTreeNode* Link(FbxGenericTreeNode* parent, bool left, const void* key, const void* value);
    void RebalanceAfterInsert(FbxGenericTreeNode* node);
    void RebalanceAfterErase(FbxGenericTreeNode* node, FbxGenericTreeNode* parent);
    void Replace(FbxGenericTreeNode* from, FbxGenericTreeNode* to);
    void ReleaseFreeNodes();
    // The tree as the shared balancing code sees it.
    struct Balance;

    FbxGenericTreeNode m_header;
    int32_t m_count = 0;
    const FbxGenericTreeOps* m_ops;
    FbxGenericTreeNode* m_freeList = nullptr;
};

// Built-in operations tables.
// Pointer -> pointer (void* key, void* value, default null).
extern const FbxGenericTreeOps FbxGenericTreePointerToPointerOps;
// Pointer -> 8-bit flag (void* key, bool value, default false).
extern const FbxGenericTreeOps FbxGenericTreePointerToFlagOps;
// Set of 2D points (key of two doubles ordered by x then y; no value).
extern const FbxGenericTreeOps FbxGenericTreePoint2SetOps;

} // namespace Tessarine::fbx
