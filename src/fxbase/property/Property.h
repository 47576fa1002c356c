#pragma once
// One named setting of a node (or of an importer, a time segment or a
// modifier): the name and its older names, the default as text, the
// keyframe track that animates it, the modifiers applied to it, its
// exposure to outside control (exported name and group, unique id, Art-Net
// DMX channel), the user range, the record flag and a few editor flags. The
// value and how it reaches the bound member belong to the three kinds:
// PropertyString (type 0), PropertyNumber (type 1) and PropertyResource
// (type 2). A property is created with one reference, which its group
// takes over.

#include "core/system/NodeMemory.h"
#include "core/system/RefCounter.h"
#include "core/system/SharedText.h"
#include "fxbase/application/TreeNode.h"
#include "fxbase/property/PropertyModifierManager.h"
#include "fxbase/property/PropertyDescriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Keyframe;
}

namespace Tessarine::FXBase {

class LoadContext;
class Node;
class PropertyGroup;
class PropertyManager;
class PropertyModifier;
class PropertyRequest;
class SaveContext;
class Property;
struct RecordedValues;

// Told of each destination property that a notifying copy has filled.
class PropertyCopyListener {
public:
    virtual void OnPropertyCopied(Property* destination) = 0;

protected:
    ~PropertyCopyListener() = default;
};

class Property : public Core::RefCounter, public TreeNode {
public:
    TESS_NODE_MEMORY

    // Property types (the PRP propertyType attribute).
    enum Kind { KIND_STRING = 0, KIND_NUMBER = 1, KIND_RESOURCE = 2 };

    Property();
    ~Property() override;

    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    int GetTreeNodeType() const override { return TREENODE_PROPERTY; }
    // Offers the property, then its modifier manager.
    void Accept(TreeNodeIterator* iterator) override;

    // --- what the kinds implement -----------------------------------------

    virtual int GetPropertyType() const = 0;
    virtual int32_t GetNumChannels() const = 0;
    // Brings the value up to date at the time (hundredths of a second) and,
    // with apply, writes it into the bound member.
    virtual void Evaluate(float time, bool apply) = 0;
    // The value as text into the buffer (truncated to its size, always
    // terminated); false when it did not fit.
    virtual bool ToText(char* buffer, int32_t size) const;
    virtual void ToString(std::string& text) const = 0;
    virtual void FromText(const char* text);
    virtual void FromString(const std::string& text) = 0;
    // Shows a number a node computed, as its "%f" text (six decimals) would.
    virtual void ShowValue(float value);
    // The bound member, null when unbound.
    virtual void* GetBoundField() const = 0;

    // The value as text.
    std::string GetValueText() const;

    // --- identity -----------------------------------------------------------

    const std::string& GetName() const { return m_descriptor.Get().m_name.Get(); }
    void SetName(const std::string& name);
    const std::string& GetDefaultText() const { return m_descriptor.Get().m_defaultText.Get(); }
    void SetDefaultText(const std::string& text);
    // Older names, no duplicates, compared exactly.
    void AddAlias(const std::string& alias);
    bool HasAlias(const std::string& name) const;
    const std::vector<std::string>& GetAliases() const { return Rare().m_aliases; }

    // What an evaluation writes may have changed (values, channels, track,
    // modifiers, default): the parent group plans its evaluation again.
    void EvaluationChanged() const;

    PropertyGroup* GetParentGroup() const { return m_parentGroup; }
    void SetParentGroup(PropertyGroup* group);
    // Parent group, then its manager, then the manager's owner node or
    // owner modifier; null when the chain breaks.
    PropertyManager* GetOwnerManager() const;
    Node* GetOwnerNode() const;
    PropertyModifier* GetOwnerModifier() const;
    // Puts the request to the owner node's manager, else to the owner
    // modifier; false without an owner or an answer.
    bool Describe(PropertyRequest& request);
    // Tells the owner node (else the owner modifier) that the property
    // changed.
    void NotifyOwner();

    // --- editor flags -------------------------------------------------------

