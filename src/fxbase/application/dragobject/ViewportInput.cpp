/*
 * Looks a key code up by linear search; adding one twice changes nothing.
 */
#include "fxbase/application/dragobject/ViewportInput.h"

#include <algorithm>

namespace Tessarine::FXBase {

bool ViewportInput::IsKeyHeld(int32_t code) const
{
    return std::find(m_keysHeld.begin(), m_keysHeld.end(), code) != m_keysHeld.end();
}

} // namespace Tessarine::FXBase
