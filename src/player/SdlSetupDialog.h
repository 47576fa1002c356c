#pragma once
// The start-up dialog on SDL: a window of its own, drawn with Dear ImGui
// over OpenGL, showing SetupDialog's lists as drop-down lists and its
// switches as check boxes, with "Run" (Return) and "Exit" (Escape).
#include "core/renderer/AdapterInfo.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXApplication {

struct LaunchSettings;

class SdlSetupDialog {
public:
    // SetupDialog::kRun after "Run" (the settings then hold the choices),
    // SetupDialog::kExit after "Exit" or when the window is closed. When
    // the dialog cannot be shown at all the display is chosen as without a
    // dialog and the start goes on (kRun), with a record.
    // `wantedAudio` is what audio autodetect looks for in the devices' names
    // (see SetupDialog::Initialise).
    static int32_t Show(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                        const std::string& wantedAudio);
};

} // namespace Tessarine::FXApplication
