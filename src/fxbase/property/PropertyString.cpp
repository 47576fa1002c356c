/*
 * Holds the text apart from the bound string, which takes it at the next applied evaluation and
 * not when the text is set.
 */
#include "fxbase/property/PropertyString.h"

namespace Tessarine::FXBase {

bool PropertyString::Create(const std::string& name, const std::string& defaultText, std::string* member)
{
    SetName(name);
    SetDefaultText(defaultText);
    m_value = defaultText;
    m_member = member;
    return true;
}

void PropertyString::Evaluate(float /*time*/, bool apply)
{
    if (apply && m_member) *m_member = m_value;
}

void PropertyString::FromString(const std::string& text)
{
    m_value.clear();
    m_value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        m_value += text[i];
        // Skips the second of two adjacent carriage returns: "\r\r\n" becomes "\r\n". Three in a
        // row leave two, since the third starts a new pair.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
    }
}

void PropertyString::CopyValueInto(Property& destination, bool withDefault, bool /*withRange*/) const
{
    if (destination.GetPropertyType() != KIND_STRING) return;
    auto& text = static_cast<PropertyString&>(destination);
    if (withDefault) text.SetDefaultText(GetDefaultText());
    text.m_value = m_value;
}

} // namespace Tessarine::FXBase
