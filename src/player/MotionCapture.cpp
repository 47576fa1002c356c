// The player's motion-capture start: the project's MotiveSettings name the
// server (empty: look for one), the local address and the data port; the
// command line may name the server's command port.
#include "player/Application.h"

#include "core/system/NatNetManager.h"

namespace Tessarine::FXApplication {

void Application::StartMotionCapture()
{
    const FXBase::Settings& settings = m_projectSettings;
    Core::NatNetManager* manager = Core::NatNetManager::m_instance;
    if (!settings.m_motiveEnabled || !manager || m_motionCaptureWorker.joinable()) return;
    manager->SetServerCommandPort(uint16_t(m_launchSettings.m_natNetCommandPort));
    const std::string server = settings.m_motiveServerAddr, local = settings.m_motiveLocalAddr;
    const int32_t port = settings.m_motivePort;
    m_motionCaptureWorker = std::thread([manager, server, local, port] {
        if (manager->Init() == 0) manager->Connect(server, local, port);
    });
}

void Application::StopMotionCapture()
{
    Core::NatNetManager* manager = Core::NatNetManager::m_instance;
    if (!m_motionCaptureWorker.joinable()) return;
    if (manager) manager->CancelWaits();
    m_motionCaptureWorker.join();
    if (manager) manager->Shutdown();
}

} // namespace Tessarine::FXApplication
