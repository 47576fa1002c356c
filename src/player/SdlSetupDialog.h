#pragma once
// The start-up dialog on SDL: the dialog's choices as a summary with one
// button per choice (each press moves that choice on) and "Run" / "Exit".
#include "core/renderer/AdapterInfo.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::FXApplication {

struct LaunchSettings;

class SdlSetupDialog {
public:
    // SetupDialog::kRun after "Run" (the settings then hold the choices),
    // SetupDialog::kExit after "Exit" or when the dialog cannot be shown.
    static int32_t Show(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters);
};

} // namespace Tessarine::FXApplication
