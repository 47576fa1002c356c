#pragma once
// Every object of a document reports a small type id and accepts a visitor,
// which it hands to itself and then to the tree nodes it owns (depth-first,
// pre-order). Whole-document passes are written as iterators started on the
// document.

namespace Tessarine::FXBase {

class TreeNodeIterator;

// Type ids reported by GetTreeNodeType.
enum TreeNodeType {
    TREENODE_DOCUMENT = 0,
    TREENODE_SCENE = 1,
    TREENODE_LAYER = 2,
    TREENODE_NODE = 3,
    TREENODE_PROPERTYMANAGER = 4, // property groups report it too
    TREENODE_PROPERTY = 6,
    TREENODE_PROPERTYMODIFIERMANAGER = 7,
    TREENODE_PROPERTYMODIFIER = 8,
    TREENODE_RESOURCE = 9,
    TREENODE_DISPLAYGROUP = 10,
};

class TreeNode {
public:
    virtual int GetTreeNodeType() const = 0;
    // Visits this object, then what it owns. A null iterator is logged
    // ("invalid iterator") and the walk goes on as far as it can.
    virtual void Accept(TreeNodeIterator* iterator) = 0;
    // Left empty by every document class.
    virtual void OnInput(void* /*input*/) {}

protected:
    ~TreeNode() = default;
};

class TreeNodeIterator {
public:
    // Called with the tree-node view of each visited object. Iterators log
    // "invalid node" for a null node and carry on.
    virtual void Visit(TreeNode* node) = 0;
    virtual ~TreeNodeIterator() = default;
};

} // namespace Tessarine::FXBase
