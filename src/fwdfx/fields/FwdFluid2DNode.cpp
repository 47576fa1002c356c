/*
 * Evaluates a changed property at time 0 before the base class handles the change; activation
 * always reports success.
 */
#include "fwdfx/fields/FwdFluid2DNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdFluid2DNode::Activate()
{
    FwdBaseNode::Activate();
    return true;
}

int FwdFluid2DNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property) property->Evaluate(0.0f, true);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
