#pragma once
// The red-black balancing shared by the library's two search trees. Each side's case is written once, with the
// near and far child links as parameters, and the trees keep their own node layouts, colour encodings and root
// bookkeeping by passing a small adapter:
//
//   struct Adapter {
//       Node* Root() const;
//       // Puts `to` where `from` hangs below parent (the root slot when from is the root).
//       void ReplaceChild(Node* parent, Node* from, Node* to);
//       static bool IsRed(const Node* node);   // false for null
//       static void MakeRed(Node* node);
//       static void MakeBlack(Node* node);
//       static void CopyColour(Node* to, const Node* from);
//   };
//
// Nodes have the members parent, left and right.

namespace Tessarine::fbx::FbxRedBlack {

template <typename Node>
using Side = Node* Node::*;

template <typename Node>
constexpr Side<Node> Opposite(Side<Node> side)
{
    return side == &Node::left ? &Node::right : &Node::left;
}

// The last node reached by following one side from node (node itself when it has no child there).
template <typename Node>
Node* Outermost(Node* node, Side<Node> side)
{
    while (node->*side) node = node->*side;
    return node;
}

// Lifts the node's far child into its place (a left rotation when far is the right side); nothing without a
// far child.
template <typename Node, typename Adapter>
void Rotate(Adapter& tree, Node* node, Side<Node> far)
{
    const Side<Node> near = Opposite(far);
    Node* child = node->*far;
    if (!child) return;
    node->*far = child->*near;
    if (child->*near) (child->*near)->parent = node;
    child->parent = node->parent;
    tree.ReplaceChild(node->parent, node, child);
    child->*near = node;
    node->parent = child;
}

// Restores the colour rules after a red node was linked in.
template <typename Node, typename Adapter>
void RebalanceAfterInsert(Adapter& tree, Node* node)
{
    while (node != tree.Root() && Adapter::IsRed(node->parent)) {
        Node* parent = node->parent;
        if (parent == tree.Root()) break; // a red root: repaired below
        Node* grand = parent->parent;
        const Side<Node> near = parent == grand->left ? &Node::left : &Node::right;
        const Side<Node> far = Opposite(near);
        Node* uncle = grand->*far;
        if (Adapter::IsRed(uncle)) {
            Adapter::MakeBlack(parent);
            Adapter::MakeBlack(uncle);
            Adapter::MakeRed(grand);
            node = grand;
            continue;
        }
        if (node == parent->*far) {
            Rotate(tree, parent, far);
            node = parent;
            parent = node->parent;
        }
        Adapter::MakeBlack(parent);
        Adapter::MakeRed(grand);
        Rotate(tree, grand, near);
        break;
    }
    if (Node* root = tree.Root()) Adapter::MakeBlack(root);
}

// Restores the colour rules after a black node left the tree: node (possibly null) took its place below parent.
template <typename Node, typename Adapter>
void RebalanceAfterRemove(Adapter& tree, Node* node, Node* parent)
{
    while (node != tree.Root() && !Adapter::IsRed(node) && parent) {
        const Side<Node> near = node == parent->left ? &Node::left : &Node::right;
        const Side<Node> far = Opposite(near);
        Node* sibling = parent->*far;
        if (!sibling) break;
        if (Adapter::IsRed(sibling)) {
            Adapter::MakeBlack(sibling);
            Adapter::MakeRed(parent);
            Rotate(tree, parent, far);
            sibling = parent->*far;
        }
        if (!Adapter::IsRed(sibling->left) && !Adapter::IsRed(sibling->right)) {
            Adapter::MakeRed(sibling);
            node = parent;
            parent = node->parent;
            continue;
        }
        if (!Adapter::IsRed(sibling->*far)) {
            Adapter::MakeBlack(sibling->*near);
            Adapter::MakeRed(sibling);
            Rotate(tree, sibling, near);
            sibling = parent->*far;
        }
        Adapter::CopyColour(sibling, parent);
        Adapter::MakeBlack(parent);
        if (sibling->*far) Adapter::MakeBlack(sibling->*far);
        Rotate(tree, parent, far);
        node = tree.Root();
        break;
    }
    if (node) Adapter::MakeBlack(node);
    if (Node* root = tree.Root()) Adapter::MakeBlack(root);
}

} // namespace Tessarine::fbx::FbxRedBlack
