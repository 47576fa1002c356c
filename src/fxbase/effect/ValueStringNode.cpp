/*
 * Registers a number and its text format as properties and passes them to the run-time node.
 */
#include "fxbase/effect/ValueStringNode.h"

namespace Tessarine::FXBase {

ValueStringNode::ValueStringNode()
{
    SetNodeShape(5);
    AddFloatProperty("Attributes", "Value", "0", &m_value);
    AddIntProperty("Attributes", "Num Decimal Places", "4", &m_decimalPlaces);
    AddStringProperty("Attributes", "Decimal Point", ".", &m_decimalPoint);
    AddStringProperty("Attributes", "Digit Separator", "", &m_digitSeparator);
}

void ValueStringNode::ApplyProperties(RuntimeNode* /*node*/)
{
    // The value is bound to an envelope, whereas the three format settings are plain copies that
    // stay as they are until this method runs again.
    BindEnvelope("Attributes", "Value", 0, &m_runtime.m_value);
    m_runtime.m_decimalPlaces = m_decimalPlaces;
    m_runtime.m_digitSeparator = m_digitSeparator;
    m_runtime.m_decimalPoint = m_decimalPoint;
}

} // namespace Tessarine::FXBase
