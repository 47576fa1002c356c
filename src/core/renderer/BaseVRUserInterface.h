#pragma once
// Panels of the desktop and of images shown inside a head-mounted display.
// The implementation gives the flags their meaning.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Platform {
class NativeWindow;
} // namespace Tessarine::Platform

namespace Tessarine::Core {

class BaseSwapChain;
class BaseTexture;

class BaseVRUserInterface {
public:
    BaseVRUserInterface() = default;
    virtual ~BaseVRUserInterface() = default;
    BaseVRUserInterface(const BaseVRUserInterface&) = delete;
    BaseVRUserInterface& operator=(const BaseVRUserInterface&) = delete;

    virtual void ShowDesktopPanel(uint32_t panel, Platform::NativeWindow* source) = 0;
    virtual void ShowImagePanel(uint32_t panel, BaseSwapChain* source) = 0;
    virtual void BeginPanel(uint32_t panel, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void EndPanel(uint32_t panel) = 0;
    virtual void SetDesktopCursor(int32_t x, int32_t y) = 0;
    virtual DynamicArray<BaseTexture*>* GetPanelTargets() = 0;
    virtual void UpdateInput() {}
    virtual void Render() {}

protected:
    DynamicArray<BaseTexture*> m_panels;
    bool m_flags[5] = {false, false, false, false, false};
};

} // namespace Tessarine::Core
