#pragma once
// Where the frame goes inside the back buffer: the whole buffer, a fixed
// size in its top-left corner, or the largest rectangle of the project's
// aspect ratio, centred (letter- or pillar-boxed).
#include "player/LaunchSettings.h"

#include <cstdint>

namespace Tessarine::FXApplication {

class ViewportRule {
public:
    // The ratio (width : height) of a WidescreenMode; mode 12 takes the
    // project's output size.
    static void GetAspectRatio(int32_t widescreenMode, int32_t outputWidth, int32_t outputHeight, int32_t& rw,
                               int32_t& rh);
    // The viewport rectangle for a back buffer of width x height.
    static LaunchRect GetViewportRect(const LaunchSettings& settings, int32_t widescreenMode, int32_t outputWidth,
                                      int32_t outputHeight, int32_t width, int32_t height);
};

} // namespace Tessarine::FXApplication
