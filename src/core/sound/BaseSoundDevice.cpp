/*
 * Publishes the most recently constructed sound device through a global pointer, which that
 * device's destructor clears.
 */
#include "core/sound/BaseSoundDevice.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

BaseSoundDevice* g_soundDevice = nullptr;

BaseSoundDevice::BaseSoundDevice()
{
    if (g_soundDevice)
        TESS_LOG(2, "System\\BaseSoundDevice", "g_soundDevice == 0") << "soundDevice singleton already initialised";
    g_soundDevice = this;
}

BaseSoundDevice::~BaseSoundDevice()
{
    // A replaced device, destroyed late, must not clear its successor's pointer.
    if (g_soundDevice == this) g_soundDevice = nullptr;
}

} // namespace Tessarine::Core
