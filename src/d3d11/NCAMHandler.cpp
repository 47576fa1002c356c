#include "d3d11/NCAMHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/NCAMManager.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kSource = "NCAMHandler";
} // namespace

NCAMHandler::NCAMHandler() : SingleDeviceHandler(kSource)
{
    if (!Core::NCAMManager::m_instance)
        TESS_LOG(Core::LogLevel::Info, kSource, "") << "NCAM camera tracking: not available";
}

} // namespace Tessarine::D3D11
