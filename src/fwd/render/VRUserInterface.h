#pragma once
// The headset user interface: panels of the desktop, of a swap chain's image
// or of what a caller draws, shown inside a head-mounted display. The render
// device makes one on request and owns it.
//
// No headset runtime exists on this platform, so the interface stays
// disabled, and a disabled interface does nothing: no panel is made, no
// target borrowed, nothing rendered. It says so once, when it is made.

#include "core/renderer/BaseVRUserInterface.h"

namespace Tessarine::Fwd {

class VRUserInterface final : public Core::BaseVRUserInterface {
public:
    VRUserInterface();
    ~VRUserInterface() override;

    bool IsEnabled() const { return m_flags[0]; }

    void ShowDesktopPanel(uint32_t panel, Platform::NativeWindow* source) override;
    void ShowImagePanel(uint32_t panel, Core::BaseSwapChain* source) override;
    void BeginPanel(uint32_t panel, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void EndPanel(uint32_t panel) override;
    void SetDesktopCursor(int32_t x, int32_t y) override;
    DynamicArray<Core::BaseTexture*>* GetPanelTargets() override;
};

} // namespace Tessarine::Fwd
