#include "player/SdlSetupDialog.h"

#include "core/system/LogMessage.h"
#include "player/LaunchSettings.h"
#include "player/SetupDialog.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSource = "Setup";

enum Button { kButtonRun = 1, kButtonExit = 2, kButtonAdapter, kButtonResolution, kButtonFullscreen,
              kButtonVSync, kButtonLooped, kButtonAudio, kButtonNoSound };

std::string Describe(const SetupDialog& dialog)
{
    auto entry = [](const std::vector<std::string>& list, int32_t index) {
        return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::string("-");
    };
    std::string text;
    text += "Video\n";
    text += "  Device: " + entry(dialog.m_adapterEntries, dialog.m_adapter) + "\n";
    text += "  Display: " + entry(dialog.m_displayEntries, dialog.m_display) + "\n";
    text += std::string("  Resolution: ") + SetupDialog::kResolutions[dialog.m_resolution] + "\n";
    text += std::string("  Monitor Aspect Ratio: ") + SetupDialog::kAspects[dialog.m_aspect] + "\n";
    text += std::string("  Fullscreen: ") + (dialog.m_fullscreen ? "on" : "off") + "\n";
    text += std::string("  VSync: ") + (dialog.m_verticalSync ? "on" : "off") + "\n";
    text += std::string("  Play Looped: ") + (dialog.m_looping ? "on" : "off") + "\n";
    text += "Audio\n";
    text += "  Device: " + entry(dialog.m_audioEntries, dialog.m_audio) + "\n";
    text += std::string("  No Sound: ") + (dialog.m_noSound ? "on" : "off") + "\n";
    text += "Webcam\n";
    text += "  Device: " + entry(dialog.m_webcamEntries, dialog.m_webcam) + "\n";
    return text;
}

} // namespace

int32_t SdlSetupDialog::Show(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters)
{
    int32_t monitorWidth = 0, monitorHeight = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        monitorWidth = mode.w;
        monitorHeight = mode.h;
    }

    std::vector<SetupDialog::AudioDevice> audioDevices;
    bool audioListed = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        audioListed = true;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            audioDevices.push_back({name ? name : "", i + 1});
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SetupDialog dialog;
    dialog.Initialise(settings, adapters, monitorWidth, monitorHeight, audioListed ? &audioDevices : nullptr);

    for (;;) {
        const std::string text = Describe(dialog);
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kButtonExit, "Exit"},
            {0, kButtonNoSound, "No Sound"},
            {0, kButtonAudio, "Audio"},
            {0, kButtonLooped, "Play Looped"},
            {0, kButtonVSync, "VSync"},
            {0, kButtonFullscreen, "Fullscreen"},
            {0, kButtonResolution, "Resolution"},
            {0, kButtonAdapter, "Device"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kButtonRun, "Run"},
        };
        SDL_MessageBoxData data = {};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.title = settings.m_windowTitle.c_str();
        data.message = text.c_str();
        data.numbuttons = int(sizeof(buttons) / sizeof(buttons[0]));
        data.buttons = buttons;
        int pressed = kButtonExit;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            TESS_LOG(2, kSource, "false") << "unable to show the setup dialog: " << SDL_GetError();
            return SetupDialog::kExit;
        }
        switch (pressed) {
        case kButtonRun: {
            int32_t desktopWidth = monitorWidth, desktopHeight = monitorHeight;
            dialog.ApplyRun(settings, desktopWidth, desktopHeight);
            return SetupDialog::kRun;
        }
        case kButtonAdapter:
            if (!dialog.m_adapterEntries.empty())
                dialog.m_adapter = (dialog.m_adapter + 1) % int32_t(dialog.m_adapterEntries.size());
            break;
        case kButtonResolution: dialog.m_resolution = (dialog.m_resolution + 1) % SetupDialog::kNumResolutions; break;
        case kButtonFullscreen: dialog.m_fullscreen = !dialog.m_fullscreen; break;
        case kButtonVSync: dialog.m_verticalSync = !dialog.m_verticalSync; break;
        case kButtonLooped: dialog.m_looping = !dialog.m_looping; break;
        case kButtonAudio:
            if (!dialog.m_audioEntries.empty())
                dialog.m_audio = (dialog.m_audio + 1) % int32_t(dialog.m_audioEntries.size());
            dialog.m_audioAutodetect = false;
            break;
        case kButtonNoSound: dialog.m_noSound = !dialog.m_noSound; break;
        default: return SetupDialog::kExit;
        }
    }
}

} // namespace Tessarine::FXApplication
