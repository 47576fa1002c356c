#include "player/Client.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/LogMessage.h"
#include "platform/window/WindowSystem.h"
#include "player/SdlSetupDialog.h"
#include "player/SetupDialog.h"

#include <SDL.h>

namespace Tessarine::Corvel {

namespace {
constexpr const char* kClientSource = "Setup";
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
        TESS_LOG(2, kClientSource, "Core::BaseRenderDevice::GetInstance()") << "";
        return FXApplication::SetupDialog::kExit;
    }
    // The displays are listed once the window system is up: before it only
    // the headless stand-in desktop is known, and the dialog would offer it
    // and centre the window on it.
    const bool canShow = CanShowWindows();
    Platform::InitWindowSystem();
    DynamicArray<Core::AdapterInfo> adapters;
    device->EnumDevices(adapters, settings.m_enumerateFlag);
    if (!canShow) {
        // No one to ask: choose as "+nosetup" does.
        FXApplication::SetupDialog::ChooseDisplaySettings(settings, adapters, -1, -1);
        return FXApplication::SetupDialog::kRun;
    }
    const std::string& wanted = m_projectSettings.m_exportedPlaybackDevice;
    return FXApplication::SdlSetupDialog::Show(settings, adapters, wanted);
}

} // namespace Tessarine::Corvel