    bool GetExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    int32_t GetEditHeight() const { return Rare().m_editHeight; }
    void SetEditHeight(int32_t height) { SetRare(&RareSettings::m_editHeight, height); }
    bool GetLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool GetGroupVisible() const { return m_groupVisible; }
    void SetGroupVisible(bool visible) { m_groupVisible = visible; }

    // --- animation ------------------------------------------------------------

    // The keyframe track (owned), null when the property is not animated.
    Core::Keyframe* GetKeyframe() const { return m_out ? m_out->m_keyframe : nullptr; }
    // Deletes the current track and takes the given one (null: none).
    void SetKeyframe(Core::Keyframe* track);
    // A new, empty track of the property's channels (at most the channels a
    // key holds). False for a property without channels.
    bool CreateKeyframes(bool axisAngle);
    // Evaluation keeps returning the current values until the hold is
    // released.
    void HoldCurrentValues();

    // The non-const form makes the manager when the property has none yet.
    PropertyModifierManager& GetModifiers();
    const PropertyModifierManager& GetModifiers() const;
    int32_t GetNumModifiers() const;

    // --- exposure to outside control -------------------------------------------

    bool IsExported() const { return m_exported; }
    // Switching on fills an empty exposed name, group name and unique id.
    void SetExported(bool exported);
    const std::string& GetExposedName() const { return Rare().m_exposedName; }
    void SetExposedName(const std::string& name) { SetRare(&RareSettings::m_exposedName, name); }
    const std::string& GetExposedGroupName() const { return Rare().m_exposedGroupName; }
    void SetExposedGroupName(const std::string& name) { SetRare(&RareSettings::m_exposedGroupName, name); }
    const std::string& GetUniqueId() const { return Rare().m_uniqueId; }
    void SetUniqueId(const std::string& id) { SetRare(&RareSettings::m_uniqueId, id); }
    // Name "::" group name "::" a new GUID.
    void RegenerateUniqueId();
    // -1 none; bit 31 set for a 16-bit channel.
    int32_t GetArtnetLocation() const { return Rare().m_artnetLocation; }
    void SetArtnetLocation(int32_t location) { SetRare(&RareSettings::m_artnetLocation, location); }
    int32_t GetSortKey() const { return Rare().m_sortKey; }
    void SetSortKey(int32_t key) { SetRare(&RareSettings::m_sortKey, key); }
    int32_t GetDmxOffset() const { return Rare().m_dmxOffset; }
    void SetDmxOffset(int32_t offset) { SetRare(&RareSettings::m_dmxOffset, offset); }
    int32_t GetDmx16() const { return Rare().m_dmx16; }
    void SetDmx16(int32_t dmx16) { SetRare(&RareSettings::m_dmx16, dmx16); }

    // --- user range and recording -------------------------------------------------

    bool GetUseUserMinMax() const { return m_useUserMinMax; }
    void SetUseUserMinMax(bool use) { m_useUserMinMax = use; }
    float GetUserMin() const { return Rare().m_userMin; }
    float GetUserMax() const { return Rare().m_userMax; }
    void SetUserMinMax(float minimum, float maximum);
    bool GetRecordValues() const { return m_recordValues; }
    void SetRecordValues(bool record) { m_recordValues = record; }

    // --- copies ---------------------------------------------------------------------

    // Everything (exposure, range, value, track, modifiers, name, flags).
    bool CopyTo(Property* destination) const;
    // Value, track, modifiers and settings; the destination is evaluated at
    // time 0 and, with notify, reported to the node.
    bool CopyToWithNotify(Node* node, Property* destination, bool notify, PropertyCopyListener* listener) const;
    // Value, track and modifiers; the manager is told.
    bool CopyToManager(PropertyManager* manager, Property* destination) const;
    // The value only (and the user range); a destination the node describes
    // as a button is not reported.
    bool CopyValueTo(Node* node, Property* destination, bool notify) const;
    // A new unbound property of the same kind and settings, one reference;
    // null for an unknown kind.
    Property* Clone() const;

    // --- document ---------------------------------------------------------------------

