#pragma once
// An extra presentation surface on a window. The render device sets the
// extra-window flag on the swap chains it makes for extra windows
// (CreateSwapChain); its own presentation, resizing and full-screen
// switching pass over those.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Core {

class Window;

struct SwapChainRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class BaseSwapChain : public RefCounter {
public:
    BaseSwapChain() = default;
    ~BaseSwapChain() override = default;

    virtual void Resize(SwapChainRect rect);
    virtual bool Present(uint32_t syncInterval);

    Window* GetWindow() const { return m_window; }
    bool IsExtraWindow() const { return m_isExtraWindow != 0; }
    void SetExtraWindow(bool extra) { m_isExtraWindow = extra ? 1u : 0u; }

protected:
    Window* m_window = nullptr;
    uint32_t m_isExtraWindow = 0;
};

} // namespace Tessarine::Core
