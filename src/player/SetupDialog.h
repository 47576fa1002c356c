#pragma once
// The start-up dialog's model: its lists, what it preselects and what "Run"
// writes into the launch settings. A front end (SdlSetupDialog) shows it
// and reports the user's choices back through the fields below; without a
// display no dialog is shown and ChooseDisplaySettings picks instead.
#include "core/renderer/AdapterInfo.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXApplication {

struct LaunchRect;
struct LaunchSettings;

class SetupDialog {
public:
    static constexpr int32_t kRun = 1;
    static constexpr int32_t kExit = 2;
    static constexpr int32_t kNumResolutions = 21;
    static const char* const kResolutions[kNumResolutions];
    static constexpr int32_t kNumAspects = 5;
    static const char* const kAspects[kNumAspects];
    static constexpr const char* kNoAudioLibrary = "Bass.dll not found - audio playback disabled";
    // The audio list when the sound system answers but has no output.
    static constexpr const char* kNoAudioDevice = "No sound device found - audio playback disabled";
    static constexpr const char* kWebcamDisabled = "<Disabled>";

    struct AudioDevice {
        std::string m_name;
        int32_t m_id = 0;
    };

    // The index of the last resolution entry of that size ("<Desktop>", 0,
    // when none matches).
    static int32_t PreselectResolution(int32_t width, int32_t height);
    // 0 "4:3", 1 "16:9", 2 "16:10", 3 "5:4", 4 "2x4:3" from a monitor size.
    static int32_t GuessAspect(int32_t width, int32_t height);
    // Reads an entry "WxH"; false for "<Desktop>".
    static bool ParseResolution(int32_t index, int32_t& width, int32_t& height);

    // The output the text names: the first of that name, else the one of
    // that number (0 the first); -1 when neither is there.
    static int32_t FindOutput(const Core::AdapterInfo& adapter, const std::string& nameOrNumber);
    // A display list entry: the output's name and its size, "name (WxH)".
    static std::string DisplayEntry(const Core::OutputInfo& output);

    // Fills adapter name, display name, monitor rectangle, output count and
    // output rectangles from the adapter list; -1 chooses by the names the
    // settings already hold (the display by name or number, see FindOutput).
    static void ChooseDisplaySettings(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                                      int32_t adapter, int32_t display);

    // Where a window of that size stands on a display: centred, x = left +
    // (display width - window width) / 2, likewise y; at the display's left
    // (top) edge when it is wider (taller) than the display, never before it.
    static void PlaceWindow(const LaunchRect& display, int32_t width, int32_t height, int32_t& x, int32_t& y);

    // What the dialog shows when it opens. The monitor size is the primary
    // monitor's (0 x 0 when unknown); audio devices, when the audio library
    // could be asked (else the single "not found" entry). The display the
    // settings name is preselected. `wantedAudio` is the part of a device
    // name that audio autodetect looks for (the project's playback device):
    // the device it finds, the first without one, is preselected and is
    // what the list shows while "Autodetect" is ticked.
    void Initialise(const LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                    int32_t monitorWidth, int32_t monitorHeight, const std::vector<AudioDevice>* audioDevices,
                    const std::string& wantedAudio = std::string());

    // "Run": writes the choices into the settings. The desktop size stands
    // for "<Desktop>" (the size of the monitor holding the chosen output).
    void ApplyRun(LaunchSettings& settings, int32_t desktopWidth, int32_t desktopHeight) const;

    // The rectangle of the display preselected in the list; false when the
    // list is empty.
    bool PreselectedDisplayRect(LaunchRect& rect) const;

    // The lists.
    std::vector<std::string> m_adapterEntries; // "name (number)"
    std::vector<std::string> m_displayEntries; // outputs of the first adapter, "name (WxH)"
    std::vector<std::string> m_audioEntries;
    std::vector<int32_t> m_audioIds;
    int32_t m_audioAutodetectPick = 0; // the entry audio autodetect opens
    std::vector<std::string> m_webcamEntries;
    bool m_webcamListEnabled = false;
    // The selections and check boxes.
    int32_t m_adapter = 0;
    int32_t m_display = 0;
    int32_t m_resolution = 0;
    int32_t m_aspect = 0;
    int32_t m_audio = 0;
    int32_t m_webcam = 0;
    bool m_adapterAutodetect = false;
    bool m_fullscreen = false;
    bool m_verticalSync = true;
    bool m_looping = false;
    // The project loops by its end behaviour: the box shows it, ticked and
    // not to be changed.
    bool m_projectLoops = false;
    bool m_audioAutodetect = true;
    bool m_noSound = false;

private:
    DynamicArray<Core::AdapterInfo> m_adapters;
};

} // namespace Tessarine::FXApplication
