/*
 * Turns panel requests into scene nodes and borrowed render targets, and can draw the same panels
 * flat onto a desktop target. Each request passes Usable first, then makes the nodes its panel
 * lacks, stores the desktop rectangle and places the nodes from it. ShowImagePanel fills a target
 * in one call, while BeginPanel and EndPanel enclose drawing by the caller and go in pairs. A
 * borrowed target stays with its panel until a call asks for another size or the object is
 * destroyed; ShowTarget and ReturnTarget bring the node textures and the GetPanelTargets list in
 * step with it.
 */
#include "fwd/device/VRUserInterface.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/system/LogMessage.h"
#include "core/system/Window.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/SwapChain.h"
#include "d3d11/Texture.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/window/NativeWindow.h"

#include <climits>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kVRUserInterfaceSource = "VRUserInterface";

// A panel drawn by the caller is at least this wide and high.
int32_t PanelSide(int32_t side) { return side < 5 ? 4 : side; }

// Writes both the default and the current value of the channel, so that neither still holds an
// earlier placement.
void SetDefault(Scenegraph::Node& node, int32_t channel, float value)
{
    Scenegraph::Envelope* envelope = node.GetTransformEnvelope(channel);
    envelope->SetDefaultValue(value);
    envelope->SetValue(value);
}

std::unique_ptr<ImagePlaneNode> MakeImagePlane()
{
    auto plane = std::make_unique<ImagePlaneNode>();
    // The span from 0 to the largest int keeps the plane active whatever the timeline position.
    plane->SetStartTime(0);
    plane->SetEndTime(INT_MAX);
    plane->m_blendMode = ImagePlaneNode::kAlphaBlend;
    return plane;
}

} // namespace

VRUserInterface::VRUserInterface()
{
    m_root.SetStartTime(0);
    m_root.SetEndTime(INT_MAX);
    m_cursorPlane = MakeImagePlane();
    // The cursor's depth is set once here; SetDesktopCursor later changes only its x, y and scale.
    SetDefault(*m_cursorPlane, Scenegraph::Node::kPositionZ, -10.0f);
    TESS_LOG(0, kVRUserInterfaceSource, "") << "VR user interface: not available (no headset runtime)";
}

VRUserInterface::~VRUserInterface()
{
    // The root holds the panel nodes by raw pointer, so it lets go of them before the panels
    // destroy them. The targets go back while the nodes still exist, because ReturnTarget also
    // clears their textures.
    m_root.ClearChildren();
    for (Panel& panel : m_panels3) ReturnTarget(panel);
}

void VRUserInterface::SetEnabled(bool enabled) { m_flags[0] = enabled; }

bool VRUserInterface::Usable(uint32_t panel)
{
    // SetEnabled changes the flag alone; the root's link follows here, at the next call that asks
    // Usable.
    m_root.m_interface = IsEnabled() ? this : nullptr;
    return IsEnabled() && panel < kPanelCount;
}

// For the desktop 0, 0, 1920, 1080 a panel at 100, 100, 500, 400 gets scales 4 and 3. Its centre
// 300, 250 lies -660, -290 pixels from the desktop's centre 960, 540, which gives position -13.2,
// 5.8; the negative y factor turns screen y, which grows downwards, into scene y.
VRUserInterface::Placement VRUserInterface::PlacePanel(const Rect& panel, const Rect& desktop)
{
    Placement p;
    p.m_scaleX = float(panel.m_right - panel.m_left) / 100.0f;
    p.m_scaleY = float(panel.m_bottom - panel.m_top) / 100.0f;
    const int32_t dx = (panel.m_left + panel.m_right) / 2 - (desktop.m_left + desktop.m_right) / 2;
    const int32_t dy = (panel.m_top + panel.m_bottom) / 2 - (desktop.m_top + desktop.m_bottom) / 2;
    p.m_positionX = float(dx) * 0.02f;
    p.m_positionY = float(dy) * -0.02f;
    return p;
}

// Makes only the nodes that are absent, so a repeated call neither replaces a node nor adds it to
// the root twice. The panel owns the nodes.
void VRUserInterface::MakePanelNodes(Panel& panel)
{
    if (!panel.m_imagePlane) {
        panel.m_imagePlane = MakeImagePlane();
        m_root.AddChild(panel.m_imagePlane.get());
    }
    if (!panel.m_primitive) {
        panel.m_primitive = std::make_unique<Primitive3DNode>();
        // A curved screen facing the viewer.
        panel.m_primitive->m_primitiveType = Primitive3DNode::kCurvedPlane;
        panel.m_primitive->m_axis = 2;
        m_root.AddChild(panel.m_primitive.get());
    }
}

