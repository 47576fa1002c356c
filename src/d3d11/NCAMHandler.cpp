/*
 * Passes the handler's source name to its single-device base.
 */
#include "d3d11/NCAMHandler.h"

namespace Tessarine::D3D11 {

namespace {
constexpr const char* kNCAMHandlerSource = "NCAMHandler";
} // namespace

NCAMHandler::NCAMHandler() : SingleDeviceHandler(kNCAMHandlerSource) {}

} // namespace Tessarine::D3D11
