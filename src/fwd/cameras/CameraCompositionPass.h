#pragma once
// A camera's pass over its layer's resolved output: the views the layer
// rendered are read from the output and drawn, one quad per viewport, into
// a new target of the same size and format (borrowed from the render-target
// cache and cleared to transparent black), which then becomes the layer's
// output; the old output goes back to the cache. Used by the cameras that
// compose or resample their views (stereo, headset).

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Scenegraph {
class BaseRenderManager;
class RenderContext;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderLayer;

class CameraCompositionPass {
public:
    CameraCompositionPass() = default;
    // Ends the pass when Begin succeeded and End was not called.
    ~CameraCompositionPass();
    CameraCompositionPass(const CameraCompositionPass&) = delete;
    CameraCompositionPass& operator=(const CameraCompositionPass&) = delete;

    // The context's current layer, else the manager's first (null: none).
    static RenderLayer* FindLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager);

    // Borrows, clears and binds the destination. False (nothing changed)
    // without a layer, its output, a device or the cache.
    bool Begin(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager);
    // Draws the quad with the technique into the rectangle of the
    // destination; false when the technique is missing.
    bool Draw(BaseShader* effect, BaseGeometry* quad, const char* technique, float x, float y, float width,
              float height);
    // Unbinds the destination and makes it the layer's output.
    void End();

    RenderLayer* GetLayer() const { return m_layer; }
    D3D11::RenderTarget* GetSource() const { return m_source; }
    D3D11::RenderTarget* GetDestination() const { return m_destination; }

    // Whether the layer's linear colour still waits for its conversion to
    // display values, and clearing that for a pass that converts itself.
    static bool IsGammaPending(Scenegraph::BaseRenderManager* manager);
    static void ClearGammaPending(Scenegraph::BaseRenderManager* manager);

private:
    Scenegraph::RenderContext* m_context = nullptr;
    RenderLayer* m_layer = nullptr;
    D3D11::RenderTarget* m_source = nullptr;      // the layer's output
    D3D11::RenderTarget* m_destination = nullptr; // borrowed from the cache
};

} // namespace Tessarine::Fwd
