#include "core/system/Realsense2Manager.h"

#include "core/system/Realsense2Instance.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>

namespace Tessarine::Core {

Realsense2Manager* Realsense2Manager::m_instance = nullptr;

Realsense2Manager::Realsense2Manager() : m_recorder("System\\Realsense2Manager") { m_instance = this; }

Realsense2Manager::~Realsense2Manager()
{
    Shutdown();
    if (m_instance == this) m_instance = nullptr;
}

int32_t Realsense2Manager::Init(int32_t mode, int32_t value)
{
    if (m_initialised) return 0;
    Platform::OutputDebugString("Failed to load Realsense2.dll\n");
    m_mode = mode;
    m_value = value;
    return kNotAvailable;
}

int32_t Realsense2Manager::Init(int32_t mode, int32_t value, Realsense2Library* library)
{
    if (m_initialised) return 0;
    if (!library) return Init(mode, value);
    m_library = library;
    m_mode = mode;
    m_value = value;
    for (uint32_t i = 0; i < library->GetDeviceCount(); ++i) {
        auto instance = std::make_unique<Realsense2Instance>(this);
        if (instance->Initialise(mode, int32_t(i), library->GetDevice(i)) < 0) {
            instance->Stop();
            continue;
        }
        m_instances.push_back(std::move(instance));
    }
    m_initialised = !m_instances.empty();
    return 0;
}

uint32_t Realsense2Manager::GetInstanceCount() const { return uint32_t(m_instances.size()); }

Realsense2Instance* Realsense2Manager::GetCamera(uint32_t index)
{
    return m_initialised && index < m_instances.size() ? m_instances[index].get() : nullptr;
}

Realsense2BaseInstance* Realsense2Manager::GetInstance(uint32_t index) { return GetCamera(index); }

void Realsense2Manager::RemoveInstance(const std::string& name)
{
    std::erase_if(m_instances, [&](const std::unique_ptr<Realsense2Instance>& i) { return i->GetName() == name; });
}

bool Realsense2Manager::StartRecording(const std::string& path)
{
    if (!m_initialised || m_instances.empty() || IsRecording()) return false;
    m_recordingPath = path;
    Realsense2Instance& first = *m_instances[0];
    if (!m_recorder.Start(path, ".Realsense2", first.GetDepthWidth(), first.GetDepthHeight())) return false;
    m_instances[0]->SetFeedsRecording(true);
    return true;
}

void Realsense2Manager::StopRecording()
{
    for (const auto& instance : m_instances) instance->SetFeedsRecording(false);
    m_recorder.Stop();
}

void Realsense2Manager::SignalFrame() { m_recorder.Signal(); }

void Realsense2Manager::QueueRecordingFrame(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight,
                                            const uint16_t* depth, uint32_t depthWidth, uint32_t depthHeight)
{
    m_recorder.Queue(colour, colourWidth, colourHeight, depth, depthWidth, depthHeight);
}

void Realsense2Manager::Shutdown()
{
    StopRecording();
    m_instances.clear();
    m_initialised = false;
    m_library = nullptr;
}

} // namespace Tessarine::Core
