/*
 * Fills the start-up dialog's lists and preselections from the machine and the launch settings,
 * and writes the user's choices back into those settings. Initialise builds the entries and sets
 * the selected indices, the window that shows them changes the indices and switches, and ApplyRun
 * translates them. Each selection is a plain index into its list, so the entry order carries
 * meaning. ChooseDisplaySettings does the adapter and display part, and also serves a start where
 * no dialog could be shown.
 */
#include "player/SetupDialog.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "player/LaunchSettings.h"
#include "player/SoundDeviceChoice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Tessarine::FXApplication {

namespace {
constexpr const char* kSetupDialogSource = "Player\\SetupDialog";
} // namespace

// "<Desktop>" must stay at index 0: it fails to parse as a size, and PreselectResolution answers 0
// when no size matches.
const char* const SetupDialog::kResolutions[kNumResolutions] = {
    "<Desktop>", "640x480",   "800x600",   "1024x768",  "1280x720",  "1280x800",  "1280x1024",
    "1400x1050", "1440x900",  "1600x1200", "1680x1050", "1920x1080", "1920x1200", "1024x384",
    "2048x768",  "2560x720",  "1280x360",  "2560x1024", "1280x512",  "1080x1920", "720x1280",
};

// GuessAspect answers indices into this table, so its order and the guesses there must change
// together.
const char* const SetupDialog::kAspects[kNumAspects] = {"4:3", "16:9", "16:10", "5:4", "2x4:3"};

// Answers false for a bad index or for "<Desktop>", leaving width and height untouched so that the
// caller can fall back to another size.
bool SetupDialog::ParseResolution(int32_t index, int32_t& width, int32_t& height)
{
    if (index < 0 || index >= kNumResolutions) return false;
    int w = 0, h = 0;
    if (std::sscanf(kResolutions[index], "%dx%d", &w, &h) != 2) return false;
    width = w;
    height = h;
    return true;
}

// Only an exact match counts: 1920x1080 gives index 11, while 1366x768 is not listed and gives 0.
int32_t SetupDialog::PreselectResolution(int32_t width, int32_t height)
{
    int32_t chosen = 0;
    for (int32_t i = 1; i < kNumResolutions; ++i) {
        int32_t w = 0, h = 0;
        if (ParseResolution(i, w, h) && w == width && h == height) chosen = i;
    }
    return chosen;
}

// Compares the real height with the height each ratio would give this width, and takes the
// nearest. For 1920x1080 the distances are 360, 0, 120, 456 and 1224, so the guess is 1, "16:9".
int32_t SetupDialog::GuessAspect(int32_t w, int32_t h)
{
    const int32_t e0 = std::abs(w / 16 * 12 - h);
    // Dividing first drops the remainder: 1366 / 16 is 85, so 16:9 expects 765 rather than 768, a
    // distance of 3 that is still the smallest.
    const int32_t e1 = std::abs(w / 16 * 9 - h);
    const int32_t e2 = std::abs(w / 16 * 10 - h);
    const int32_t e3 = std::abs(w / 5 * 4 - h);
    const int32_t e4 = std::abs(w / 5 * 6 - h);
    int32_t guess = 0;
    if (e1 < e0) guess = 1;
    // The comparisons are strict, so a tie stays with the earlier entry.
    if (e2 < e1 && e2 < e0) guess = 2;
    if (e3 < e2 && e3 < e1 && e3 < e0) guess = 3;
    if (e4 < e3 && e4 < e2 && e4 < e1 && e4 < e0) guess = 4;
    return guess;
}

// A name match goes before a number, so an output actually named "1" is found by its name. Answers
// -1 when neither fits.
int32_t SetupDialog::FindOutput(const Core::AdapterInfo& adapter, const std::string& nameOrNumber)
{
    const int32_t outputs = adapter.m_outputs.GetCount();
    for (int32_t i = 0; i < outputs; ++i)
        if (adapter.m_outputs[i].m_name == nameOrNumber) return i;
    // Nine digits at most keep atoi within an int. Without the empty check, an empty string would
    // pass the digit loop and count as output 0.
    if (nameOrNumber.empty() || nameOrNumber.size() > 9) return -1;
    for (char c : nameOrNumber)
        if (c < '0' || c > '9') return -1;
    const int32_t number = std::atoi(nameOrNumber.c_str());
    // Numbers count from zero: with two outputs "1" is the second and "2" is not found.
    return number < outputs ? number : -1;
}