void VRUserInterface::Place(Panel& panel)
{
    // Uses m_rect and m_desktop as they stand, so callers set both first. A later change of the
    // desktop rectangle moves a panel only when it is placed again.
    const Placement p = PlacePanel(panel.m_rect, m_desktop);
    for (Scenegraph::Node* node : {static_cast<Scenegraph::Node*>(panel.m_imagePlane.get()),
                                   static_cast<Scenegraph::Node*>(panel.m_primitive.get())}) {
        if (!node) continue;
        SetDefault(*node, Scenegraph::Node::kPositionX, p.m_positionX);
        SetDefault(*node, Scenegraph::Node::kPositionY, p.m_positionY);
        SetDefault(*node, Scenegraph::Node::kScaleX, p.m_scaleX);
        SetDefault(*node, Scenegraph::Node::kScaleY, p.m_scaleY);
    }
    // Z takes the x scale, so the curved screen's depth grows with its width and not with its
    // height.
    if (panel.m_primitive) SetDefault(*panel.m_primitive, Scenegraph::Node::kScaleZ, p.m_scaleX);
}

// A panel without a target passes a null texture on to its nodes, which removes any picture they
// showed.
void VRUserInterface::ShowTarget(Panel& panel)
{
    D3D11::Texture* texture = panel.m_renderTarget ? panel.m_renderTarget->GetTexture() : nullptr;
    if (panel.m_imagePlane) panel.m_imagePlane->SetOwnTexture(texture);
    // The curved screen shows the target through both of its texture slots.
    if (panel.m_primitive)
        for (int32_t slot : {TessarineResource::MaterialParameters::kColourTextureInput,
                             TessarineResource::MaterialParameters::kDiffuseTextureInput})
            panel.m_primitive->m_material.SetTexture(slot, texture);
    RefreshPanelTargets();
}

void VRUserInterface::ReturnTarget(Panel& panel)
{
    if (!panel.m_renderTarget) return;
    // The nodes drop the texture before the target is unlocked, since the cache may then lend it
    // to someone else.
    if (panel.m_imagePlane) panel.m_imagePlane->SetOwnTexture(nullptr);
    if (panel.m_primitive)
        for (int32_t slot : {TessarineResource::MaterialParameters::kColourTextureInput,
                             TessarineResource::MaterialParameters::kDiffuseTextureInput})
            panel.m_primitive->m_material.SetTexture(slot, nullptr);
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
        device->GetRenderTargetCache()->UnlockRenderTarget(panel.m_renderTarget);
    panel.m_renderTarget = nullptr;
    RefreshPanelTargets();
}

void VRUserInterface::RefreshPanelTargets()
{
    // Rebuilt from the start and without gaps, so a position in the list is not a panel index:
    // when only panel 2 has a target, its texture is entry 0.
    m_panels.SetCount(0);
    for (const Panel& panel : m_panels3)
        if (panel.m_renderTarget) m_panels.PushBack(panel.m_renderTarget->GetTexture());
}

void VRUserInterface::ShowDesktopPanel(uint32_t index, Platform::NativeWindow* source)
{
    if (!Usable(index) || !source) return;
    Panel& panel = m_panels3[index];
    int32_t x = 0, y = 0, width = 0, height = 0;
    source->GetDisplayBounds(x, y, width, height);
    // The display of this window becomes the reference for every later placement, the cursor's
    // included. Panels placed earlier keep their positions until they are placed again.
    m_desktop = {x, y, x + width, y + height};
    MakePanelNodes(panel);
    if (!m_captureReported) {
        TESS_LOG(1, kVRUserInterfaceSource, "") << "VR user interface: window capture not available; window panels show no picture";
        m_captureReported = true;
    }
    source->GetBounds(x, y, width, height);
    panel.m_rect = {x, y, x + width, y + height};
    Place(panel);
}

void VRUserInterface::ShowImagePanel(uint32_t index, Core::BaseSwapChain* source)
{
    if (!Usable(index)) return;
    // A null source or a swap chain of another type gives null here and ends the call before the
    // panel is touched; past the check below, source is known to be non-null.
    auto* swapChain = dynamic_cast<D3D11::SwapChain*>(source);
    D3D11::RenderTarget* back = swapChain ? swapChain->GetBackBuffer() : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!back || !back->GetTexture() || !device) return;
    Panel& panel = m_panels3[index];
    // CopyResource needs source and destination of equal size, so a target left from another back
    // buffer size is returned before a new one is borrowed.
    if (panel.m_renderTarget
        && (panel.m_renderTarget->GetWidth() != back->GetWidth()
            || panel.m_renderTarget->GetHeight() != back->GetHeight()))
        ReturnTarget(panel);
    MakePanelNodes(panel);
    if (!panel.m_renderTarget)
        panel.m_renderTarget = device->GetRenderTargetCache()->GetRenderTarget(
                int32_t(back->GetWidth()), int32_t(back->GetHeight()), back->GetFormat(), 1);
    if (!panel.m_renderTarget || !panel.m_renderTarget->GetTexture()) {
        panel.m_renderTarget = nullptr;
        return;
    }
    Platform::Gpu::Texture2D* destination = panel.m_renderTarget->GetTexture()->GetTexture();
    Platform::Gpu::Texture2D* image = back->GetTexture()->GetTexture();
    // CopyResource also needs equal sample counts, so a multisampled back buffer is resolved into
    // the panel's target instead.
    if (back->GetSampleCount() < 2) device->GetContext()->CopyResource(destination, image);
    else device->GetContext()->ResolveSubresource(destination, 0, image, 0, back->GetFormat());
    ShowTarget(panel);
    // Without a window or a native handle the panel keeps its previous rectangle.
    const Core::Window* window = source->GetWindow();
    if (Platform::NativeWindow* handle = window ? window->GetHandle() : nullptr) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        handle->GetBounds(x, y, width, height);
        panel.m_rect = {x, y, x + width, y + height};
    }
    Place(panel);
}

