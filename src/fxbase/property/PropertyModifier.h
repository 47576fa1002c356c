#pragma once
// Changes the values of a number property's channels on their way from the
// property to the member it is bound to, after the keyframes. A modifier is
// a property manager of its own settings and is created by class GUID
// through the factory manager. The base passes values through unchanged;
// modifier types override Modify.

#include "fxbase/application/Descriptors.h"
#include "fxbase/property/PropertyManager.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class LoadContext;
class PropertyModifierManager;
class SaveContext;
struct UpdateContext;

class PropertyModifier : public PropertyManager {
public:
    PropertyModifier();
    ~PropertyModifier() override;

    int GetTreeNodeType() const override { return TREENODE_PROPERTYMODIFIER; }
    // The property-manager walk, then the modifier once more.
    void Accept(TreeNodeIterator* iterator) override;
    // The modifier's answers for its own properties.
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;

    // Evaluates the modifier's own properties at time 0; run after reading.
    virtual bool Prepare();
    // The base evaluates its properties at the context's time and returns
    // the value unchanged.
    virtual float Modify(UpdateContext& context, float value);

    void SetDescriptor(const PropertyModifierDescriptor& descriptor);
    const std::string& GetClassId() const { return m_classId; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetGroupName() const { return m_group; }
    const std::string& GetDescription() const { return m_description; }

    bool GetExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }

    PropertyModifierManager* GetOwnerManager() const { return m_ownerManager; }
    void SetOwnerManager(PropertyModifierManager* manager) { m_ownerManager = manager; }

    // Bit j: the modifier changes channel j (0 to 31).
    uint32_t GetChannelMask() const { return m_channelMask; }
    void SetChannelMask(uint32_t mask) { m_channelMask = mask; }
    bool HasChannel(int32_t channel) const;
    // Channels outside 0 to 31 are ignored.
    void ToggleChannel(int32_t channel);

    // A new modifier of the same type with the same settings, or null
    // (logged) when the type cannot be created.
    PropertyModifier* Clone() const;

    bool Save(SaveContext* context) const;
    bool Load(LoadContext* context);

private:
    std::string m_classId;
    std::string m_name;
    std::string m_group;
    std::string m_description;
    bool m_expanded = false;
    PropertyModifierManager* m_ownerManager = nullptr;
    uint32_t m_channelMask = 0xFFFFFFFFu;
};

} // namespace Tessarine::FXBase
