// The input devices' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/fields/PressureFloorGrid.h"
#include "fwd/input/PressureFloorHandler.h"

namespace Tessarine::Fwd::FamilyHooks {

// Advances the floor to the document time before reading it, so size, pressure and motion belong
// to the same moment. Without a handler, or when the advance fails, the caller's grid is left
// untouched.
bool ReadPressureFloor(double documentSeconds, PressureFloorGrid& out)
{
    PressureFloorHandler* handler = PressureFloorHandler::Get();
    if (!handler || !handler->Advance(documentSeconds)) return false;
    out.m_width = handler->GetWidth();
    out.m_height = handler->GetHeight();
    out.m_pressure = handler->GetPressure();
    out.m_motion = handler->GetMotion();
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
