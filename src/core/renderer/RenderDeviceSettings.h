#pragma once
// What the player asks of the render device at creation; the device copies
// it in Create. Several words are only carried along: nothing in the device
// layer reads them.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct RenderDeviceSettings {
    std::string m_adapterName; // empty: the implementation chooses
    std::string m_outputName;  // the display output to use with one window
    uint32_t m_width = 640;
    uint32_t m_height = 480;
    bool m_fullscreen = false;
    bool m_vsync = false;
    uint32_t m_sampleCount = 0; // 0 counts as 1
    uint32_t m_playerOption = 0; // copied from a player option, not read here
    int32_t m_reserved1 = 0;
    uint32_t m_reserved2 = 3;
    uint32_t m_reserved3 = 0;
    uint32_t m_aspectCode = 0; // see BaseRenderDevice::SetViewportForAspect
    int32_t m_reserved4 = 0;
    uint32_t m_sizeFromWindow = 0; // a reset takes the size from the window
};

} // namespace Tessarine::Core
