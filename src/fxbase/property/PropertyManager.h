#pragma once
// The settings of a document object (a node, a resource importer, a time
// segment, the output-feed manager, a property modifier): an ordered list
// of named property groups. Node types register their properties through
// the add-property helpers, each bound to a member that receives the value
// whenever the manager is evaluated; registration order is document order.
// The manager is also where its owner answers questions about its
// properties (DescribeProperty) and hears of changed ones
// (OnPropertyChanged). It lives inside its owner and is not
// reference-counted; it holds one reference to each of its groups.

#include "fxbase/application/TreeNode.h"
#include "fxbase/property/PropertyGroup.h"
#include "platform/os/Prefetch.h"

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
    // Does nothing in the base.
    virtual int OnPropertyChanged(Property* property);

    Node* GetOwnerNode() const { return m_ownerNode; }
    void SetOwnerNode(Node* node) { m_ownerNode = node; }
    PropertyModifier* GetOwnerModifier() const { return m_ownerModifier; }
    void SetOwnerModifier(PropertyModifier* modifier) { m_ownerModifier = modifier; }

    // --- groups -----------------------------------------------------------

    // Appends and adds a reference; the group and its sub-groups take this
    // manager.
    bool AddGroup(PropertyGroup* group);
    // Without dropping the reference; false when absent.
    bool RemoveGroup(PropertyGroup* group);
    bool RemoveAndReleaseGroup(PropertyGroup* group);
    void RemoveAllGroups();
    int32_t GetNumGroups() const { return int32_t(m_groups.size()); }
    // Null (and a log record) for an index out of range.
    PropertyGroup* GetGroup(int32_t index) const;
    // The first top-level group of exactly that name (sub-groups are not
    // searched).
    PropertyGroup* FindGroup(const std::string& name) const;
    PropertyGroup* FindGroupByAlias(const std::string& name) const;
    // The common property look-up: the group by name, then its property.
    Property* FindProperty(const std::string& groupName, const std::string& propertyName) const;
    // Depth first: each group's own properties, then its sub-groups'.
    void CollectProperties(std::vector<Property*>& properties) const;
    // Lets the groups' lists go of the room they grew beyond their
    // properties: a node type calls it once its properties are declared
    // (a document holds tens of thousands of nodes). More properties added
    // later grow the lists again as before.
    void ShrinkPropertyLists();
    // Older names, consulted by the streaming document reader.
    void AddGroupAlias(const std::string& groupName, const std::string& alias);
    void AddPropertyAlias(const std::string& groupName, const std::string& name, const std::string& alias);

    // --- registration: how node types add their properties ---------------
    // Each creates the property, lets it read its default text, binds it to
    // the member (null: unbound) and appends it to the first top-level group
    // of that name, which is created when missing.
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

    // --- evaluation --------------------------------------------------------

    // Every property takes its value at the time (hundredths of a second)
    // and applies it to its member; the second value is not used.
    void EvaluateProperties(float time, float second);
    // Asks for the lines an evaluation reads first: the plan's runs and the
    // first two lines of its words. The pass over a layer's nodes asks a few
    // nodes ahead (the manager's own words must be there by then).
    void PrefetchEvaluation() const
    {
        if (m_plan.runs.empty() || (m_plan.keptOnly && !m_plan.keptPending)) return;
        Platform::Prefetch(m_plan.runs.data());
        Platform::Prefetch(m_plan.words.data());
        Platform::Prefetch(m_plan.words.data() + 16);
    }
    // The manager's own words, which PrefetchEvaluation reads.
    void PrefetchPlanWords() const { Platform::Prefetch(&m_plan); }
    // Something one of the groups writes when evaluated may have changed.
    void InvalidateEvaluation() { m_planned = false; }
    // See PropertyGroup::RewriteEvaluation.
    void RewriteEvaluation(const Property* property, const std::vector<uint32_t>& words)
    {
        if (m_planned && !m_plan.Rewrite(property, words)) m_planned = false;
    }
    // Releases the hold of every keyframe track.
    void ReleaseHolds();

    // --- document ------------------------------------------------------------

    // The PropertyManager element.
    bool Save(SaveContext* context);
    // Fills the registered groups and properties by name from the load
    // context's current element (a tree reader; aliases are not consulted).
    bool Load(LoadContext* context);

protected:
    // The default answers that nodes and modifiers share: channel names
    // (the property's name for one channel, else "ch-1", "ch-2"...), an
    // empty list of choices, the widget kind, request 5, no resource types
    // and 16 grey swatches. False for any other code.
    bool DescribeCommonRequest(PropertyRequest& request);
    // Offers the manager itself, then its groups (the node walk uses it).
    void AcceptPropertyManager(TreeNodeIterator* iterator);

private:
    // The first top-level group of that name, created when missing.
    PropertyGroup* ObtainGroup(const std::string& name);
    PropertyGroup* ObtainSubGroup(const std::string& groupName, const std::string& subGroupName);

    // Whether the plan stands, then the plan: every group's evaluation
    // steps in turn, made again after a change. An evaluation reads the
    // flag and the plan's first two vectors, which lie in one cache line.
    bool m_planned = false;
    PropertyGroup::EvaluationPlan m_plan;
    std::vector<PropertyGroup*> m_groups;
    Node* m_ownerNode = nullptr;
    PropertyModifier* m_ownerModifier = nullptr;
};

} // namespace Tessarine::FXBase
