/*
 * Evaluates the changed property first, then hands the text of the first row to the run-time node
 * as its address.
 */
#include "fwdfx/modifiers/FwdOSCTextStringNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

int FwdOSCTextStringNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        property->Evaluate(0.0f, true);
        if (property->GetName() == kTextChannelName) m_node.SetAddress(RowValues().m_texts[0].c_str());
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
