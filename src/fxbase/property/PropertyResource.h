#pragma once
// A resource property: the id of a resource (low 16 bits) and the index
// of one of its sub-resources (high 16 bits).

#include "fxbase/property/Property.h"

#include <string>
#include <cstdint>

namespace Tessarine::FXBase {

class PropertyResource : public Property {
public:
    PropertyResource(const std::string& name, const std::string& defaultText);

    int GetKind() const override { return KIND_RESOURCE; }
    bool Evaluate(double time, bool apply) override;
    bool CopyValuesFrom(const Property& source) override;
    bool FromText(const char* text) override;
    bool ToText(std::string& text) const override;

    // Low 16 bits: resource id; high 16 bits: sub-resource index.
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

private:
    int32_t m_value = 0;
};

} // namespace Tessarine::FXBase
