#include "d3d11/NCAMHandler.h"

#include "core/system/NCAMManager.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kNCAMHandlerSource = "NCAMHandler";
} // namespace

NCAMHandler::NCAMHandler() : SingleDeviceHandler(kNCAMHandlerSource) {}

void NCAMHandler::ReportIfUnavailable()
{
    SingleDeviceHandler::ReportIfUnavailable(Core::NCAMManager::m_instance != nullptr,
                                             "NCAM camera tracking: not available");
}

} // namespace Tessarine::D3D11
