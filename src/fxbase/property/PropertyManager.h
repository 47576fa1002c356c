#pragma once
// The named, animatable settings of a node (or of a sub-node record): an
// ordered list of property groups. The node type registers its properties;
// every frame the node evaluates them into the members they are bound to.

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class LoadContext;
class Node;
class Property;
class PropertyGroup;
class PropertyModifier;
class PropertyNumber;
class PropertyRequest;
class PropertyResource;
class PropertyString;
class Resource;
class SaveContext;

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
    PropertyModifier* GetOwnerModifier() const { return m_ownerModifier; }
    void SetOwnerModifier(PropertyModifier* modifier) { m_ownerModifier = modifier; }

    // --- registration: how node types add their properties ---------------
    // Each creates the property, lets it read its default text, binds it to
    // the member (null: unbound) and appends it to the first top-level group
    // of that name, which is created when missing. Registration order is
    // document order.
    PropertyNumber* AddIntProperty(const std::string& groupName, const std::string& name,
                                   const std::string& defaultText, int* member);
    PropertyNumber* AddFloatProperty(const std::string& groupName, const std::string& name,
                                     const std::string& defaultText, float* member);
    PropertyString* AddStringProperty(const std::string& groupName, const std::string& name,
                                      const std::string& defaultText, std::string* member);
    PropertyResource* AddResourceProperty(const std::string& groupName, const std::string& name,
                                          const std::string& defaultText, Resource** member);
    // An unbound integer property with the default "0".
    PropertyNumber* AddPlainIntProperty(const std::string& groupName, const std::string& name);
    // The same inside the first sub-group of that name of the group (both
    // created when missing).
    PropertyNumber* AddSubGroupIntProperty(const std::string& groupName, const std::string& subGroupName,
                                           const std::string& name, const std::string& defaultText, int* member);
    PropertyNumber* AddSubGroupFloatProperty(const std::string& groupName, const std::string& subGroupName,
                                             const std::string& name, const std::string& defaultText,
                                             float* member);
    PropertyString* AddSubGroupStringProperty(const std::string& groupName, const std::string& subGroupName,
                                              const std::string& name, const std::string& defaultText,
                                              std::string* member);
    PropertyResource* AddSubGroupResourceProperty(const std::string& groupName, const std::string& subGroupName,
                                                  const std::string& name, const std::string& defaultText,
                                                  Resource** member);
    // Takes over the property's creation reference.
    bool AddProperty(const std::string& groupName, Property* property);
    bool AddSubGroupProperty(const std::string& groupName, const std::string& subGroupName, Property* property);
    // The slider range of a number property; nothing for other kinds.
    void SetNumberRange(const std::string& groupName, const std::string& name, float minimum, float maximum);

    // Older names, consulted by the streaming document reader.
    PropertyGroup* FindGroupByAlias(const std::string& name) const;
    void AddGroupAlias(const std::string& groupName, const std::string& alias);
    void AddPropertyAlias(const std::string& groupName, const std::string& name, const std::string& alias);

    // The PropertyManager element (writer) and its tree reader, which
    // fills the registered groups and properties by name.
    bool Save(SaveContext* context);
    bool Load(LoadContext* context);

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
    PropertyModifier* m_ownerModifier = nullptr;
    std::vector<PropertyGroup*> m_groups;
};

} // namespace Tessarine::FXBase
