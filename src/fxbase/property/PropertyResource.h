#pragma once
// A resource property (type 2): a reference to a resource of the document
// by its combined id (low 16 bits the resource id, high 16 bits the id of
// one of its sub-resources, 0 for the resource itself; 0 as a whole for no
// resource). On evaluation the bound member takes the resolved resource, or
// null when there is none or it failed to load. Not animated; one channel.

#include "fxbase/property/Property.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class Resource;

class PropertyResource : public Property {
public:
    PropertyResource() = default;
    // Name, default text, id = the default read as an integer, and the
    // member (null: unbound).
    bool Create(const std::string& name, const std::string& defaultText, Resource** member);

    int GetPropertyType() const override { return KIND_RESOURCE; }
    int32_t GetNumChannels() const override { return 1; }
    void Evaluate(float time, bool apply) override;
    // The id as "%d".
    void ToString(std::string& text) const override;
    // The id read as an integer (no number: 0).
    void FromString(const std::string& text) override;
    void* GetBoundField() const override { return m_member; }

    void GetResourceId(int32_t& id) const { id = m_value; }
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

protected:
    void CopyValueInto(Property& destination, bool withDefault, bool withRange) const override;

private:
    int32_t m_value = 0;
    Resource** m_member = nullptr;
};

} // namespace Tessarine::FXBase
