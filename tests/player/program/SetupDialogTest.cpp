// The start-up dialog's model, the display choice without it, and the
// viewport rule.
#include "player/LaunchSettings.h"
#include "player/SetupDialog.h"
#include "player/ViewportRule.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessarine;
using namespace Tessarine::FXApplication;

namespace {

Core::AdapterInfo MakeAdapter(const std::string& name, int32_t index, int32_t outputs)
{
    Core::AdapterInfo adapter;
    adapter.m_name = adapter.m_description = name;
    adapter.m_index = index;
    for (int32_t i = 0; i < outputs; ++i) {
        Core::OutputInfo output;
        output.m_name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        output.m_index = i;
        output.m_left = i * 1920;
        output.m_right = output.m_left + 1920;
        output.m_bottom = 1080;
        adapter.m_outputs.PushBack(output);
    }
    return adapter;
}

} // namespace

TEST(SetupDialogTest, PreselectionFromTheMonitor)
{
    struct Case {
        int32_t w, h;
        int32_t resolution;
        const char* aspect;
    };
    const Case cases[] = {
        {1920, 1080, 11, "16:9"}, {2560, 1440, 0, "16:9"}, {1024, 768, 3, "4:3"},
        {1920, 1200, 12, "16:10"}, {1280, 1024, 6, "5:4"}, {640, 480, 1, "4:3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetupDialog::PreselectResolution(c.w, c.h), c.resolution) << c.w << "x" << c.h;
        EXPECT_STREQ(SetupDialog::kAspects[SetupDialog::GuessAspect(c.w, c.h)], c.aspect) << c.w << "x" << c.h;
    }
    EXPECT_STREQ(SetupDialog::kResolutions[11], "1920x1080");
    EXPECT_STREQ(SetupDialog::kResolutions[20], "720x1280");
}

TEST(SetupDialogTest, InitialiseFillsTheListsAndPrefersADiscreteAdapter)
{
    DynamicArray<Core::AdapterInfo> adapters;
    adapters.PushBack(MakeAdapter("Intel UHD", 0, 2));
    adapters.PushBack(MakeAdapter("NVIDIA GeForce RTX", 1, 1));
    LaunchSettings settings;
    settings.m_windowed = false;
    settings.m_looping = true;
    SetupDialog dialog;
    dialog.Initialise(settings, adapters, 1920, 1080, nullptr);
    ASSERT_EQ(dialog.m_adapterEntries.size(), 2u);
    EXPECT_EQ(dialog.m_adapterEntries[1], "NVIDIA GeForce RTX (1)");
    EXPECT_EQ(dialog.m_adapter, 1);
    // Outputs of the first adapter, each with its size.
    EXPECT_EQ(dialog.m_displayEntries, (std::vector<std::string>{"\\\\.\\DISPLAY1 (1920x1080)",
                                                                 "\\\\.\\DISPLAY2 (1920x1080)"}));
    EXPECT_EQ(dialog.m_display, 0);
    EXPECT_EQ(dialog.m_resolution, 11);
    EXPECT_EQ(dialog.m_aspect, 1);
    EXPECT_TRUE(dialog.m_fullscreen);
    EXPECT_TRUE(dialog.m_looping);
    ASSERT_EQ(dialog.m_audioEntries.size(), 1u);
    EXPECT_EQ(dialog.m_audioEntries[0], SetupDialog::kNoAudioLibrary);
    EXPECT_EQ(dialog.m_webcamEntries, std::vector<std::string>{"<Disabled>"});
    EXPECT_FALSE(dialog.m_webcamListEnabled);
}

TEST(SetupDialogTest, RunWritesTheChoices)
{
    DynamicArray<Core::AdapterInfo> adapters;
    adapters.PushBack(MakeAdapter("Radeon Pro", 0, 2));
    std::vector<SetupDialog::AudioDevice> audio = {{"Speakers", 4}, {"Headphones", 7}};

    LaunchSettings settings;
    SetupDialog dialog;
    dialog.Initialise(settings, adapters, 0, 0, &audio);
    dialog.m_display = 1;
    dialog.m_resolution = 4; // 1280x720
    dialog.m_fullscreen = true;
    dialog.m_audio = 1;
    dialog.m_audioAutodetect = false;
    dialog.m_looping = true;
    dialog.ApplyRun(settings, 0, 0);
    // A project that loops by its end behaviour loops with the box cleared.
    LaunchSettings loops;
    loops.m_projectLoops = true;
    SetupDialog forLooping;
    forLooping.Initialise(loops, adapters, 0, 0, &audio);
    EXPECT_TRUE(forLooping.m_projectLoops);
    forLooping.m_looping = false;
    forLooping.ApplyRun(loops, 0, 0);
    EXPECT_TRUE(loops.m_looping);
    EXPECT_EQ(settings.m_adapterName, "Radeon Pro");
    EXPECT_EQ(settings.m_displayName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(settings.m_monitorRect, (LaunchRect{1920, 0, 3840, 1080}));
    EXPECT_EQ(settings.m_outputCount, 2);
    EXPECT_EQ(settings.m_outputRects.size(), 2u);
    EXPECT_EQ(settings.m_width, 1280);
    EXPECT_EQ(settings.m_height, 720);
    EXPECT_FALSE(settings.m_windowed);
    EXPECT_EQ(settings.m_audioDevice, 7);
    EXPECT_TRUE(settings.m_looping);
    EXPECT_EQ(settings.m_webcamDevice, -1);

    // "<Desktop>" takes the chosen output's monitor; autodetect picks 1;
    // "No Sound" stores 0 whatever the list shows.
    LaunchSettings desktop;
    dialog.m_resolution = 0;
    dialog.m_audioAutodetect = true;
    dialog.ApplyRun(desktop, 0, 0);
    EXPECT_EQ(desktop.m_width, 1920);
    EXPECT_EQ(desktop.m_height, 1080);
    EXPECT_EQ(desktop.m_audioDevice, 1);
    dialog.m_noSound = true;
    dialog.ApplyRun(desktop, 0, 0);
    EXPECT_EQ(desktop.m_audioDevice, 0);
    EXPECT_TRUE(desktop.m_noSound);
}

// The display named on the command line, by name or number, is the one the
// dialog preselects and the one chosen without the dialog.
TEST(SetupDialogTest, TheDisplayIsFoundByNameOrNumber)
{
    DynamicArray<Core::AdapterInfo> adapters;
    adapters.PushBack(MakeAdapter("Only", 0, 3));
    struct Case {
        const char* wanted;
        int32_t found; // -1: none; the dialog and the choice then take the first
    };
    const Case cases[] = {
        {"\\\\.\\DISPLAY2", 1}, {"2", 2}, {"0", 0}, {"3", -1}, {"-1", -1},
        {"", -1}, {"DISPLAY2", -1}, {"1x", -1}, {"99999999999", -1},
    };
    // Of two displays of one name the first is taken.
    Core::AdapterInfo twins = adapters[0];
    twins.m_outputs[2].m_name = twins.m_outputs[1].m_name;
    EXPECT_EQ(SetupDialog::FindOutput(twins, twins.m_outputs[1].m_name), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(SetupDialog::FindOutput(adapters[0], c.wanted), c.found);
        LaunchSettings settings;
        settings.m_displayName = c.wanted;
        SetupDialog dialog;
        dialog.Initialise(settings, adapters, 0, 0, nullptr);
        EXPECT_EQ(dialog.m_display, std::max(c.found, 0));
        SetupDialog::ChooseDisplaySettings(settings, adapters, -1, -1);
        EXPECT_EQ(settings.m_monitorRect.left, std::max(c.found, 0) * 1920);
        EXPECT_EQ(settings.m_displayName, "\\\\.\\DISPLAY" + std::to_string(std::max(c.found, 0) + 1));
    }
}

// A window stands centred on its display, the dialog's as the player's; one
// wider or taller than the display starts at that edge, never before it.
// (Placement on a second display is checked here: the test X server has one.)
TEST(SetupDialogTest, AWindowStandsCentredOnItsDisplay)
{
    struct Case {
        const char* name;
        LaunchRect display;
        int32_t width, height;
        int32_t x, y;
    };
    const Case cases[] = {
        {"first, fits", {0, 0, 1280, 800}, 640, 480, 320, 160},
        {"display size", {0, 0, 1280, 800}, 1280, 800, 0, 0},
        {"odd difference", {0, 0, 1280, 800}, 641, 479, 319, 160},
        {"second, right of the first", {1920, 0, 3200, 1024}, 640, 480, 2240, 272},
        {"second, below and left", {-1280, 1080, 0, 1880}, 400, 300, -840, 1330},
        {"wider and taller", {0, 0, 1280, 800}, 1600, 1000, 0, 0},
        {"wider only", {1920, 0, 3200, 1024}, 2000, 400, 1920, 312},
        {"taller only", {-1280, 1080, 0, 1880}, 400, 900, -840, 1080},
        {"huge", {1920, 0, 3200, 1024}, 2147483647, 2147483647, 1920, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x = -1, y = -1;
        SetupDialog::PlaceWindow(c.display, c.width, c.height, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }

    // The dialog's window goes to the display the settings name, not the
    // first; with an empty list there is none to place it on.
    DynamicArray<Core::AdapterInfo> adapters;
    adapters.PushBack(MakeAdapter("Only", 0, 3));
    LaunchSettings settings;
    settings.m_displayName = "2";
    SetupDialog dialog;
    dialog.Initialise(settings, adapters, 1920, 1080, nullptr);
    LaunchRect rect;
    ASSERT_TRUE(dialog.PreselectedDisplayRect(rect));
    EXPECT_EQ(rect, (LaunchRect{3840, 0, 5760, 1080}));
    SetupDialog empty;
    empty.Initialise(settings, DynamicArray<Core::AdapterInfo>(), 0, 0, nullptr);
    EXPECT_FALSE(empty.PreselectedDisplayRect(rect));
}

// The audio list holds the devices as listed; while "Autodetect" is ticked
// it shows the one autodetect opens: the last whose name holds the project's
// playback device, the first without one.
TEST(SetupDialogTest, TheAudioListShowsWhatAutodetectOpens)
{
    const std::vector<SetupDialog::AudioDevice> three = {{"Built-in Speakers", 1}, {"USB Headset", 2},
                                                         {"USB Headset Mono", 3}};
    const std::vector<SetupDialog::AudioDevice> none;
    struct Case {
        const std::vector<SetupDialog::AudioDevice>* devices;
        const char* wanted;
        std::vector<std::string> entries;
        int32_t pick;
        int32_t deviceWithoutAutodetect; // what Run stores once autodetect is unticked
    };
    const std::vector<std::string> names = {"Built-in Speakers", "USB Headset", "USB Headset Mono"};
    const Case cases[] = {
        {&three, "", names, 0, 1},
        {&three, "usb headset", names, 2, 3},
        {&three, "SPEAKERS", names, 0, 1},
        {&three, "hdmi", names, 0, 1},
        {&none, "", {SetupDialog::kNoAudioDevice}, 0, 0},
        {nullptr, "", {SetupDialog::kNoAudioLibrary}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        LaunchSettings settings;
        SetupDialog dialog;
        dialog.Initialise(settings, DynamicArray<Core::AdapterInfo>(), 0, 0, c.devices, c.wanted);
        EXPECT_EQ(dialog.m_audioEntries, c.entries);
        EXPECT_EQ(dialog.m_audioAutodetectPick, c.pick);
        EXPECT_EQ(dialog.m_audio, c.pick);
        EXPECT_TRUE(dialog.m_audioAutodetect);
        dialog.ApplyRun(settings, 0, 0);
        EXPECT_EQ(settings.m_audioDevice, 1); // autodetect chooses by name when the device opens
        dialog.m_audioAutodetect = false;
        dialog.ApplyRun(settings, 0, 0);
        EXPECT_EQ(settings.m_audioDevice, c.deviceWithoutAutodetect);
    }
}

TEST(SetupDialogTest, ChooseDisplaySettingsWithoutDialog)
{
    DynamicArray<Core::AdapterInfo> adapters;
    adapters.PushBack(MakeAdapter("First", 0, 1));
    adapters.PushBack(MakeAdapter("Second", 1, 2));

    LaunchSettings byName;
    byName.m_adapterName = "Second";
    byName.m_displayName = "\\\\.\\DISPLAY2";
    SetupDialog::ChooseDisplaySettings(byName, adapters, -1, -1);
    EXPECT_EQ(byName.m_outputCount, 2);
    EXPECT_EQ(byName.m_monitorRect.left, 1920);

    LaunchSettings unknown;
    unknown.m_adapterName = "Missing";
    SetupDialog::ChooseDisplaySettings(unknown, adapters, -1, -1);
    EXPECT_EQ(unknown.m_outputCount, 1);
    EXPECT_EQ(unknown.m_displayName, "\\\\.\\DISPLAY1");

    LaunchSettings none;
    SetupDialog::ChooseDisplaySettings(none, DynamicArray<Core::AdapterInfo>(), -1, -1);
    EXPECT_EQ(none.m_outputCount, 1);
    EXPECT_TRUE(none.m_displayName.empty());

    // An adapter index out of range clears the name and chooses nothing.
    LaunchSettings outOfRange;
    outOfRange.m_adapterName = "First";
    SetupDialog::ChooseDisplaySettings(outOfRange, adapters, 5, 0);
    EXPECT_TRUE(outOfRange.m_adapterName.empty());
    EXPECT_TRUE(outOfRange.m_outputRects.empty());
}

TEST(ViewportRuleTest, LetterAndPillarBoxes)
{
    LaunchSettings settings;
    struct Case {
        int32_t mode, W, H;
        LaunchRect expected;
    };
    const Case cases[] = {
        {1, 1920, 1200, {0, 60, 1920, 1140}},   // letter-boxed
        {1, 1920, 1080, {0, 0, 1920, 1080}},    // exact
        {0, 1920, 1080, {240, 0, 1680, 1080}},  // 4:3, pillar-boxed
        {11, 640, 480, {80, 0, 560, 480}},      // square
        {6, 1000, 1000, {219, 0, 781, 1000}},   // 9:16
        {99, 1920, 1200, {0, 60, 1920, 1140}},  // unlisted: 16:9
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewportRule::GetViewportRect(settings, c.mode, 0, 0, c.W, c.H), c.expected) << c.mode;

    // Mode 12 takes the output size; without one the whole buffer.
    EXPECT_EQ(ViewportRule::GetViewportRect(settings, 12, 100, 100, 300, 200), (LaunchRect{50, 0, 250, 200}));
    EXPECT_EQ(ViewportRule::GetViewportRect(settings, 12, 0, 0, 300, 200), (LaunchRect{0, 0, 300, 200}));

    settings.m_fixedViewport = true;
    EXPECT_EQ(ViewportRule::GetViewportRect(settings, 1, 0, 0, 1920, 1080), (LaunchRect{0, 0, 256, 1024}));
    settings.m_aspectCorrectViewport = false;
    EXPECT_EQ(ViewportRule::GetViewportRect(settings, 1, 0, 0, 1920, 1080), (LaunchRect{0, 0, 1920, 1080}));
}
