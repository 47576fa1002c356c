#include "fxbase/property/PropertyNumber.h"

#include "core/system/StringUtils.h"

#include <cstdlib>

namespace Tessarine::FXBase {

PropertyNumber::PropertyNumber(const std::string& name, const std::string& defaultText, bool integer)
    : m_integer(integer)
{
    SetName(name);
    SetDefaultText(defaultText);
    m_channels.assign(1, 0.0);
    FromText(defaultText.c_str());
}

bool PropertyNumber::Evaluate(double, bool)
{
    return true;
}

bool PropertyNumber::CopyValuesFrom(const Property& source)
{
    if (source.GetKind() != KIND_NUMBER) return false;
    const auto& other = static_cast<const PropertyNumber&>(source);
    m_channels = other.m_channels;
    return true;
}

bool PropertyNumber::FromText(const char* text)
{
    if (!text) return false;
    const char* p = text;
    int32_t channel = 0;
    while (channel < kMaxChannels) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) break;
        if (channel >= int32_t(m_channels.size())) m_channels.push_back(0.0);
        m_channels[size_t(channel)] = m_integer ? double(int64_t(v)) : v;
        ++channel;
        while (*end == ' ') ++end;
        if (*end != ',') break;
        p = end + 1;
    }
    return channel > 0;
}

bool PropertyNumber::ToText(std::string& text) const
{
    text.clear();
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (i) text += ',';
        text += m_integer ? Core::FormatString("%d", int(m_channels[i]))
                          : Core::FormatString("%f", m_channels[i]);
    }
    return true;
}

double PropertyNumber::GetChannelValue(int32_t channel) const
{
    return channel >= 0 && channel < int32_t(m_channels.size()) ? m_channels[size_t(channel)] : 0.0;
}

void PropertyNumber::SetChannelValue(double value, int32_t channel)
{
    if (channel >= 0 && channel < int32_t(m_channels.size())) m_channels[size_t(channel)] = value;
}

} // namespace Tessarine::FXBase
