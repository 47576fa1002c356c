#include "scenegraph/text/ValueTextStringNode.h"

#include "core/system/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_valueTextStringNodeListed =
        ListParameterTable("ValueTextStringNode", kValueTextStringNodeParameters);

} // namespace

ValueTextStringNode::ValueTextStringNode()
{
    NameParameters(*this, kValueTextStringNodeParameters);
    m_value.SetFlagWord(1);
}

const char16_t* ValueTextStringNode::GetText()
{
    WidenBytes(FormatValue(m_value.GetValue()), m_text);
    return m_text.c_str();
}

std::string ValueTextStringNode::FormatValue(float v) const
{
    const int places = std::clamp(m_decimalPlaces, 0, kMaxDecimalPlaces);
    if (!std::isfinite(v))
        return Core::FormatString("%.*f", places, double(v));

    const float frac = std::fmod(std::fabs(v), 1.0f);
    std::string r = Core::FormatString("%.*f", places, double(frac));
    // "0.xxxx" rebuilt with the chosen point; with no decimals there is no
    // point to replace.
    if (m_decimalPoint != "." && r.size() >= 2 && r[1] == '.')
        r = "0" + m_decimalPoint + r.substr(2);

    // The integer part of any finite float is below 2^128.
    unsigned __int128 n = static_cast<unsigned __int128>(std::trunc(std::fabs(v)));
    if (n != 0) {
        r.erase(0, 1);
        bool first = true;
        while (n != 0) {
            if (!first)
                r = m_digitSeparator + r;
            first = false;
            const unsigned group = static_cast<unsigned>(n % 1000);
            n /= 1000;
            r = Core::FormatString(n != 0 ? "%03u" : "%u", group) + r;
        }
    }
    if (v < 0.0f)
        r = "-" + r;
    return r;
}

} // namespace Tessarine::Scenegraph