void VRUserInterface::BeginPanel(uint32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!Usable(index)) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    Panel& panel = m_panels3[index];
    // Only the target gets the minimum side: an area 300 by 2 is drawn into a 300 by 4 target,
    // while m_rect keeps the edges as given. Reversed edges give a negative difference and so a
    // side of 4.
    const int32_t width = PanelSide(right - left), height = PanelSide(bottom - top);
    if (panel.m_renderTarget
        && (int32_t(panel.m_renderTarget->GetWidth()) != width || int32_t(panel.m_renderTarget->GetHeight()) != height))
        ReturnTarget(panel);
    MakePanelNodes(panel);
    if (!panel.m_renderTarget)
        panel.m_renderTarget =
                device->GetRenderTargetCache()->GetRenderTarget(width, height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    panel.m_rect = {left, top, right, bottom};
    Place(panel);
    if (!panel.m_renderTarget) return;
    // Borrowed targets are kept between draws, so the clear removes the previous picture before
    // the caller draws.
    panel.m_renderTarget->Clear(1.0f, 0.0f, 0.0f, 0.4f);
    D3D11::RenderTarget* target = panel.m_renderTarget;
    // Remembers whether the push succeeded, so that EndPanel pops only what was pushed here.
    panel.m_pushed = device->PushRenderTargets(&target, 1, nullptr, false);
}

void VRUserInterface::EndPanel(uint32_t index)
{
    // The interface has to stay enabled from BeginPanel to EndPanel, because this test comes
    // before the pop.
    if (!Usable(index)) return;
    Panel& panel = m_panels3[index];
    if (panel.m_pushed) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
        panel.m_pushed = false;
    }
    ShowTarget(panel);
}

void VRUserInterface::SetDesktopCursor(int32_t x, int32_t y)
{
    // Index 0 is valid, so this asks only whether the interface is enabled.
    if (!Usable(0)) return;
    m_cursor[0] = x;
    m_cursor[1] = y;
    // The square of 6 pixels centres exactly on x, y and gives a scale of 0.06. ComposeDesktop
    // draws its own marker from m_cursor, not from this plane.
    const Placement p = PlacePanel({x - 3, y - 3, x + 3, y + 3}, m_desktop);
    SetDefault(*m_cursorPlane, Scenegraph::Node::kPositionX, p.m_positionX);
    SetDefault(*m_cursorPlane, Scenegraph::Node::kPositionY, p.m_positionY);
    SetDefault(*m_cursorPlane, Scenegraph::Node::kScaleX, p.m_scaleX);
    SetDefault(*m_cursorPlane, Scenegraph::Node::kScaleY, p.m_scaleY);
}

DynamicArray<Core::BaseTexture*>* VRUserInterface::GetPanelTargets() { return &m_panels; }

void VRUserInterface::Render()
{
    // The panels reach a headset only; there is none to show them on here.
}

// Does not ask Usable, so it also works while the interface is disabled; panels without a target
// are skipped.
bool VRUserInterface::ComposeDesktop(D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !target) return false;
    target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    if (Core::BaseDrawContext* draw = device->GetDrawContext()) {
        draw->SetPixelProjection(0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()));
        draw->SetScissorRect(0, 0, int32_t(target->GetWidth()), int32_t(target->GetHeight()));
        const Core::Colour white(1, 1, 1, 1);
        // Subtracting the mirrored corner turns desktop pixels into target pixels: with a mirrored
        // left edge of 1920, a panel at x 2000 starts at 80.
        const float ox = float(m_mirroredArea.m_left), oy = float(m_mirroredArea.m_top);
        // Panels are drawn in index order, so a higher index covers a lower one where they
        // overlap, and the cursor comes last, on top.
        for (const Panel& panel : m_panels3) {
            D3D11::Texture* texture = panel.m_renderTarget ? panel.m_renderTarget->GetTexture() : nullptr;
            if (!texture) continue;
            const Core::Vector2 a(float(panel.m_rect.m_left) - ox, float(panel.m_rect.m_top) - oy);
            const Core::Vector2 b(float(panel.m_rect.m_right) - ox, float(panel.m_rect.m_bottom) - oy);
            draw->DrawTexture(
                    texture, a, b, Core::Vector2(0, 0),
                    Core::Vector2(float(panel.m_renderTarget->GetWidth()), float(panel.m_renderTarget->GetHeight())),
                    white, -1);
        }
        const float cx = float(m_cursor[0]) - ox, cy = float(m_cursor[1]) - oy;
        draw->DrawRect(Core::Vector2(cx - 5, cy - 5), Core::Vector2(cx + 5, cy + 5), white);
    }
    // Reached without a draw context too, so the push above is matched by a pop on both paths.
    device->PopRenderTargets();
    return true;
}

} // namespace Tessarine::Fwd
