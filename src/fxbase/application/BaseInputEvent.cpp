#include "fxbase/application/BaseInputEvent.h"

#include "core/system/RefCounter.h"

namespace Tessarine::FXBase {

BaseInputEvent::~BaseInputEvent()
{
    for (Entry& entry : m_entries)
        if (entry.object) entry.object->Release();
}

} // namespace Tessarine::FXBase
