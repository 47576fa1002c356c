/*
 * Turns the project's device names and the launch settings into device numbers. Choose settles the
 * output first by the launch flags, then the capture device, and uses FindByName for both name
 * searches.
 */
#include "player/SoundDeviceChoice.h"

#include "core/system/StringUtils.h"
#include "fxbase/application/Settings.h"
#include "player/LaunchSettings.h"

namespace Tessarine::FXApplication {

int32_t SoundDeviceChoice::FindByName(const std::vector<std::string>& names, const std::string& wanted,
                                      int32_t fallback)
{
    const std::string part = Core::ToLower(wanted);
    if (part.empty()) return fallback;
    int32_t found = fallback;
    // The search runs on after a match, so a later one wins: "audio" in {"USB Audio", "HDMI
    // Audio"} gives 2, not 1.
    for (size_t i = 0; i < names.size(); ++i)
        if (Core::ToLower(names[i]).find(part) != std::string::npos) found = int32_t(i + 1);
    return found;
}

SoundDeviceChoice SoundDeviceChoice::Choose(const LaunchSettings& launch, const FXBase::Settings& project,
                                            const std::vector<std::string>& outputs,
                                            const std::vector<std::string>& captures)
{
    SoundDeviceChoice choice;
    if (launch.m_noSound)
        choice.m_output = 0;
    else if (launch.m_audioAutodetect)
        choice.m_output = FindByName(outputs, project.m_exportedPlaybackDevice, 1);
    else
        choice.m_output = launch.m_audioDevice;
    // m_noSound is not consulted here: it silences the output and leaves capture to the project's
    // device name.
    choice.m_capture = FindByName(captures, project.m_exportedCaptureDevice, 1);
    return choice;
}

} // namespace Tessarine::FXApplication