std::string SetupDialog::DisplayEntry(const Core::OutputInfo& output)
{
    return output.m_name + " (" + std::to_string(output.m_right - output.m_left) + "x" +
           std::to_string(output.m_bottom - output.m_top) + ")";
}

// An index of -1 means "go by the name in the settings", for the adapter (a) and the display (b)
// separately. Without adapters the settings stay as they are.
void SetupDialog::ChooseDisplaySettings(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                                        int32_t a, int32_t b)
{
    const int32_t count = adapters.GetCount();
    if (count == 0) return;
    if (a != -1) {
        // Autodetect clears only the stored name; the display is still taken from adapter a.
        if (settings.m_adapterAutodetect || a < 0 || a >= count)
            settings.m_adapterName.clear();
        else
            settings.m_adapterName = adapters[a].m_name;
    } else {
        // An unknown name falls back to the first adapter; among equal names the last one wins.
        a = 0;
        for (int32_t i = 0; i < count; ++i)
            if (adapters[i].m_name == settings.m_adapterName) a = i;
    }
    if (a < 0 || a >= count) return;
    const Core::AdapterInfo& adapter = adapters[a];
    const int32_t outputs = adapter.m_outputs.GetCount();
    bool unknownDisplay = false;
    if (b == -1) {
        const int32_t found = FindOutput(adapter, settings.m_displayName);
        // An empty name asks for no particular display, so falling back to the first is not
        // reported.
        unknownDisplay = found < 0 && !settings.m_displayName.empty();
        b = std::max(found, 0);
    }
    settings.m_outputCount = outputs;
    if (b >= 0 && b < outputs) {
        const Core::OutputInfo& output = adapter.m_outputs[b];
        // A display asked for by a name or number that no output has: say
        // which one the player uses instead.
        if (unknownDisplay)
            TESS_LOG(1, kSetupDialogSource, "") << "display '" << settings.m_displayName << "' not found ("
                                     << outputs << (outputs == 1 ? " display" : " displays")
                                     << "): using display " << b << " '" << output.m_name << "'";
        // Replaces a number with the output's real name. This has to follow the log record, which
        // quotes what was asked for.
        settings.m_displayName = output.m_name;
        settings.m_monitorRect = {output.m_left, output.m_top, output.m_right, output.m_bottom};
    }
    // The rectangles are appended, so they agree with m_outputCount only if the list was empty on
    // entry.
    for (int32_t i = 0; i < outputs; ++i) {
        const Core::OutputInfo& output = adapter.m_outputs[i];
        settings.m_outputRects.push_back({output.m_left, output.m_top, output.m_right, output.m_bottom});
    }
}

void SetupDialog::PlaceWindow(const LaunchRect& display, int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    // In 64 bits: a width from the command line may be anything.
    x = int32_t(display.left + std::max<int64_t>((int64_t(display.GetWidth()) - width) / 2, 0));
    // A window larger than the display gets offset 0, which keeps its top edge on the display:
    // height 1200 on 1080 would otherwise start 60 pixels above it.
    y = int32_t(display.top + std::max<int64_t>((int64_t(display.GetHeight()) - height) / 2, 0));
}

// Needs Initialise first, which sets m_adapters and m_display. On false, rect is unchanged.
bool SetupDialog::PreselectedDisplayRect(LaunchRect& rect) const
{
    if (m_adapters.GetCount() == 0) return false;
    const DynamicArray<Core::OutputInfo>& outputs = m_adapters[0].m_outputs;
    if (m_display < 0 || m_display >= outputs.GetCount()) return false;
    const Core::OutputInfo& output = outputs[m_display];
    rect = {output.m_left, output.m_top, output.m_right, output.m_bottom};
    return true;
}

