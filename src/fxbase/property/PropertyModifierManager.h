#pragma once
// The ordered modifiers of one property. Embedded in its property; owns
// its modifiers and deletes them with itself.

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {

class LoadContext;
class Property;
class PropertyModifier;
class SaveContext;
struct UpdateContext;

class PropertyModifierManager : public TreeNode {
public:
    PropertyModifierManager() = default;
    virtual ~PropertyModifierManager();

    PropertyModifierManager(const PropertyModifierManager&) = delete;
    PropertyModifierManager& operator=(const PropertyModifierManager&) = delete;

    int GetTreeNodeType() const override { return TREENODE_PROPERTYMODIFIERMANAGER; }
    // Offers the manager, then each modifier.
    void Accept(TreeNodeIterator* iterator) override;

    int32_t GetNumModifiers() const { return int32_t(m_modifiers.size()); }
    // Null (and a log record) for an index out of range.
    PropertyModifier* GetModifier(int32_t index) const;
    // Takes ownership.
    bool AddModifier(PropertyModifier* modifier);
    // Without deleting it; false when absent.
    bool RemoveModifier(PropertyModifier* modifier);
    bool RemoveAndDeleteModifier(PropertyModifier* modifier);
    // Puts the modifier directly before (or after) the target.
    bool MoveModifier(PropertyModifier* modifier, PropertyModifier* target, bool before);
    void DeleteAllModifiers();
    // The value through every modifier in order, whatever their channels.
    float ApplyModifiers(UpdateContext& context, float value) const;

    Property* GetOwnerProperty() const { return m_ownerProperty; }
    void SetOwnerProperty(Property* property) { m_ownerProperty = property; }

    // The PropertyModifierManager element with one PropertyModifier each.
    bool Save(SaveContext* context) const;
    // From the context's current element (a tree reader).
    bool Load(LoadContext* context);

private:
    // Tells the owner property that it gained or lost modifiers.
    void CountChanged() const;

    std::vector<PropertyModifier*> m_modifiers;
    Property* m_ownerProperty = nullptr;
};

} // namespace Tessarine::FXBase
