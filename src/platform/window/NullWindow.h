#pragma once
// The window of headless runs: it keeps its style and bounds and has no
// pixels. Its events are the ones posted for it (PostWindowEvent). Its
// display is the GPU layer's headless stand-in output, 1920 x 1080 at 0, 0.

#include "platform/window/NativeWindow.h"

namespace Tessarine::Platform {

class NullWindow final : public NativeWindow {
public:
    explicit NullWindow(const NativeWindowDesc& desc);

    bool IsNull() const override { return true; }
    void Show() override { m_style |= kStyleVisible; }
    void SetStyle(uint32_t style) override { m_style = style; }
    uint32_t GetStyle() const override { return m_style; }
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void GetDisplayBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void Focus() override {}

private:
    uint32_t m_style;
    int32_t m_x, m_y, m_width, m_height;
};

} // namespace Tessarine::Platform
