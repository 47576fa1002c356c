#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstring>

namespace Tessarine::fbx {

// ---------------------------------------------------------------------------
// FbxTreeMapBase

FbxTreeMapLinks* FbxTreeMapBase::Leftmost(FbxTreeMapLinks* node)
{
    while (node && node->left) node = node->left;
    return node;
}

FbxTreeMapLinks* FbxTreeMapBase::Rightmost(FbxTreeMapLinks* node)
{
    while (node && node->right) node = node->right;
    return node;
}

FbxTreeMapLinks* FbxTreeMapBase::Successor(FbxTreeMapLinks* node)
{
    if (!node) return nullptr;
    if (node->right) return Leftmost(node->right);
    FbxTreeMapLinks* parent = node->parent;
    while (parent && node == parent->right) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

FbxTreeMapLinks* FbxTreeMapBase::Predecessor(FbxTreeMapLinks* node)
{
    if (!node) return nullptr;
    if (node->left) return Rightmost(node->left);
    FbxTreeMapLinks* parent = node->parent;
    while (parent && node == parent->left) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

void FbxTreeMapBase::ReplaceChild(FbxTreeMapLinks* parent, FbxTreeMapLinks* from, FbxTreeMapLinks* to)
{
    if (!parent) {
        m_root = to;
    } else if (parent->left == from) {
        parent->left = to;
    } else {
        parent->right = to;
    }
}

void FbxTreeMapBase::RotateLeft(FbxTreeMapLinks* node)
{
    if (!node || !node->right) return;
    FbxTreeMapLinks* child = node->right;
    node->right = child->left;
    if (child->left) child->left->parent = node;
    child->parent = node->parent;
    ReplaceChild(node->parent, node, child);
    child->left = node;
    node->parent = child;
}

void FbxTreeMapBase::RotateRight(FbxTreeMapLinks* node)
{
    if (!node || !node->left) return;
    FbxTreeMapLinks* child = node->left;
    node->left = child->right;
    if (child->right) child->right->parent = node;
    child->parent = node->parent;
    ReplaceChild(node->parent, node, child);
    child->right = node;
    node->parent = child;
}

void FbxTreeMapBase::LinkNode(FbxTreeMapLinks* node, FbxTreeMapLinks* parent, bool asRightChild)
{
    node->parent = parent;
    node->left = node->right = nullptr;
    node->colour = 0;
    if (!parent) {
        m_root = node;
    } else if (asRightChild) {
        parent->right = node;
    } else {
        parent->left = node;
    }
    ++m_count;
    RebalanceAfterInsert(node);
}

void FbxTreeMapBase::RebalanceAfterInsert(FbxTreeMapLinks* node)
{
    while (node->parent && node->parent->IsRed()) {
        FbxTreeMapLinks* parent = node->parent;
        FbxTreeMapLinks* grand = parent->parent;
        if (!grand) break; // a red root: repaired below
        if (parent == grand->left) {
            FbxTreeMapLinks* uncle = grand->right;
            if (uncle && uncle->IsRed()) {
                parent->MakeBlack();
                uncle->MakeBlack();
                grand->MakeRed();
                node = grand;
                continue;
            }
            if (node == parent->right) {
                RotateLeft(parent);
                node = parent;
                parent = node->parent;
            }
            parent->MakeBlack();
            grand->MakeRed();
            RotateRight(grand);
        } else {
            FbxTreeMapLinks* uncle = grand->left;
            if (uncle && uncle->IsRed()) {
                parent->MakeBlack();
                uncle->MakeBlack();
                grand->MakeRed();
                node = grand;
                continue;
            }
            if (node == parent->left) {
                RotateRight(parent);
                node = parent;
                parent = node->parent;
            }
            parent->MakeBlack();
            grand->MakeRed();
            RotateLeft(grand);
        }
        break;
    }
    if (!node->parent) node->MakeBlack();
    if (m_root) m_root->MakeBlack();
}

void FbxTreeMapBase::UnlinkNode(FbxTreeMapLinks* node)
{
    if (node->left && node->right) {
        // Take the in-order successor out first (it has no left child), then
        // let it take the node's place and colour; the tree stays valid.
        FbxTreeMapLinks* successor = Leftmost(node->right);
        UnlinkNode(successor);
        successor->colour = (successor->colour & ~3u) | (node->colour & 3u);
        successor->parent = node->parent;
        successor->left = node->left;
        successor->right = node->right;
        ReplaceChild(node->parent, node, successor);
        if (successor->left) successor->left->parent = successor;
        if (successor->right) successor->right->parent = successor;
        node->parent = node->left = node->right = nullptr;
        return;
    }
    FbxTreeMapLinks* child = node->left ? node->left : node->right;
    FbxTreeMapLinks* parent = node->parent;
    if (child) child->parent = parent;
    ReplaceChild(parent, node, child);
    if (node->IsBlack()) RebalanceAfterRemove(child, parent);
    node->parent = node->left = node->right = nullptr;
    --m_count;
}

void FbxTreeMapBase::RebalanceAfterRemove(FbxTreeMapLinks* node, FbxTreeMapLinks* parent)
{
    auto isBlack = [](const FbxTreeMapLinks* n) { return !n || n->IsBlack(); };
    while (node != m_root && isBlack(node) && parent) {
        if (node == parent->left) {
            FbxTreeMapLinks* sibling = parent->right;
            if (!sibling) break;
            if (sibling->IsRed()) {
                sibling->MakeBlack();
                parent->MakeRed();
                RotateLeft(parent);
                sibling = parent->right;
            }
            if (isBlack(sibling->left) && isBlack(sibling->right)) {
                sibling->MakeRed();
                node = parent;
                parent = node->parent;
                continue;
            }
            if (isBlack(sibling->right)) {
                sibling->left->MakeBlack();
                sibling->MakeRed();
                RotateRight(sibling);
                sibling = parent->right;
            }
            sibling->colour = (sibling->colour & ~3u) | (parent->colour & 3u);
            parent->MakeBlack();
            if (sibling->right) sibling->right->MakeBlack();
            RotateLeft(parent);
        } else {
            FbxTreeMapLinks* sibling = parent->left;
            if (!sibling) break;
            if (sibling->IsRed()) {
                sibling->MakeBlack();
                parent->MakeRed();
                RotateRight(parent);
                sibling = parent->left;
            }
            if (isBlack(sibling->left) && isBlack(sibling->right)) {
                sibling->MakeRed();
                node = parent;
                parent = node->parent;
                continue;
            }
            if (isBlack(sibling->left)) {
                sibling->right->MakeBlack();
                sibling->MakeRed();
                RotateLeft(sibling);
                sibling = parent->left;
            }
            sibling->colour = (sibling->colour & ~3u) | (parent->colour & 3u);
            parent->MakeBlack();
            if (sibling->left) sibling->left->MakeBlack();
            RotateRight(parent);
        }
        node = m_root;
        break;
    }
    if (node) node->MakeBlack();
    if (m_root) m_root->MakeBlack();
}

// ---------------------------------------------------------------------------
// FbxGenericTree

namespace {

constexpr int32_t kGenericRed = 1;
constexpr int32_t kGenericBlack = 0;

bool IsGenericBlack(const FbxGenericTreeNode* node) { return !node || node->colour == kGenericBlack; }

FbxGenericTreeNode* GenericLeftmost(FbxGenericTreeNode* node)
{
    while (node->left) node = node->left;
    return node;
}

FbxGenericTreeNode* GenericRightmost(FbxGenericTreeNode* node)
{
    while (node->right) node = node->right;
    return node;
}

} // namespace

FbxGenericTree::FbxGenericTree(const FbxGenericTreeOps* ops) : m_ops(ops) { ResetHeader(); }

FbxGenericTree::FbxGenericTree(const FbxGenericTree& other) : m_ops(other.m_ops)
{
    ResetHeader();
    Assign(other);
}

FbxGenericTree& FbxGenericTree::operator=(const FbxGenericTree& other)
{
    Assign(other);
    return *this;
}

FbxGenericTree::~FbxGenericTree() { Destroy(); }

void FbxGenericTree::ResetHeader()
{
    m_header.left = &m_header;
    m_header.right = &m_header;
    m_header.parent = nullptr;
    m_header.colour = kGenericRed;
    m_count = 0;
}

FbxGenericTreeNode* FbxGenericTree::Next(FbxGenericTreeNode* node)
{
    if (node->right) return GenericLeftmost(node->right);
    FbxGenericTreeNode* parent = node->parent;
    while (node == parent->right) {
        node = parent;
        parent = parent->parent;
    }
    // Climbing out of the root reaches the header, whose right link is the
    // rightmost node: the header is then the answer.
    if (node->right != parent) node = parent;
    return node;
}

FbxGenericTreeNode* FbxGenericTree::Prev(FbxGenericTreeNode* node)
{
    const bool isHeader = node->colour == kGenericRed && (!node->parent || node->parent->parent == node);
    if (isHeader) return node->right;
    if (node->left) return GenericRightmost(node->left);
    FbxGenericTreeNode* parent = node->parent;
    while (node == parent->left) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

int32_t FbxGenericTree::Count(const void* key) const
{
    const Range range = EqualRange(key);
    int32_t count = 0;
    for (FbxGenericTreeNode* node = range.first; node != range.second; node = Next(node)) ++count;
    return count;
}

FbxGenericTreeNode* FbxGenericTree::Find(const void* key) const
{
    FbxGenericTreeNode* node = LowerBound(key);
    if (node == End() || KeyLess(key, node)) return End();
    return node;
}

void FbxGenericTree::RotateLeft(FbxGenericTreeNode* node)
{
    FbxGenericTreeNode* child = node->right;
    node->right = child->left;
    if (child->left) child->left->parent = node;
    child->parent = node->parent;
    Replace(node, child);
    child->left = node;
    node->parent = child;
}

void FbxGenericTree::RotateRight(FbxGenericTreeNode* node)
{
    FbxGenericTreeNode* child = node->left;
    node->left = child->right;
    if (child->right) child->right->parent = node;
    child->parent = node->parent;
    Replace(node, child);
    child->right = node;
    node->parent = child;
}

void FbxGenericTree::Replace(FbxGenericTreeNode* from, FbxGenericTreeNode* to)
{
    if (from == m_header.parent) {
        m_header.parent = to;
    } else if (from->parent->left == from) {
        from->parent->left = to;
    } else {
        from->parent->right = to;
    }
}

FbxGenericTreeNode* FbxGenericTree::Link(FbxGenericTreeNode* parent, bool left, const void* key, const void* value)
{
    FbxGenericTreeNode* node = m_freeList;
    if (node) {
        m_freeList = node->right;
    } else {
        node = static_cast<FbxGenericTreeNode*>(MemAllocate(static_cast<std::size_t>(m_ops->nodeSize)));
    }
    m_ops->ConstructKey(KeyOf(node), key);
    if (value && m_ops->CopyValue) {
        m_ops->CopyValue(ValueOf(node), value);
    } else if (m_ops->DefaultValue) {
        m_ops->DefaultValue(ValueOf(node));
    }
    node->left = node->right = nullptr;
    node->colour = kGenericRed;
    node->parent = parent;
    if (parent == &m_header) {
        m_header.parent = node;
        m_header.left = m_header.right = node;
    } else if (left) {
        parent->left = node;
        if (parent == m_header.left) m_header.left = node;
    } else {
        parent->right = node;
        if (parent == m_header.right) m_header.right = node;
    }
    RebalanceAfterInsert(node);
    ++m_count;
    return node;
}

void FbxGenericTree::RebalanceAfterInsert(FbxGenericTreeNode* node)
{
    while (node != m_header.parent && node->parent->colour == kGenericRed) {
        FbxGenericTreeNode* parent = node->parent;
        FbxGenericTreeNode* grand = parent->parent;
        if (parent == grand->left) {
            FbxGenericTreeNode* uncle = grand->right;
            if (uncle && uncle->colour == kGenericRed) {
                parent->colour = uncle->colour = kGenericBlack;
                grand->colour = kGenericRed;
                node = grand;
                continue;
            }
            if (node == parent->right) {
                node = parent;
                RotateLeft(node);
                parent = node->parent;
            }
            parent->colour = kGenericBlack;
            grand->colour = kGenericRed;
            RotateRight(grand);
        } else {
            FbxGenericTreeNode* uncle = grand->left;
            if (uncle && uncle->colour == kGenericRed) {
                parent->colour = uncle->colour = kGenericBlack;
                grand->colour = kGenericRed;
                node = grand;
                continue;
            }
            if (node == parent->left) {
                node = parent;
                RotateRight(node);
                parent = node->parent;
            }
            parent->colour = kGenericBlack;
            grand->colour = kGenericRed;
            RotateLeft(grand);
        }
        break;
    }
    m_header.parent->colour = kGenericBlack;
}

FbxGenericTree::InsertResult FbxGenericTree::InsertUnique(const void* key, const void* value)
{
    FbxGenericTreeNode* parent = nullptr;
    const bool left = m_ops->FindInsertPosition(this, key, &parent);
    if (parent == &m_header) return {Link(parent, true, key, value), true};
    FbxGenericTreeNode* candidate = parent;
    if (left) {
        if (parent == m_header.left) return {Link(parent, true, key, value), true};
        candidate = Prev(parent);
    }
    if (NodeLess(candidate, key)) return {Link(parent, left, key, value), true};
    return {candidate, false};
}

FbxGenericTreeNode* FbxGenericTree::InsertUniqueHint(FbxGenericTreeNode* hint, const void* key, const void* value)
{
    if (m_count == 0) return InsertUnique(key, value).first;
    if (hint == &m_header) {
        if (NodeLess(m_header.right, key)) return Link(m_header.right, false, key, value);
        return InsertUnique(key, value).first;
    }
    if (KeyLess(key, hint)) {
        if (hint == m_header.left) return Link(hint, true, key, value);
        FbxGenericTreeNode* before = Prev(hint);
        if (NodeLess(before, key)) {
            return before->right ? Link(hint, true, key, value) : Link(before, false, key, value);
        }
    } else if (NodeLess(hint, key)) {
        FbxGenericTreeNode* after = Next(hint);
        if (after == &m_header || KeyLess(key, after)) {
            return hint->right ? Link(after, true, key, value) : Link(hint, false, key, value);
        }
    } else {
        return hint; // an equivalent key
    }
    return InsertUnique(key, value).first;
}

FbxGenericTreeNode* FbxGenericTree::InsertEqual(const void* key, const void* value)
{
    FbxGenericTreeNode* parent = &m_header;
    bool left = true;
    for (FbxGenericTreeNode* node = m_header.parent; node;) {
        parent = node;
        left = KeyLess(key, node);
        node = left ? node->left : node->right;
    }
    return Link(parent, left, key, value);
}

FbxGenericTreeNode* FbxGenericTree::InsertEqualHint(FbxGenericTreeNode* hint, const void* key, const void* value)
{
    // Appending at the end (the hint of a sorted copy) needs no descent.
    if (hint == &m_header && m_count > 0 && !KeyLess(key, m_header.right)) {
        return Link(m_header.right, false, key, value);
    }
    return InsertEqual(key, value);
}

void* FbxGenericTree::At(const void* key)
{
    FbxGenericTreeNode* node = LowerBound(key);
    if (node != &m_header && !KeyLess(key, node)) return ValueOf(node);
    return ValueOf(InsertUniqueHint(node, key, nullptr));
}

void FbxGenericTree::EraseNode(FbxGenericTreeNode* node)
{
    FbxGenericTreeNode* removed = node; // the node whose colour leaves the tree
    FbxGenericTreeNode* child = nullptr;
    FbxGenericTreeNode* childParent = nullptr;
    if (!removed->left) {
        child = removed->right;
    } else if (!removed->right) {
        child = removed->left;
    } else {
        removed = GenericLeftmost(removed->right);
        child = removed->right;
    }
    if (removed != node) {
        // Two children: the successor takes the node's place and colour.
        node->left->parent = removed;
        removed->left = node->left;
        if (removed != node->right) {
            childParent = removed->parent;
            if (child) child->parent = removed->parent;
            removed->parent->left = child;
            removed->right = node->right;
            node->right->parent = removed;
        } else {
            childParent = removed;
        }
        Replace(node, removed);
        removed->parent = node->parent;
        std::swap(removed->colour, node->colour);
        removed = node;
    } else {
        childParent = removed->parent;
        if (child) child->parent = removed->parent;
        Replace(node, child);
        if (m_header.left == node) m_header.left = node->right ? GenericLeftmost(child) : node->parent;
        if (m_header.right == node) m_header.right = node->left ? GenericRightmost(child) : node->parent;
    }
    if (removed->colour != kGenericRed) RebalanceAfterErase(child, childParent);
    if (m_ops->DestroyKey) m_ops->DestroyKey(KeyOf(node));
    if (m_ops->DestroyValue) m_ops->DestroyValue(ValueOf(node));
    RecycleNode(node);
    --m_count;
}

void FbxGenericTree::RebalanceAfterErase(FbxGenericTreeNode* node, FbxGenericTreeNode* parent)
{
    while (node != m_header.parent && IsGenericBlack(node)) {
        if (node == parent->left) {
            FbxGenericTreeNode* sibling = parent->right;
            if (sibling->colour == kGenericRed) {
                sibling->colour = kGenericBlack;
                parent->colour = kGenericRed;
                RotateLeft(parent);
                sibling = parent->right;
            }
            if (IsGenericBlack(sibling->left) && IsGenericBlack(sibling->right)) {
                sibling->colour = kGenericRed;
                node = parent;
                parent = parent->parent;
                continue;
            }
            if (IsGenericBlack(sibling->right)) {
                sibling->left->colour = kGenericBlack;
                sibling->colour = kGenericRed;
                RotateRight(sibling);
                sibling = parent->right;
            }
            sibling->colour = parent->colour;
            parent->colour = kGenericBlack;
            if (sibling->right) sibling->right->colour = kGenericBlack;
            RotateLeft(parent);
        } else {
            FbxGenericTreeNode* sibling = parent->left;
            if (sibling->colour == kGenericRed) {
                sibling->colour = kGenericBlack;
                parent->colour = kGenericRed;
                RotateRight(parent);
                sibling = parent->left;
            }
            if (IsGenericBlack(sibling->left) && IsGenericBlack(sibling->right)) {
                sibling->colour = kGenericRed;
                node = parent;
                parent = parent->parent;
                continue;
            }
            if (IsGenericBlack(sibling->left)) {
                sibling->right->colour = kGenericBlack;
                sibling->colour = kGenericRed;
                RotateLeft(sibling);
                sibling = parent->left;
            }
            sibling->colour = parent->colour;
            parent->colour = kGenericBlack;
            if (sibling->left) sibling->left->colour = kGenericBlack;
            RotateRight(parent);
        }
        break;
    }
    if (node) node->colour = kGenericBlack;
}

void FbxGenericTree::EraseRange(FbxGenericTreeNode* first, FbxGenericTreeNode* last)
{
    if (first == Begin() && last == End()) {
        Clear();
        return;
    }
    while (first != last) {
        FbxGenericTreeNode* next = Next(first);
        EraseNode(first);
        first = next;
    }
}

int32_t FbxGenericTree::EraseKey(const void* key)
{
    const Range range = EqualRange(key);
    const int32_t before = m_count;
    EraseRange(range.first, range.second);
    return before - m_count;
}

void FbxGenericTree::RecycleNode(FbxGenericTreeNode* node)
{
    node->right = m_freeList;
    m_freeList = node;
}

void FbxGenericTree::Clear()
{
    if (m_count > 0) m_ops->DestroySubtree(this, m_header.parent);
    ResetHeader();
}

void FbxGenericTree::ReleaseFreeNodes()
{
    while (m_freeList) {
        FbxGenericTreeNode* next = m_freeList->right;
        MemRelease(m_freeList);
        m_freeList = next;
    }
}

void FbxGenericTree::Destroy()
{
    Clear();
    ReleaseFreeNodes();
}

void FbxGenericTree::Assign(const FbxGenericTree& other)
{
    if (this == &other) return;
    Clear();
    if (m_ops != other.m_ops) {
        // Recycled nodes may be too small for the other table's layout.
        ReleaseFreeNodes();
        m_ops = other.m_ops;
    }
    const bool hasValue = m_ops->CopyValue != nullptr;
    for (FbxGenericTreeNode* node = other.Begin(); node != other.End(); node = Next(node)) {
        InsertEqualHint(End(), other.KeyOf(node), hasValue ? other.ValueOf(node) : nullptr);
    }
}

void FbxGenericTree::StandardDestroySubtree(FbxGenericTree* tree, FbxGenericTreeNode* node)
{
    // Recursion depth is the tree height.
    if (!node) return;
    StandardDestroySubtree(tree, node->left);
    StandardDestroySubtree(tree, node->right);
    const FbxGenericTreeOps* ops = tree->GetOps();
    if (ops->DestroyKey) ops->DestroyKey(tree->KeyOf(node));
    if (ops->DestroyValue) ops->DestroyValue(tree->ValueOf(node));
    tree->RecycleNode(node);
}

FbxGenericTreeNode* FbxGenericTree::StandardLowerBound(const FbxGenericTree* tree, const void* key)
{
    FbxGenericTreeNode* bound = tree->End();
    for (FbxGenericTreeNode* node = tree->GetRoot(); node;) {
        if (!tree->NodeLess(node, key)) {
            bound = node;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return bound;
}

FbxGenericTreeNode* FbxGenericTree::StandardUpperBound(const FbxGenericTree* tree, const void* key)
{
    FbxGenericTreeNode* bound = tree->End();
    for (FbxGenericTreeNode* node = tree->GetRoot(); node;) {
        if (tree->KeyLess(key, node)) {
            bound = node;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return bound;
}

bool FbxGenericTree::StandardFindInsertPosition(const FbxGenericTree* tree, const void* key,
                                                FbxGenericTreeNode** parent)
{
    FbxGenericTreeNode* last = tree->End();
    bool less = true;
    for (FbxGenericTreeNode* node = tree->GetRoot(); node;) {
        last = node;
        less = tree->KeyLess(key, node);
        node = less ? node->left : node->right;
    }
    *parent = last;
    return less;
}

// ---------------------------------------------------------------------------
// Built-in operations tables: the key follows the links, the value the key.

namespace {

constexpr int32_t kKeyOffset = static_cast<int32_t>(sizeof(FbxGenericTreeNode));

constexpr int32_t RoundToPointer(std::size_t size)
{
    return static_cast<int32_t>((size + alignof(void*) - 1) / alignof(void*) * alignof(void*));
}

bool PointerKeyLess(const void* a, const void* b)
{
    // Full-width unsigned addresses.
    uintptr_t left = 0;
    uintptr_t right = 0;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    return left < right;
}

void CopyPointer(void* destination, const void* source) { std::memcpy(destination, source, sizeof(void*)); }
void NullPointer(void* destination) { std::memset(destination, 0, sizeof(void*)); }
void CopyFlag(void* destination, const void* source) { std::memcpy(destination, source, sizeof(bool)); }
void FalseFlag(void* destination) { *static_cast<bool*>(destination) = false; }

bool Point2Less(const void* a, const void* b)
{
    double left[2];
    double right[2];
    std::memcpy(left, a, sizeof left);
    std::memcpy(right, b, sizeof right);
    if (left[0] < right[0]) return true;
    if (right[0] < left[0]) return false;
    return left[1] < right[1];
}

void CopyPoint2(void* destination, const void* source) { std::memcpy(destination, source, 2 * sizeof(double)); }

} // namespace

const FbxGenericTreeOps FbxGenericTreePointerToPointerOps = {
        RoundToPointer(sizeof(FbxGenericTreeNode) + 2 * sizeof(void*)),
        kKeyOffset,
        kKeyOffset + static_cast<int32_t>(sizeof(void*)),
        PointerKeyLess,
        CopyPointer,
        CopyPointer,
        NullPointer,
        nullptr,
        nullptr,
        FbxGenericTree::StandardDestroySubtree,
        FbxGenericTree::StandardLowerBound,
        FbxGenericTree::StandardUpperBound,
        FbxGenericTree::StandardFindInsertPosition,
};

const FbxGenericTreeOps FbxGenericTreePointerToFlagOps = {
        RoundToPointer(sizeof(FbxGenericTreeNode) + sizeof(void*) + sizeof(bool)),
        kKeyOffset,
        kKeyOffset + static_cast<int32_t>(sizeof(void*)),
        PointerKeyLess,
        CopyPointer,
        CopyFlag,
        FalseFlag,
        nullptr,
        nullptr,
        FbxGenericTree::StandardDestroySubtree,
        FbxGenericTree::StandardLowerBound,
        FbxGenericTree::StandardUpperBound,
        FbxGenericTree::StandardFindInsertPosition,
};

const FbxGenericTreeOps FbxGenericTreePoint2SetOps = {
        RoundToPointer(sizeof(FbxGenericTreeNode) + 2 * sizeof(double)),
        kKeyOffset,
        kKeyOffset + static_cast<int32_t>(2 * sizeof(double)),
        Point2Less,
        CopyPoint2,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        FbxGenericTree::StandardDestroySubtree,
        FbxGenericTree::StandardLowerBound,
        FbxGenericTree::StandardUpperBound,
        FbxGenericTree::StandardFindInsertPosition,
};

} // namespace Tessarine::fbx
