#include "player/Client.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/LogMessage.h"
#include "platform/window/WindowSystem.h"
#include "player/SdlSetupDialog.h"
#include "player/SetupDialog.h"

#include <SDL.h>

namespace Tessarine::Corvel {

namespace {
constexpr const char* kSource = "Setup";
}

Client::Client() { m_loadingScreenEnabled = true; }

bool Client::CanShowWindows() const
{
    return Platform::HasDisplay() && !m_launchSettings.m_automatedTesting && Platform::InitWindowSystem();
}

void Client::ShowMessageBox(const std::string& text)
{
    Application::ShowMessageBox(text);
    if (CanShowWindows())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kMessageBoxTitle, text.c_str(), nullptr);
}

void Client::ShowShaderModelError()
{
    std::string text = kShaderModelMessage;
    Application::ShowMessageBox(text);
    if (CanShowWindows())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kShaderModelTitle, text.c_str(), nullptr);
}

int32_t Client::ShowSetupDialog(FXApplication::LaunchSettings& settings)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!device) {
        TESS_LOG(2, kSource, "Core::BaseRenderDevice::GetInstance()") << "";
        return FXApplication::SetupDialog::kExit;
    }
    DynamicArray<Core::AdapterInfo> adapters;
    device->EnumDevices(adapters, settings.m_enumerateFlag);
    if (!CanShowWindows()) {
        // No one to ask: choose as "+nosetup" does.
        FXApplication::SetupDialog::ChooseDisplaySettings(settings, adapters, -1, -1);
        return FXApplication::SetupDialog::kRun;
    }
    return FXApplication::SdlSetupDialog::Show(settings, adapters);
}

} // namespace Tessarine::Corvel
