#include "fxbase/property/PropertyString.h"

namespace Tessarine::FXBase {

PropertyString::PropertyString(const std::string& name, const std::string& defaultText)
{
    SetName(name);
    SetDefaultText(defaultText);
    m_value = defaultText;
}

bool PropertyString::Evaluate(double, bool)
{
    return true;
}

bool PropertyString::CopyValuesFrom(const Property& source)
{
    if (source.GetKind() != KIND_STRING) return false;
    m_value = static_cast<const PropertyString&>(source).m_value;
    return true;
}

bool PropertyString::FromText(const char* text)
{
    m_value = text ? text : "";
    return true;
}

bool PropertyString::ToText(std::string& text) const
{
    text = m_value;
    return true;
}

} // namespace Tessarine::FXBase
