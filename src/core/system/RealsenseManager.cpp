#include "core/system/RealsenseManager.h"

#include "core/system/LogMessage.h"
#include "core/system/RealsenseInstance.h"

namespace Tessarine::Core {

namespace {
const char* const kSource = "System\\RealsenseManager";
} // namespace

RealsenseManager* RealsenseManager::m_instance = nullptr;

RealsenseManager::RealsenseManager() : m_recorder(kSource) { m_instance = this; }

RealsenseManager::~RealsenseManager()
{
    Shutdown();
    if (m_instance == this) m_instance = nullptr;
}

int32_t RealsenseManager::Init(int32_t mode, int32_t value)
{
    if (m_initialised) return 0;
    m_mode = mode;
    m_value = value;
    TESS_LOG(LogLevel::Warning, kSource, "") << "Realsense: not available";
    return kNotAvailable;
}

int32_t RealsenseManager::Init(int32_t mode, int32_t value, RealsenseLibrary* library)
{
    if (m_initialised) return 0;
    if (!library) return Init(mode, value);
    m_mode = mode;
    m_value = value;
    for (int32_t i = 0; i < library->GetDeviceCount(); ++i) {
        auto instance = std::make_unique<RealsenseInstance>(this);
        if (instance->Initialise(mode != 0, i, library) < 0) continue;
        m_instances.push_back(std::move(instance));
    }
    m_initialised = !m_instances.empty();
    return 0;
}

RealsenseInstance* RealsenseManager::GetInstance(uint32_t index)
{
    return index < m_instances.size() ? m_instances[index].get() : nullptr;
}

void RealsenseManager::RemoveInstance(const std::string& name)
{
    std::erase_if(m_instances, [&](const std::unique_ptr<RealsenseInstance>& i) { return i->GetName() == name; });
}

bool RealsenseManager::StartRecording(const std::string& path)
{
    if (!m_initialised || m_instances.empty() || IsRecording()) return false;
    m_recordingPath = path;
    RealsenseInstance& first = *m_instances[0];
    if (!m_recorder.Start(path, ".Realsense", first.GetDepthWidth(), first.GetDepthHeight())) return false;
    first.SetFeedsRecording(true);
    return true;
}

void RealsenseManager::StopRecording()
{
    for (const auto& instance : m_instances) instance->SetFeedsRecording(false);
    m_recorder.Stop();
}

void RealsenseManager::SignalFrame() { m_recorder.Signal(); }

void RealsenseManager::QueueRecordingFrame(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight,
                                           const uint16_t* depth, uint32_t depthWidth, uint32_t depthHeight)
{
    m_recorder.Queue(colour, colourWidth, colourHeight, depth, depthWidth, depthHeight);
}

void RealsenseManager::Shutdown()
{
    StopRecording();
    m_instances.clear();
    m_initialised = false;
}

} // namespace Tessarine::Core
