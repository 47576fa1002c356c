#pragma once
// A named group of properties with nested sub-groups, owned by a property
// manager. Properties and sub-groups keep their registration order; names
// need not be unique (lookups return the first match) and are compared
// exactly. Reports the same tree-node type as the property manager.

#include "core/system/NodeMemory.h"
#include "core/system/RefCounter.h"
#include "core/system/SharedText.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class LoadContext;
class Node;
class Property;
class PropertyCopyListener;
class PropertyManager;
class PropertyNumber;
class PropertyResource;
class PropertyString;
class Resource;
class SaveContext;

// The tree node's base comes first so that the two flags below lie in the
// reference counter's spare word: a node holds a few of these, and 72 bytes
// is a smaller heap block than 80.
class PropertyGroup : public TreeNode, public Core::RefCounter {
public:
    PropertyGroup() = default;
    ~PropertyGroup() override;

    PropertyGroup(const PropertyGroup&) = delete;
    PropertyGroup& operator=(const PropertyGroup&) = delete;

    int GetTreeNodeType() const override { return TREENODE_PROPERTYMANAGER; }
    // Visits the group, then each property, then each sub-group.
    void Accept(TreeNodeIterator* iterator) override;

    const std::string& GetName() const { return m_name.Get(); }
    void SetName(const std::string& name) { m_name = Core::SharedText(name); }
    bool GetExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    // Older names of the group, no duplicates.
    void AddAlias(const std::string& name);
    bool HasAlias(const std::string& name) const;

    PropertyManager* GetManager() const { return m_manager; }
    // With recursive, every sub-group below too.
    void SetManager(PropertyManager* manager, bool recursive = true);
    // A sub-group's parent (kept with the rare data: few groups are one).
    PropertyGroup* GetParent() const { return m_extra ? m_extra->m_parent : nullptr; }
    void SetParent(PropertyGroup* parent);

    // --- properties -------------------------------------------------------

    // Takes over the property's creation reference.
    bool AddProperty(Property* property);
    // Without dropping the group's reference; false when absent.
    bool RemoveProperty(Property* property);
    bool RemoveAndReleaseProperty(Property* property);
    int32_t GetNumProperties() const { return int32_t(m_properties.size()); }
    // Null (and a log record) for an index out of range.
    Property* GetProperty(int32_t index) const;
    // This group's own properties only.
    Property* FindProperty(const std::string& name) const;
    Property* FindPropertyByAlias(const std::string& name) const;
    // Create the property as the manager's helpers do and append it here.
    PropertyNumber* AddIntProperty(const std::string& name, const std::string& defaultText, int* member);
    PropertyNumber* AddFloatProperty(const std::string& name, const std::string& defaultText, float* member);
    PropertyString* AddStringProperty(const std::string& name, const std::string& defaultText, std::string* member);
    PropertyResource* AddResourceProperty(const std::string& name, const std::string& defaultText, Resource** member);

    // --- sub-groups ---------------------------------------------------------

    // Adds a reference; the sub-group takes this group's manager.
    bool AddSubGroup(PropertyGroup* group);
    bool RemoveSubGroup(PropertyGroup* group);
    bool RemoveAndReleaseSubGroup(PropertyGroup* group);
    int32_t GetNumGroups() const { return int32_t(SubGroups().size()); }
    PropertyGroup* GetGroup(int32_t index) const;
    PropertyGroup* FindSubGroup(const std::string& name) const;
    PropertyGroup* FindSubGroupByAlias(const std::string& name) const;

    // Drops every sub-group and property; with detach their owner links
    // are cleared first.
    void Clear(bool detach);

    // Own properties first, then the sub-groups', depth first.
    void CollectProperties(std::vector<Property*>& properties) const;
    // The lists, this group's and its sub-groups', without room to spare.
    void ShrinkPropertyLists();
    // Every property evaluates itself at the time and applies its value,
    // then each sub-group does the same. The second value is not used.
    void EvaluateProperties(float time, float second);
    // Something a property of the group writes when evaluated may have
    // changed: the next evaluation of this group, the groups above it and
    // its manager plans again.
    void InvalidateEvaluation();
    // Only the words of a property's channels changed, and these are its
    // new ones: plans that copy them take them in place; one that cannot
    // plans again, as after InvalidateEvaluation.
    void RewriteEvaluation(const Property* property, const std::vector<uint32_t>& words);

