#pragma once
// The headset user interface: up to three panels shown inside a head-mounted
// display, each a captured desktop window, a copy of a swap chain's back
// buffer or an area that the caller draws into, placed in a small scene of
// their own as they lie on the desktop, with a marker for the desktop
// cursor. The render device makes one on request and owns it.
//
// No headset runtime exists on this platform, so the interface starts
// disabled, and a disabled interface does nothing: no panel is made, no
// target borrowed, nothing rendered. It says so once, when it is made.
// Enabled (SetEnabled, as a headset runtime would), the panel logic runs;
// window capture is not available here either: a window panel is placed
// from the window's bounds and shows no picture, with one record.
// Main thread only.

#include "core/renderer/BaseVRUserInterface.h"
#include "fwd/render/VRUINode.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class ImagePlaneNode;
class Primitive3DNode;

class VRUserInterface final : public Core::BaseVRUserInterface {
public:
    static constexpr uint32_t kPanelCount = 3;

    // Where a panel lies in the interface's scene: its size in units of 100
    // desktop pixels, its centre 1 / 50 unit a pixel from the desktop's
    // centre, y up (centres in whole pixels, halves rounded down).
    struct Placement {
        float m_positionX = 0.0f;
        float m_positionY = 0.0f;
        float m_scaleX = 0.0f;
        float m_scaleY = 0.0f;
    };
    struct Rect {
        int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    };
    struct Panel {
        D3D11::RenderTarget* m_renderTarget = nullptr; // borrowed from the cache
        std::unique_ptr<ImagePlaneNode> m_imagePlane;
        std::unique_ptr<Primitive3DNode> m_primitive;
        Rect m_rect;
        bool m_pushed = false; // a panel draw made its target current
    };

    VRUserInterface();
    ~VRUserInterface() override;

    bool IsEnabled() const { return m_flags[0]; }
    void SetEnabled(bool enabled);

    void ShowDesktopPanel(uint32_t panel, Platform::NativeWindow* source) override;
    void ShowImagePanel(uint32_t panel, Core::BaseSwapChain* source) override;
    void BeginPanel(uint32_t panel, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void EndPanel(uint32_t panel) override;
    void SetDesktopCursor(int32_t x, int32_t y) override;
    DynamicArray<Core::BaseTexture*>* GetPanelTargets() override;
    // Nothing without a head-mounted display to show the panels on.
    void Render() override;

    static Placement PlacePanel(const Rect& panel, const Rect& desktop);
    // The panels' pictures at their desktop rectangles (less the mirrored
    // area's corner) over a cleared target, then a white square of 11
    // pixels at the cursor. False without a device or a target.
    bool ComposeDesktop(D3D11::RenderTarget* target);

    // The desktop the panels are placed on (refreshed from the window a
    // window panel shows) and the part of it that ComposeDesktop mirrors.
    void SetDesktopRect(const Rect& desktop) { m_desktop = desktop; }
    const Rect& GetDesktopRect() const { return m_desktop; }
    void SetMirroredArea(const Rect& area) { m_mirroredArea = area; }

    const Panel& GetPanel(uint32_t index) const { return m_panels3[index]; }
    const ImagePlaneNode* GetCursorPlane() const { return m_cursorPlane.get(); }
    VRUINode& GetRootNode() { return m_root; }

private:
    // False while disabled (the root's link to the interface cleared) and
    // for an index past the last panel.
    bool Usable(uint32_t panel);
    void MakePanelNodes(Panel& panel);
    void Place(Panel& panel);
    void ShowTarget(Panel& panel);
    void ReturnTarget(Panel& panel);
    void RefreshPanelTargets();

    Panel m_panels3[kPanelCount];
    VRUINode m_root;
    std::unique_ptr<ImagePlaneNode> m_cursorPlane;
    Rect m_desktop{0, 0, 1920, 1080};
    Rect m_mirroredArea{0, 0, 1920, 1080};
    int32_t m_cursor[2] = {0, 0};
    bool m_captureReported = false;
};

} // namespace Tessarine::Fwd
