#pragma once
// The named, animatable settings of a node (or of a sub-node record): an
// ordered list of property groups. The node type registers its properties;
// every frame the node evaluates them into the members they are bound to.

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Node;
class Property;
class PropertyGroup;
class PropertyRequest;

class PropertyManager : public TreeNode {
public:
    PropertyManager() = default;
    virtual ~PropertyManager();

    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    int GetTreeNodeType() const override { return TREENODE_PROPERTYMANAGER; }
    // Offers the manager to the iterator, then each group.
    void Accept(TreeNodeIterator* iterator) override;

    // Answers the question, or false when it has no answer. The base
    // answers only the widget kind.
    virtual bool DescribeProperty(PropertyRequest& request);
    virtual int OnPropertyChanged(Property* property);

    Node* GetOwnerNode() const { return m_ownerNode; }
    void SetOwnerNode(Node* node) { m_ownerNode = node; }

    // Takes over the caller's reference.
    void AddGroup(PropertyGroup* group);
    int32_t GetNumGroups() const { return int32_t(m_groups.size()); }
    // Null (and a log record) for an index out of range.
    PropertyGroup* GetGroup(int32_t index) const;
    PropertyGroup* FindGroup(const std::string& name) const;
    Property* FindProperty(const std::string& groupName, const std::string& propertyName) const;
    void CollectProperties(std::vector<Property*>& properties) const;
    // Every property takes its value at the time and applies it; the step
    // is not used.
    void EvaluateProperties(float time, float step);
    void ClearGroups();

protected:
    // Offers the manager itself, then its groups (the node walk uses it).
    void AcceptPropertyManager(TreeNodeIterator* iterator);

private:
    Node* m_ownerNode = nullptr;
    std::vector<PropertyGroup*> m_groups;
};

} // namespace Tessarine::FXBase
