#pragma once
// Which sound output and capture device the player opens: the project's
// audio settings name them by a part of their name, the launch settings
// (command line or start-up dialog) by number.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Settings;
}

namespace Tessarine::FXApplication {

struct LaunchSettings;

struct SoundDeviceChoice {
    int32_t m_output = 0;    // 0: no sound; n: output n of the list
    int32_t m_capture = 0;   // 0: no capture; n: capture device n

    // The 1-based position of the last name that contains `wanted`, case
    // ignored; `fallback` when wanted is empty or no name contains it.
    static int32_t FindByName(const std::vector<std::string>& names, const std::string& wanted, int32_t fallback);

    // No sound gives output 0; audio autodetect the output the project
    // names (the first without a name); otherwise the launch settings'
    // device. Capture: the device the project names, else the first.
    static SoundDeviceChoice Choose(const LaunchSettings& launch, const FXBase::Settings& project,
                                    const std::vector<std::string>& outputs,
                                    const std::vector<std::string>& captures);
};

} // namespace Tessarine::FXApplication