    // An evaluation planned in property order: a property whose evaluation
    // cannot depend on time (an own number property without track or
    // modifiers) copies the word kept for each channel into its member's
    // element; any other evaluates itself. Words bound for elements that
    // follow each other in memory make one run, so a node whose settings
    // are members side by side runs a few steps, not one a channel. A
    // member that only its property writes (PropertyNumber::KeepMember)
    // holds its words from one evaluation to the next, so its run is
    // written only when the plan is made or its words change.
    struct EvaluationRun {
        void* target = nullptr; // the first element; the property when it evaluates itself
        uint32_t count : 31;    // words written; 0 when the property evaluates itself
        uint32_t kept : 1;      // the elements hold their words until they change
        uint32_t first = 0;     // its first word; the property's place when it evaluates itself
        EvaluationRun(void* t, uint32_t c, uint32_t f, bool k = false) : target(t), count(c), kept(k), first(f) {}
    };
    struct EvaluationPlan {
        // Beside the nodes and their properties, in the node memory.
        template <class T>
        using Vector = Core::NodeMemory::Vector<T>;
        // The kept runs' words are not yet in their members: the plan is
        // new, or some of its kept words changed since its last evaluation.
        bool keptPending = true;
        // Every run is kept: an evaluation with nothing pending reads no
        // more than these words.
        bool keptOnly = true;
        Vector<EvaluationRun> runs;
        Vector<uint32_t> words;
        // Every property of the plan once, in order (read only when a plan
        // is cut short or a property's words change), with where its words
        // start and how many it has (none for a property that evaluates
        // itself).
        struct Placed {
            Property* property = nullptr;
            uint32_t first = 0;
            uint32_t count : 31 = 0;
            // Its words go to members that hold them (a kept run).
            uint32_t kept : 1 = 0;
        };
        Vector<Placed> properties;
        void Clear()
        {
            keptPending = true;
            keptOnly = true;
            runs.clear();
            words.clear();
            properties.clear();
        }
        // Puts the property's new words in place of its old ones; false
        // when it is not in the plan or has as many words no more. Only new
        // words of a kept run leave the kept runs to be written again: the
        // others are written every evaluation.
        bool Rewrite(const Property* property, const std::vector<uint32_t>& newWords);
    };
    // The steps of this group's properties, then of its sub-groups', depth
    // first: the order EvaluateProperties keeps.
    void AppendEvaluationSteps(EvaluationPlan& plan) const;
    // Runs the plan at the time. When a property's evaluation changes what
    // the plan was made from (planned turns false), the remaining
    // properties evaluate themselves.
    static void RunEvaluationSteps(EvaluationPlan& plan, float time, const bool& planned);
    // The steps the process's evaluations have taken (runs written and
    // properties evaluating themselves): a still setting takes none.
    static uint64_t GetEvaluationStepsTaken() { return s_stepsTaken; }
    // Releases the hold of every keyframe track below.
    void ReleaseHolds();

    // --- copies between managers --------------------------------------------

    // A new group of the same name holding clones of the properties.
    PropertyGroup* Clone() const;
    // Into same-named properties of the destination group.
    bool CopyValuesTo(PropertyGroup* destination) const;
    bool CopyValuesToNode(Node* node, PropertyGroup* destination) const;
    // Properties and sub-groups by name (destination null: the destination
    // node's top-level group of this name; nothing when it has none).
    bool CopyToNodeByName(PropertyGroup* destination, Node* source, Node* target, bool notify,
                          PropertyCopyListener* listener) const;
    // Into the destination node's group of this name, properties and
    // sub-groups by index; a group the destination lacks is added empty.
    bool CopyToNodeByIndex(Node* source, Node* target, bool notify, PropertyCopyListener* listener) const;
    bool CopyToGroupByIndex(PropertyGroup* destination, Node* source, Node* target, bool notify,
                            PropertyCopyListener* listener) const;
    bool CopyToManager(PropertyManager* source, PropertyManager* destination) const;
    bool CopyValuesWithNotify(Node* listener, PropertyGroup* destination) const;

    // --- document -----------------------------------------------------------

    // The GRP element with its properties and sub-groups.
    bool Save(SaveContext* context) const;
    // Fills the registered properties and sub-groups by name from the load
    // context's current element.
    bool Load(LoadContext* context);

private:
    bool CopyToManagerGroup(PropertyManager* destination, PropertyGroup& target) const;

    static inline uint64_t s_stepsTaken = 0;

    // What few groups need: a parent group, older names, sub-groups, and the plan of a
    // group that is evaluated on its own (a node's groups are planned by
    // their manager).
    struct Extra {
        PropertyGroup* m_parent = nullptr;
        std::vector<std::string> m_aliases;
        std::vector<PropertyGroup*> m_groups;
        EvaluationPlan m_plan;
    };
    Extra& OwnExtra();
    const std::vector<PropertyGroup*>& SubGroups() const { return m_extra ? m_extra->m_groups : NoSubGroups(); }
    static const std::vector<PropertyGroup*>& NoSubGroups();

    // First, in the reference counter's spare word.
    bool m_planned = false;
    bool m_expanded = true;
    // Shared with the same group of the other nodes of the type.
    Core::SharedText m_name;
    std::unique_ptr<Extra> m_extra;
    std::vector<Property*> m_properties;
    PropertyManager* m_manager = nullptr;
};

} // namespace Tessarine::FXBase