void SetupDialog::Initialise(const LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                             int32_t monitorWidth, int32_t monitorHeight,
                             const std::vector<AudioDevice>* audioDevices, const std::string& wantedAudio)
{
    m_adapters.SetCount(0);
    for (const Core::AdapterInfo& adapter : adapters) m_adapters.PushBack(adapter);
    m_adapterEntries.clear();
    m_adapter = -1;
    static const char* const kDiscrete[] = {"nvidia", "geforce", "quadro", "radeon", "firepro", "amd"};
    for (int32_t i = 0; i < adapters.GetCount(); ++i) {
        m_adapterEntries.push_back(adapters[i].m_name + " (" + std::to_string(uint32_t(adapters[i].m_index)) + ")");
        // Every adapter gets an entry, but the first one matching a name in kDiscrete keeps the
        // selection.
        if (m_adapter >= 0) continue;
        const std::string lower = Core::ToLower(adapters[i].m_name);
        for (const char* name : kDiscrete) {
            if (lower.find(name) != std::string::npos) {
                m_adapter = i;
                break;
            }
        }
    }
    if (m_adapter < 0) m_adapter = 0;

    m_displayEntries.clear();
    m_display = 0;
    if (adapters.GetCount() > 0) {
        for (const Core::OutputInfo& output : adapters[0].m_outputs) m_displayEntries.push_back(DisplayEntry(output));
        m_display = std::max(FindOutput(adapters[0], settings.m_displayName), 0);
    }

    if (monitorWidth > 0 && monitorHeight > 0) {
        m_resolution = PreselectResolution(monitorWidth, monitorHeight);
        m_aspect = GuessAspect(monitorWidth, monitorHeight);
    } else {
        m_resolution = 0;
        m_aspect = 0;
    }

    m_webcamEntries = {kWebcamDisabled};
    m_webcam = 0;
    m_webcamListEnabled = settings.m_webcamEnabled;

    m_fullscreen = !settings.m_windowed;
    m_adapterAutodetect = settings.m_adapterAutodetect;
    m_verticalSync = settings.m_verticalSync;

    m_audioEntries.clear();
    m_audioIds.clear();
    if (audioDevices) {
        for (const AudioDevice& device : *audioDevices) {
            m_audioEntries.push_back(device.m_name);
            m_audioIds.push_back(device.m_id);
        }
        // This placeholder has no id, leaving m_audioIds empty; ApplyRun relies on that to tell it
        // from a device.
        if (audioDevices->empty()) m_audioEntries.push_back(kNoAudioDevice);
    } else {
        m_audioEntries.push_back(kNoAudioLibrary);
    }
    // Autodetect opens the device the project names, the first without one
    // (the same choice as the player's when it creates its sound device).
    m_audioAutodetectPick =
        m_audioIds.empty() ? 0 : SoundDeviceChoice::FindByName(m_audioEntries, wantedAudio, 1) - 1;
    // Starting on autodetect's device means that unticking the box leaves the same entry showing.
    m_audio = m_audioAutodetectPick;

    m_noSound = settings.m_noSound;
    m_audioAutodetect = settings.m_audioAutodetect;
    m_looping = settings.m_looping;
    m_projectLoops = settings.m_projectLoops;
}

void SetupDialog::ApplyRun(LaunchSettings& settings, int32_t desktopWidth, int32_t desktopHeight) const
{
    // Must be set before ChooseDisplaySettings, which reads it to decide whether to keep the
    // adapter's name.
    settings.m_adapterAutodetect = m_adapterAutodetect;
    settings.m_windowed = !m_fullscreen;
    settings.m_verticalSync = m_verticalSync;
    // Also sets m_monitorRect, which the "<Desktop>" size below depends on.
    ChooseDisplaySettings(settings, m_adapters, m_adapter, m_display);

    int32_t width = 0, height = 0;
    if (ParseResolution(m_resolution, width, height)) {
        settings.m_width = width;
        settings.m_height = height;
    } else if (settings.m_monitorRect.GetWidth() > 0 && settings.m_monitorRect.GetHeight() > 0) {
        // "<Desktop>": the size of the monitor of the chosen output.
        settings.m_width = settings.m_monitorRect.GetWidth();
        settings.m_height = settings.m_monitorRect.GetHeight();
    } else if (desktopWidth > 0 && desktopHeight > 0) {
        // Used when no output supplied a rectangle. If the desktop size is unknown too, the
        // settings keep their earlier width and height.
        settings.m_width = desktopWidth;
        settings.m_height = desktopHeight;
    }

    settings.m_webcamDevice = settings.m_webcamEnabled ? m_webcam : -1;

    // Checked against the ids, not the entries, so that a placeholder entry gives device 0.
    const bool hasAudio = m_audio >= 0 && size_t(m_audio) < m_audioIds.size();
    settings.m_audioDevice = hasAudio ? m_audioIds[size_t(m_audio)] : 0;
    settings.m_audioAutodetect = m_audioAutodetect;
    settings.m_noSound = m_noSound;
    // "No Sound" overrides autodetect, which overrides the list: with id 3 picked, ticking
    // autodetect gives 1, and ticking "No Sound" as well gives 0.
    if (m_noSound)
        settings.m_audioDevice = 0;
    else if (m_audioAutodetect)
        settings.m_audioDevice = 1;

    settings.m_looping = m_looping || m_projectLoops;
}

} // namespace Tessarine::FXApplication
