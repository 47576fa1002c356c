#pragma once
// A named group of properties with sub-groups, owned by a property manager.
// Reports the same tree-node type as the property manager.

#include "core/system/RefCounter.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Property;
class PropertyManager;

class PropertyGroup : public Core::RefCounter, public TreeNode {
public:
    PropertyGroup() = default;
    ~PropertyGroup() override;

    int GetTreeNodeType() const override { return TREENODE_PROPERTYMANAGER; }
    // Visits the group, then each property, then each sub-group.
    void Accept(TreeNodeIterator* iterator) override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    PropertyManager* GetManager() const { return m_manager; }
    // Older names of the group, no duplicates.
    void AddAlias(const std::string& name);
    bool HasAlias(const std::string& name) const;
    PropertyGroup* FindSubGroupByAlias(const std::string& name) const;
    void SetManager(PropertyManager* manager);

    bool m_expanded = false;
    bool m_visible = true;

    // Takes over the caller's reference.
    void AddProperty(Property* property);
    // False when absent; otherwise clears the property's parent group and
    // erases it keeping the order of the others. The reference stays with
    // the caller (RemoveAndReleaseProperty drops it).
    bool RemoveProperty(Property* property);
    bool RemoveAndReleaseProperty(Property* property);
    int32_t GetNumProperties() const { return int32_t(m_properties.size()); }
    // Null (and a log record) for an index out of range.
    Property* GetProperty(int32_t index) const;
    Property* FindProperty(const std::string& name) const;
    Property* FindPropertyByAlias(const std::string& name) const;

    // Takes over the caller's reference.
    void AddSubGroup(PropertyGroup* group);
    int32_t GetNumGroups() const { return int32_t(m_groups.size()); }
    PropertyGroup* GetGroup(int32_t index) const;
    PropertyGroup* FindSubGroup(const std::string& name) const;

    // Appends every property: own ones first, then the sub-groups'.
    void CollectProperties(std::vector<Property*>& properties) const;
    // Evaluates every property at the time and applies it.
    void Evaluate(double time);
    void ResetTrackState();

    // Copies into the destination's top-level group of the same name,
    // property k to property k and sub-group k to sub-group k; a group the
    // destination lacks is created there empty.
    bool CopyTo(PropertyManager* source, PropertyManager* destination, int32_t mode, void* context);
    // Copies into same-named groups and properties that the destination
    // already has (destinationGroup null: its top-level group of this name).
    bool CopyAsInstanceTo(PropertyGroup* destinationGroup, PropertyManager* source,
                          PropertyManager* destination, int32_t mode, void* context);

private:
    std::string m_name;
    std::vector<std::string> m_aliases;
    PropertyManager* m_manager = nullptr;
    std::vector<Property*> m_properties;
    std::vector<PropertyGroup*> m_groups;
};

} // namespace Tessarine::FXBase
