#include "fwdfx/input/FwdOSCOutputNode.h"

#include "fxbase/property/PropertyString.h"

namespace Tessarine::FwdFX {

int FwdOSCOutputNode::OnPropertyChanged(FXBase::Property* property)
{
    // The member takes the text at the next evaluation: the property has it now.
    if (auto* text = dynamic_cast<FXBase::PropertyString*>(property); text && text->GetName() == kChannelName)
        m_node.SetAddress(text->GetValue());
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
