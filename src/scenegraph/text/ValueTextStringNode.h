#pragma once
// Shows an animated number with a fixed count of decimals, a chosen decimal
// point and an optional separator between groups of three integer digits.
// The fraction is printed on its own, so its rounding never carries into the
// integer part (12.999 with two places shows 12.00). The integer part is
// exact for every finite float, however large.

#include "scenegraph/Envelope.h"
#include "scenegraph/text/TextStringNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class ValueTextStringNode : public WithParameters<ValueTextStringNode, TextStringNode, BaseNode> {
public:
    // Decimal places are limited to this many.
    static constexpr int32_t kMaxDecimalPlaces = 32;

    ValueTextStringNode();
    ~ValueTextStringNode() override = default;

    // Formats the current value afresh.
    const char16_t* GetText() override;

    std::string FormatValue(float value) const;

    Envelope m_value;
    std::string m_digitSeparator;
    std::string m_decimalPoint = ".";
    std::u16string m_text;
    int32_t m_decimalPlaces = 4;
};

using ValueTextStringNodeParameter = Parameter<ValueTextStringNode>;
inline constexpr ValueTextStringNodeParameter kValueTextStringNodeParameters[] = {
        ValueTextStringNodeParameter{&ValueTextStringNode::m_value, "Value", "0"},
};
constexpr const auto& ParametersOf(const ValueTextStringNode*) { return kValueTextStringNodeParameters; }

} // namespace Tessarine::Scenegraph
