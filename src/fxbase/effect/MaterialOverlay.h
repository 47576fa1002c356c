#pragma once
// One material of a model loaded by an object node: a material property
// group named after the material and seeded with its values, which the node
// applies to the model's parameters for that material. A new overlay takes
// the values of an existing overlay of the same material name (ignoring
// what stands before the first "." and letter case), so that settings
// survive reloading a model.

#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Effect;
class Property;
class PropertyGroup;

class MaterialOverlay {
public:
    // A property the owning node type adds to an overlay.
    struct ExtraProperty {
        std::string m_name;
        Property* m_property = nullptr; // not owned
        int32_t m_widgetKind = 0;
    };

    ~MaterialOverlay();

    // A new overlay for the material (the caller owns it); null, with a log
    // record, for a null material.
    static MaterialOverlay* Create(const MaterialDescription* material, Effect* owner, PropertyGroup* parent,
                                   const std::vector<MaterialOverlay*>& existing);
    // The material's name without everything up to its first ".".
    static std::string MatchKey(const std::string& name);

    // Pushes the group into the model's parameters for this material.
    void Apply(MaterialTarget* parameters);
    void CopyFrom(const MaterialOverlay* other);

    const std::string& GetName() const { return m_name; }
    MaterialPropertyGroup& GetGroup() { return m_group; }
    int32_t GetApplyCount() const { return m_applyCount; }
    std::vector<ExtraProperty*>& GetExtraProperties() { return m_extraProperties; }

private:
    MaterialOverlay() = default;

    std::string m_name;
    Effect* m_owner = nullptr;
    const MaterialDescription* m_material = nullptr;
    MaterialPropertyGroup m_group;
    std::vector<ExtraProperty*> m_extraProperties; // owned
    int32_t m_applyCount = 0;
};

} // namespace Tessarine::FXBase
