#pragma once
// For the length of a scope, draws land on the frame's layer: the layer
// being drawn (else the frame's first) has its colour target, or a forward
// layer's composition buffer, pushed with a viewport of its size. Jobs
// that run after a pass, when the pass has handed the layer's targets back,
// draw their overlays inside one. With a depth target, one of the same
// size is borrowed and cleared to 1 for the overlay's own depth order.

namespace Tessarine::D3D11 {
class DepthStencil;
}

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;

class RenderLayerOverlayScope {
public:
    RenderLayerOverlayScope(RenderContext* context, RenderManager* manager, bool withDepth);
    ~RenderLayerOverlayScope();
    RenderLayerOverlayScope(const RenderLayerOverlayScope&) = delete;
    RenderLayerOverlayScope& operator=(const RenderLayerOverlayScope&) = delete;

    // False when there was no layer target to draw on.
    bool IsOpen() const { return m_pushed; }

private:
    D3D11::DepthStencil* m_depth = nullptr; // borrowed
    bool m_pushed = false;
};

} // namespace Tessarine::Fwd
