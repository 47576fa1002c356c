#include "core/system/MIDIHandler.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

MIDIHandler* MIDIHandler::m_instance = nullptr;

MIDIHandler::MIDIHandler()
{
    if (m_instance)
        TESS_LOG(2, "System\\MIDIHandler", "m_instance == 0") << "a second MIDI handler replaces the first";
    m_instance = this;
}

MIDIHandler::~MIDIHandler()
{
    if (m_instance == this)
        m_instance = nullptr;
}

int32_t MIDIHandler::AddDevice()
{
    m_devices.emplace_back();
    return int32_t(m_devices.size()) - 1;
}

bool MIDIHandler::InTable(int32_t channel, int32_t controller)
{
    return channel >= 0 && channel < kChannels && controller >= 0 && controller < kControllers;
}

float MIDIHandler::GetControllerValue(int32_t device, int32_t channel, int32_t controller) const
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, controller))
        return 0.0f;
    return m_devices[size_t(device)].m_controllers[channel * kControllers + controller];
}

void MIDIHandler::SetControllerValue(int32_t device, int32_t channel, int32_t controller, float value)
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, controller))
        return;
    m_devices[size_t(device)].m_controllers[channel * kControllers + controller] = value;
}

} // namespace Tessarine::Core
