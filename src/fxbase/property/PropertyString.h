#pragma once
// A text property (type 0): a file name, a script, a caption, an address.
// Not animated; one channel. On evaluation the bound string member takes
// the value.

#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FXBase {

class PropertyString : public Property {
public:
    PropertyString() = default;
    // Name, default text, value = default text, and the member (null:
    // unbound).
    bool Create(const std::string& name, const std::string& defaultText, std::string* member);

    int GetPropertyType() const override { return KIND_STRING; }
    int32_t GetNumChannels() const override { return 1; }
    void Evaluate(float time, bool apply) override;
    void ToString(std::string& text) const override { text = m_value; }
    // Each pair of carriage returns becomes one.
    void FromString(const std::string& text) override;
    void* GetBoundField() const override { return m_member; }

    void GetValue(std::string& value) const { value = m_value; }
    const std::string& GetValue() const { return m_value; }

protected:
    void CopyValueInto(Property& destination, bool withDefault, bool withRange) const override;

private:
    std::string m_value;
    std::string* m_member = nullptr;
};

} // namespace Tessarine::FXBase
