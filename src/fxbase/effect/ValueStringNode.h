#pragma once
// "Value As Text": a number as text, with a number of decimal places, a
// decimal point and a separator between groups of digits.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/text/ValueTextStringNode.h"

#include <string>

namespace Tessarine::FXBase {

class ValueStringNode : public StandardBuiltInNode<Scenegraph::ValueTextStringNode> {
public:
    ValueStringNode();

    void ApplyProperties(RuntimeNode* node) override;

    float m_value = 0.0f;
    int m_decimalPlaces = 4;
    std::string m_decimalPoint;
    std::string m_digitSeparator;
};

} // namespace Tessarine::FXBase
