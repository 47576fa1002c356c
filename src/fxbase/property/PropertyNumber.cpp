#include "fxbase/property/PropertyNumber.h"

#include "core/system/Envelope.h"
#include "core/system/StringUtils.h"
#include "fxbase/property/CurvePoints.h"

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

PropertyNumber::PropertyNumber() = default;

bool PropertyNumber::CreateChannels(const std::string& name, const std::string& defaultText, bool integer)
{
    m_integer = integer;
    SetName(name);
    SetDefaultText(defaultText);
    m_channels.clear();
    return FromText(defaultText.c_str());
}

bool PropertyNumber::CreateInt(const std::string& name, const std::string& defaultText, int* member)
{
    m_intMember = member;
    return CreateChannels(name, defaultText, true);
}

bool PropertyNumber::CreateFloat(const std::string& name, const std::string& defaultText, float* member)
{
    m_floatMember = member;
    return CreateChannels(name, defaultText, false);
}

bool PropertyNumber::Evaluate(double, bool apply)
{
    if (!apply) return true;
    for (size_t j = 0; j < m_channels.size(); ++j) {
        if (m_intMember) m_intMember[j] = int(m_channels[j]);
        if (m_floatMember) m_floatMember[j] = float(m_channels[j]);
    }
    return true;
}

void PropertyNumber::FillEnvelope(int32_t channel, Core::Envelope* envelope)
{
    if (!envelope || channel < 0 || channel >= GetNumChannels()) return;
    envelope->SetTrackRef(nullptr, float(m_channels[size_t(channel)]), channel, 100.0f, 0.0f);
}

void PropertyNumber::FillCurvePoints(CurvePoints* points) const
{
    if (!points) return;
    const int32_t n = GetNumChannels();
    points->m_count = n < 16 ? n / 2 : CurvePoints::kMaxPoints;
    if (n < 2) return;
    for (int32_t i = 0; i < points->m_count; ++i) {
        points->m_x[i] = float(m_channels[size_t(2 * i)]);
        points->m_y[i] = float(m_channels[size_t(2 * i + 1)]);
    }
    for (int32_t i = points->m_count; i > 0 && i < CurvePoints::kMaxPoints; ++i) {
        points->m_x[i] = 1.0f;
        points->m_y[i] = float(m_channels[size_t(2 * points->m_count - 1)]);
    }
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