    // The PRP element.
    bool Save(SaveContext* context) const;
    // The PRP element from the load context's current element.
    bool Load(LoadContext* context);

protected:
    // What few properties of a document set: older names, modifiers,
    // exposure, the user range and the edit height. A property keeps them
    // in a block of their own, made on the first write that differs from
    // the defaults below; until then it reads the shared defaults. A node
    // type registers tens of properties a node, and a document holds tens
    // of thousands of nodes, almost all of them without any of this.
    struct RareSettings {
        TESS_NODE_MEMORY
        std::vector<std::string> m_aliases;
        PropertyModifierManager m_modifiers;
        std::string m_exposedName;
        std::string m_exposedGroupName;
        std::string m_uniqueId;
        int32_t m_editHeight = 100;
        int32_t m_artnetLocation = -1;
        int32_t m_sortKey = 0;
        int32_t m_dmxOffset = -1;
        int32_t m_dmx16 = 0;
        float m_userMin = -1000.0f;
        float m_userMax = -1000.0f;
    };
    // What a property holds beyond its few words, made when first needed:
    // its keyframe track, its rare settings, what a number recorded and
    // the channel values of a number of more than one channel (up to four
    // here, more in a block of their own). A setting of a "Null" has none
    // of it, and an animated one a line more.
    struct Outline {
        TESS_NODE_MEMORY
        Outline() = default;
        ~Outline();
        Outline(const Outline&) = delete;
        Outline& operator=(const Outline&) = delete;

        static constexpr uint32_t kFewValues = 4;
        float* Values() { return m_capacity > kFewValues ? m_many : m_few; }
        const float* Values() const { return m_capacity > kFewValues ? m_many : m_few; }

        Core::Keyframe* m_keyframe = nullptr;
        RareSettings* m_settings = nullptr;
        RecordedValues* m_recorded = nullptr;
        uint32_t m_count = 0;
        uint32_t m_capacity = kFewValues;
        union {
            float m_few[kFewValues] = {};
            float* m_many;
        };
    };
    Outline* GetOutline() const { return m_out; }
    Outline& OwnOutline();

    // The shared descriptor, and a change of one thing of it (the property
    // moves to the descriptor of its new content).
    const PropertyDescription& Description() const { return m_descriptor.Get(); }
    void SetDescription(const PropertyDescription& content) { m_descriptor.Set(content); }
    template <class F>
    void ChangeDescription(F&& change)
    {
        PropertyDescription content = m_descriptor.Get();
        change(content);
        m_descriptor.Set(content);
    }

    // The kind's value into a destination of the same kind (numbers: the
    // channel count and values), with the default text and (numbers) the
    // slider range when asked. Nothing for a destination of another kind.
    virtual void CopyValueInto(Property& destination, bool withDefault, bool withRange) const = 0;

private:
    void CopyExposureTo(Property& destination) const;
    // Number properties: the destination's track becomes a clone of this
    // one's (when this has one), and clones of the modifiers are appended.
    void CopyTrackTo(Property& destination) const;
    void AppendModifierClonesTo(Property& destination) const;
    bool LoadKeyframe(LoadContext* context);

    // The block, or the shared defaults when the property has none.
    const RareSettings& Rare() const;
    // The block, made when missing (a write that changes nothing leaves
    // the property without one).
    RareSettings& OwnRare();
    // Writes one setting, making the block only when the value differs
    // from what the property reads now.
    template <class T>
    void SetRare(T RareSettings::*setting, const T& value)
    {
        if (!(Rare().*setting == value)) OwnRare().*setting = value;
    }

    // A setting takes one line: the two bases' words, its descriptor, its
    // group, its outline, its flags and (numbers) its member and first
    // value.
    PropertyDescriptor m_descriptor;
    PropertyGroup* m_parentGroup = nullptr;
    Outline* m_out = nullptr;
    bool m_expanded : 1 = false;
    bool m_locked : 1 = false;
    bool m_groupVisible : 1 = false;
    bool m_exported : 1 = false;
    bool m_recordValues : 1 = false;
    bool m_useUserMinMax : 1 = false;
};

// Sets bit 7 of every double quote: 0x22 becomes 0xA2.
void EscapeQuotes(std::string& text);

} // namespace Tessarine::FXBase
