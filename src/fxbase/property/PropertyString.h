#pragma once
// A text property: the value is the text itself.

#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FXBase {

class PropertyString : public Property {
public:
    PropertyString(const std::string& name, const std::string& defaultText);

    int GetKind() const override { return KIND_STRING; }
    bool Evaluate(double time, bool apply) override;
    bool CopyValuesFrom(const Property& source) override;
    bool FromText(const char* text) override;
    bool ToText(std::string& text) const override;

    const std::string& GetValue() const { return m_value; }

private:
    std::string m_value;
};

} // namespace Tessarine::FXBase
