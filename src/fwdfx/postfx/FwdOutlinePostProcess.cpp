#include "fwdfx/postfx/FwdOutlinePostProcess.h"

#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdOutlinePostProcess::FwdOutlinePostProcess()
{
    // A slider hint only: the value is not clamped.
    if (auto* depth = dynamic_cast<FXBase::PropertyNumber*>(FindProperty("Attributes", "Depth Threshold")))
        depth->SetMaxValue(5.0f);
}

} // namespace Tessarine::FwdFX
