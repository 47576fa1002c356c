#pragma once
// The material settings of a drawing node: one named property group with
// the material vocabulary (colours, shading factors, texture maps, flags,
// texture mapping and sampling), bound to members of this record, pushed
// into the run-time material and described to the editor. Node types embed
// the record, call AddProperties in their constructor, UpdateEnvelopes
// whenever they apply their properties, and forward their describe requests
// and property-change notifications to it.

#include "fxbase/effect/MaterialTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Effect;
class Property;
class PropertyGroup;
class PropertyRequest;
class Resource;

class MaterialPropertyGroup {
public:
    static constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    static constexpr const char* kShaderResourceClassId = "E7D95F1F-F293-4266-B369-EC3C5865317C";

    MaterialPropertyGroup();
    ~MaterialPropertyGroup();
    MaterialPropertyGroup(const MaterialPropertyGroup&) = delete;
    MaterialPropertyGroup& operator=(const MaterialPropertyGroup&) = delete;

    // Creates the group named groupName with the material's properties,
    // defaults from the material when one is given, as a sub-group of parent
    // or else a top-level group of the owner.
    void AddProperties(Effect* owner, const char* groupName, PropertyGroup* parent, const MaterialDefaults* defaults);
    // Evaluates the group at time 0 and pushes it into the material.
    void UpdateEnvelopes(Effect* owner, MaterialTarget* material);
    // True when answered.
    bool DescribeProperty(PropertyRequest& request);
    // Assigning a normal map while normal mapping is off switches on
    // tangent-space normal mapping.
    void OnPropertyChanged(Property* property);
    // The values of every property of the other group into the same-named
    // properties of this one.
    void CopyFrom(const MaterialPropertyGroup& other);

    // The group, the owner and the material all exist; each missing one is
    // reported (material and line groups alike).
    static bool CanUpdate(const PropertyGroup* group, const Effect* owner, const MaterialTarget* material);

    const std::string& GetName() const { return m_name; }
    PropertyGroup* GetGroup() const { return m_group; }
    // The member of a number property (first channel), 0 for an unknown name.
    float GetValue(const char* name) const;
    Resource* GetResource(const char* name) const;

private:
    struct Value {
        float m_floats[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int m_int = 0;
        Resource* m_resource = nullptr;
    };
    Value* Find(const char* name);
    const Value* Find(const char* name) const;
    // The current value of one of the group's own number properties.
    float PropertyValue(const char* name) const;

    std::string m_name;
    PropertyGroup* m_group = nullptr; // one reference
    std::vector<Value> m_values;      // by row of the property table
};

} // namespace Tessarine::FXBase
