#include "fxbase/property/PropertyResource.h"

#include <cstdlib>

namespace Tessarine::FXBase {

PropertyResource::PropertyResource(const std::string& name, const std::string& defaultText)
{
    SetName(name);
    SetDefaultText(defaultText);
    FromText(defaultText.c_str());
}

bool PropertyResource::Evaluate(double, bool)
{
    return true;
}

bool PropertyResource::CopyValuesFrom(const Property& source)
{
    if (source.GetKind() != KIND_RESOURCE) return false;
    m_value = static_cast<const PropertyResource&>(source).m_value;
    return true;
}

bool PropertyResource::FromText(const char* text)
{
    if (!text) return false;
    m_value = int32_t(std::strtol(text, nullptr, 10));
    return true;
}

bool PropertyResource::ToText(std::string& text) const
{
    text = std::to_string(m_value);
    return true;
}

} // namespace Tessarine::FXBase
