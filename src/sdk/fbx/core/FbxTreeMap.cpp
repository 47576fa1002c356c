/*
 * Two red-black trees share the rotation and rebalancing code of FbxRedBlack, each handing it a
 * small Balance adaptor that supplies the root, child replacement and colour access. The first
 * tree works on bare links: its callers choose where a node goes, and linking or unlinking repairs
 * the balance and the count. The second owns its nodes and knows keys and values just as bytes at
 * offsets, handled through a table of callbacks. Its searches yield a node or the header, a
 * sentinel that doubles as the end position; insertions all pass through Link and single removals
 * through EraseNode. Erased nodes go to a free list that later insertions draw from, until the
 * tree is destroyed or takes on a different table.
 */
#include "sdk/fbx/core/FbxTreeMap.h"

#include "sdk/fbx/core/FbxRedBlack.h"

#include <cstring>

namespace Tessarine::fbx {

// ---------------------------------------------------------------------------
// FbxTreeMapBase

struct FbxTreeMapBase::Balance {
    // Held by reference, because a rotation at the top has to change the root of the tree itself.
    FbxTreeMapBase& tree;

    FbxTreeMapLinks* Root() const { return tree.m_root; }
    void ReplaceChild(FbxTreeMapLinks* parent, FbxTreeMapLinks* from, FbxTreeMapLinks* to)
    {
        tree.ReplaceChild(parent, from, to);
    }
    // Null counts as not red, so missing children can be tested without a separate check.
    static bool IsRed(const FbxTreeMapLinks* node) { return node && node->IsRed(); }
    static void MakeRed(FbxTreeMapLinks* node) { node->MakeRed(); }
    static void MakeBlack(FbxTreeMapLinks* node) { node->MakeBlack(); }
    static void CopyColour(FbxTreeMapLinks* to, const FbxTreeMapLinks* from)
    {
        // The low two bits carry the colour and the rest of the target's word is kept: with 6 in
        // the target and 1 in the source, (6 & ~3) | (1 & 3) gives 5.
        to->colour = (to->colour & ~3u) | (from->colour & 3u);
    }
};

namespace {

using TreeMapSide = FbxRedBlack::Side<FbxTreeMapLinks>;

// The in-order neighbour on the far side: the successor for the right side, the predecessor for the left.
FbxTreeMapLinks* TreeMapNeighbour(FbxTreeMapLinks* node, TreeMapSide far)
{
    if (!node) return nullptr;
    // With a subtree on the far side, the neighbour is that subtree's node nearest in order: for a
    // successor, the leftmost node of the right subtree.
    if (node->*far) return FbxRedBlack::Outermost(node->*far, FbxRedBlack::Opposite(far));
    FbxTreeMapLinks* parent = node->parent;
    // Otherwise climb for as long as we come up from the far side; the first ancestor reached from
    // the other side is the neighbour. With root 2 and children 1 and 3, the successor of 1 is 2,
    // while 3 climbs past 2 and yields null, the end of the walk.
    while (parent && node == parent->*far) {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

} // namespace

FbxTreeMapLinks* FbxTreeMapBase::Leftmost(FbxTreeMapLinks* node)
{
    return node ? FbxRedBlack::Outermost(node, &FbxTreeMapLinks::left) : nullptr;
}

FbxTreeMapLinks* FbxTreeMapBase::Rightmost(FbxTreeMapLinks* node)
{
    return node ? FbxRedBlack::Outermost(node, &FbxTreeMapLinks::right) : nullptr;
}

FbxTreeMapLinks* FbxTreeMapBase::Successor(FbxTreeMapLinks* node)
{
    return TreeMapNeighbour(node, &FbxTreeMapLinks::right);
}

FbxTreeMapLinks* FbxTreeMapBase::Predecessor(FbxTreeMapLinks* node)
{
    return TreeMapNeighbour(node, &FbxTreeMapLinks::left);
}

// Changes just the downward link, or the root when there is no parent. The parent link of the new
// child is left to the caller.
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
    if (!node) return;
    Balance balance{*this};
    FbxRedBlack::Rotate(balance, node, &FbxTreeMapLinks::right);
}

void FbxTreeMapBase::RotateRight(FbxTreeMapLinks* node)
{
    if (!node) return;
    Balance balance{*this};
    FbxRedBlack::Rotate(balance, node, &FbxTreeMapLinks::left);
}

// The caller must have found an empty link that keeps the order, since no keys are compared here
// and whatever the chosen link held is overwritten. With a null parent the node becomes the root
// and asRightChild is ignored.
void FbxTreeMapBase::LinkNode(FbxTreeMapLinks* node, FbxTreeMapLinks* parent, bool asRightChild)
{
    node->parent = parent;
    node->left = node->right = nullptr;
    // Clears the whole word, including the bits above the colour that CopyColour would keep.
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
    Balance balance{*this};
    FbxRedBlack::RebalanceAfterInsert(balance, node);
}

// Detaches the node without freeing it and clears its links, so ownership stays with the caller.
// Nodes are relinked and their contents never moved, which keeps pointers to the other nodes
// valid.
void FbxTreeMapBase::UnlinkNode(FbxTreeMapLinks* node)
{
    if (node->left && node->right) {
        // Take the in-order successor out first (it has no left child), then
        // let it take the node's place and colour; the tree stays valid.
        FbxTreeMapLinks* successor = Leftmost(node->right);
        // Recurses one level at most, as the successor has no left child. This call also lowers
        // m_count, which is why the branch returns before the decrement at the end.
        UnlinkNode(successor);
        successor->colour = (successor->colour & ~3u) | (node->colour & 3u);
        // The node's links and colour must be read after the recursive call: removing the
        // successor may have rotated the node elsewhere, and if the successor was its direct right
        // child, that link has changed too.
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
    // Taking out a black node shortens the black height on this path, so a repair is needed; a red
    // one leaves it unchanged. The child may be null, hence the parent is passed along with it.
    if (node->IsBlack()) RebalanceAfterRemove(child, parent);
    node->parent = node->left = node->right = nullptr;
    --m_count;
}

void FbxTreeMapBase::RebalanceAfterRemove(FbxTreeMapLinks* node, FbxTreeMapLinks* parent)
{
    Balance balance{*this};
    FbxRedBlack::RebalanceAfterRemove(balance, node, parent);
}

// ---------------------------------------------------------------------------
// FbxGenericTree

namespace {

// This tree stores the colour as a plain value, not in the low bits of a word as the links-only
// tree does.
constexpr int32_t kGenericRed = 1;
constexpr int32_t kGenericBlack = 0;

FbxGenericTreeNode* GenericLeftmost(FbxGenericTreeNode* node)
{
    return FbxRedBlack::Outermost(node, &FbxGenericTreeNode::left);
}

FbxGenericTreeNode* GenericRightmost(FbxGenericTreeNode* node)
{
    return FbxRedBlack::Outermost(node, &FbxGenericTreeNode::right);
}

} // namespace

// The adaptor for the header-based tree. The parent argument of ReplaceChild is unused because
// Replace finds it through the old child, so the old child's parent link must still be intact at
// that point.
struct FbxGenericTree::Balance {
    FbxGenericTree& tree;

    FbxGenericTreeNode* Root() const { return tree.m_header.parent; }
    void ReplaceChild(FbxGenericTreeNode*, FbxGenericTreeNode* from, FbxGenericTreeNode* to) { tree.Replace(from, to); }
    static bool IsRed(const FbxGenericTreeNode* node) { return node && node->colour == kGenericRed; }
    static void MakeRed(FbxGenericTreeNode* node) { node->colour = kGenericRed; }
    static void MakeBlack(FbxGenericTreeNode* node) { node->colour = kGenericBlack; }
    static void CopyColour(FbxGenericTreeNode* to, const FbxGenericTreeNode* from) { to->colour = from->colour; }
};

FbxGenericTree::FbxGenericTree(const FbxGenericTreeOps* ops) : m_ops(ops) { ResetHeader(); }

// The header has to be valid before Assign, which begins by clearing this tree and so reads the
// count.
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

// Puts the header in its empty state: left and right, which otherwise name the leftmost and
// rightmost nodes, point back at the header, and the root is null. The free list is not touched.
void FbxGenericTree::ResetHeader()
{
    m_header.left = &m_header;
    m_header.right = &m_header;
    m_header.parent = nullptr;
    // The header stays red so that Prev can tell it from the root.
    m_header.colour = kGenericRed;
    m_count = 0;
}

// In-order successor, or the header after the last node. The argument must be an element, not the
// header.
FbxGenericTreeNode* FbxGenericTree::Next(FbxGenericTreeNode* node)
{
    if (node->right) return GenericLeftmost(node->right);
    FbxGenericTreeNode* parent = node->parent;
    // When a lone root is passed, the header's right link is that root, so the loop takes one
    // extra step: node becomes the header and parent the root. The test below then sees
    // node->right equal to parent and keeps the header.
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
    // The header and the root are each other's parent, so the link test alone matches both. Colour
    // separates them, which relies on the root being black whenever this runs.
    const bool isHeader = node->colour == kGenericRed && (!node->parent || node->parent->parent == node);
    // Stepping back from the end gives the rightmost node, or the header again when the tree is
    // empty.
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

// The lower bound is the first node not less than the key; it is a match unless the key is less
// than it. With keys 10 and 30, looking up 20 lands on 30, and 20 < 30 turns that into the end.
FbxGenericTreeNode* FbxGenericTree::Find(const void* key) const
{
    FbxGenericTreeNode* node = LowerBound(key);
    if (node == End() || KeyLess(key, node)) return End();
    return node;
}

// Redirects the one downward link that leads to the old node. The new node's parent link and the
// header's leftmost and rightmost links are the caller's task.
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

// Creates a node and hangs it on the given side of the parent, which must be free there. Order and
// uniqueness are settled by the callers beforehand.
FbxGenericTreeNode* FbxGenericTree::Link(FbxGenericTreeNode* parent, bool left, const void* key, const void* value)
{
    // Free nodes are chained through their right links. All of them have the size of the current
    // table, as Assign empties the list when the table changes.
    FbxGenericTreeNode* node = m_freeList;
    if (node) {
        m_freeList = node->right;
    } else {
        node = static_cast<FbxGenericTreeNode*>(MemAllocate(static_cast<std::size_t>(m_ops->nodeSize)));
    }
    m_ops->ConstructKey(KeyOf(node), key);
    // A null value, or a table without CopyValue, falls back to DefaultValue; a table with neither
    // gets no value written at all.
    if (value && m_ops->CopyValue) {
        m_ops->CopyValue(ValueOf(node), value);
    } else if (m_ops->DefaultValue) {
        m_ops->DefaultValue(ValueOf(node));
    }
    node->left = node->right = nullptr;
    node->colour = kGenericRed;
    node->parent = parent;
    // The header as parent means the tree is empty, so the new node is root, leftmost and
    // rightmost at once.
    if (parent == &m_header) {
        m_header.parent = node;
        m_header.left = m_header.right = node;
    } else if (left) {
        parent->left = node;
        // A new leftmost node can only appear as the left child of the old one, and likewise on
        // the right, so one comparison keeps each end link current.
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
    Balance balance{*this};
    FbxRedBlack::RebalanceAfterInsert(balance, node);
}

// Inserts unless an equivalent key exists, and returns the new or the existing node with a flag
// telling which.
FbxGenericTree::InsertResult FbxGenericTree::InsertUnique(const void* key, const void* value)
{
    FbxGenericTreeNode* parent = nullptr;
    const bool left = m_ops->FindInsertPosition(this, key, &parent);
    if (parent == &m_header) return {Link(parent, true, key, value), true};
    // The descent sends equivalent keys to the right, so a duplicate can only be the in-order
    // predecessor of the new position. With root 10 and right child 20, inserting 10 ends left of
    // 20; Prev gives 10, which is not less than the key, so the existing node is returned with
    // false.
    FbxGenericTreeNode* candidate = parent;
    if (left) {
        // Left of the leftmost node there is no predecessor to compare with.
        if (parent == m_header.left) return {Link(parent, true, key, value), true};
        candidate = Prev(parent);
    }
    if (NodeLess(candidate, key)) return {Link(parent, left, key, value), true};
    return {candidate, false};
}

// Tries to place the key right beside the hint and does a full search when it does not fit there.
// A wrong hint costs time but does not affect the order.
FbxGenericTreeNode* FbxGenericTree::InsertUniqueHint(FbxGenericTreeNode* hint, const void* key, const void* value)
{
    // In an empty tree the header's right link is the header itself, which has no key to compare.
    if (m_count == 0) return InsertUnique(key, value).first;
    if (hint == &m_header) {
        if (NodeLess(m_header.right, key)) return Link(m_header.right, false, key, value);
        return InsertUnique(key, value).first;
    }
    if (KeyLess(key, hint)) {
        if (hint == m_header.left) return Link(hint, true, key, value);
        FbxGenericTreeNode* before = Prev(hint);
        if (NodeLess(before, key)) {
            // Of two neighbours in order, one has a free link facing the other: if the earlier has
            // a right child, the later is the leftmost node of that subtree and has no left child.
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
        // Equivalent keys go right, so a new entry lands after those already present.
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

// Returns the value stored under the key, inserting a default one if it is missing. The lower
// bound already found serves as the hint, so the insertion normally needs no second descent.
void* FbxGenericTree::At(const void* key)
{
    FbxGenericTreeNode* node = LowerBound(key);
    if (node != &m_header && !KeyLess(key, node)) return ValueOf(node);
    return ValueOf(InsertUniqueHint(node, key, nullptr));
}

// Unlinks a node, repairs the balance, destroys key and value, and recycles the memory. The node
// must be an element of this tree.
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
        // The successor is the leftmost node of the right subtree, so at most it has a right child
        // to be moved up.
        removed = GenericLeftmost(removed->right);
        child = removed->right;
    }
    if (removed != node) {
        // Two children: the successor takes the node's place and colour.
        node->left->parent = removed;
        removed->left = node->left;
        // A successor deeper in the subtree is first cut out of its old place, and its old parent
        // is where the repair starts. If it is the node's own right child, it keeps its right
        // subtree and becomes the child's parent itself.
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
        // After the swap the node being erased carries the colour the successor had, and that is
        // the colour lost from the tree. The end links need no update here, since a node with two
        // children is neither first nor last.
        std::swap(removed->colour, node->colour);
        removed = node;
    } else {
        childParent = removed->parent;
        if (child) child->parent = removed->parent;
        Replace(node, child);
        // Without a left child, the next smallest node is the leftmost of the right subtree or
        // else the parent. For the last remaining node that parent is the header, so the end links
        // return to their empty state.
        if (m_header.left == node) m_header.left = node->right ? GenericLeftmost(child) : node->parent;
        if (m_header.right == node) m_header.right = node->left ? GenericRightmost(child) : node->parent;
    }
    // The child can be null, so its parent is passed separately to show where the black node went
    // missing.
    if (removed->colour != kGenericRed) RebalanceAfterErase(child, childParent);
    if (m_ops->DestroyKey) m_ops->DestroyKey(KeyOf(node));
    if (m_ops->DestroyValue) m_ops->DestroyValue(ValueOf(node));
    RecycleNode(node);
    --m_count;
}

void FbxGenericTree::RebalanceAfterErase(FbxGenericTreeNode* node, FbxGenericTreeNode* parent)
{
    Balance balance{*this};
    FbxRedBlack::RebalanceAfterRemove(balance, node, parent);
}

void FbxGenericTree::EraseRange(FbxGenericTreeNode* first, FbxGenericTreeNode* last)
{
    // Clearing everything avoids rebalancing after each single removal.
    if (first == Begin() && last == End()) {
        Clear();
        return;
    }
    while (first != last) {
        // The next node is taken before the erase, which recycles the current one. It stays valid
        // because EraseNode relinks nodes instead of copying keys between them.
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
    // The difference in count holds for both paths of EraseRange: a tree going from 5 nodes to 3
    // reports 2.
    return before - m_count;
}

// Overwrites the right link, so the caller must be finished with the node's links, key and value.
void FbxGenericTree::RecycleNode(FbxGenericTreeNode* node)
{
    node->right = m_freeList;
    m_freeList = node;
}

// Empties the tree but keeps its nodes on the free list for reuse. DestroySubtree leaves count and
// header as they were, so the reset has to follow it.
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

// Clear moves the live nodes to the free list, so releasing the list must come second to return
// them as well.
void FbxGenericTree::Destroy()
{
    Clear();
    ReleaseFreeNodes();
}

void FbxGenericTree::Assign(const FbxGenericTree& other)
{
    // Without this check, self-assignment would clear the source before it was copied.
    if (this == &other) return;
    Clear();
    if (m_ops != other.m_ops) {
        // Recycled nodes may be too small for the other table's layout.
        ReleaseFreeNodes();
        m_ops = other.m_ops;
    }
    const bool hasValue = m_ops->CopyValue != nullptr;
    for (FbxGenericTreeNode* node = other.Begin(); node != other.End(); node = Next(node)) {
        // The source is walked in order, so each entry belongs at the end and skips the descent.
        // Inserting as equal keeps duplicates and their order.
        InsertEqualHint(End(), other.KeyOf(node), hasValue ? other.ValueOf(node) : nullptr);
    }
}

// Destroys both subtrees before the node itself, because recycling overwrites the right link that
// leads to one of them. No balance or count is maintained on the way.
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

// Finds the first node not less than the key, or the end. With root 20 and children 10 and 30, key
// 15 records 20, goes left to 10, then right to null, and returns 20.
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

// Finds the first node greater than the key, or the end. In a tree of 10, 20 and 30, key 20 gives
// 30 here where the lower bound gives 20, so the two enclose the equivalent entries.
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

// Walks down to the empty link where the key belongs, returning true for the left side and storing
// its owner in parent. An empty tree yields the header and true. Equivalents are not reported;
// InsertUnique checks for them.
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

// Rounds up to a multiple of the pointer alignment: with 8-byte alignment, 41 becomes (41 + 7) / 8
// * 8 = 48.
constexpr int32_t RoundToPointer(std::size_t size)
{
    return static_cast<int32_t>((size + alignof(void*) - 1) / alignof(void*) * alignof(void*));
}

// The arguments address the storage holding the pointers, so the pointers are copied out first and
// compared as numbers.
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

// Orders by the first coordinate, then the second: (1, 5) precedes (1, 7), and both precede (2,
// 0). There is no tolerance, so points that differ in the last bit are separate keys.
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

// Entries are positional. The two null ones are the destroy callbacks, not needed for plain
// pointers: the tree does not own what they refer to.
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

// A value created without a source starts as false, so At on a new key yields a cleared flag.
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

// A set has keys but no values: with neither a copy nor a default callback, Link writes the key
// alone and Assign passes null values.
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
