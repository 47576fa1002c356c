#pragma once
// Draws its children as an overlay: every frame they go into a render layer
// of their own, drawn by an overlay pass (types 16 to 79, which run after
// the scene's fixed passes in the order they were taken), optionally through
// a camera among the children. The node type that owns it sets whether the
// depth buffer is cleared first.

#include "fwd/render/RenderLayer.h"
#include "scenegraph/lights/OverlayLayerNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class OverlayLayerNode : public Scenegraph::OverlayLayerNode {
public:
    static constexpr int32_t kFirstOverlayPass = RenderLayer::kFirstOverlayPassType;
    static constexpr int32_t kLastOverlayPass = 79;
    // Above the keys of the scene and of render layers.
    static constexpr float kOverlayCompositeKey = 1.0e7f;

    OverlayLayerNode();
    ~OverlayLayerNode() override;

    // Takes the first free overlay pass, registers the layer and renders
    // the children into it (through the last camera child, when there is
    // one); with no free pass nothing is drawn.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;

    RenderLayer m_layer;
    // Set while the layer is registered for the current frame.
    bool m_registeredThisFrame = false;
    // The overlay pass taken this frame (0: none).
    int32_t m_passType = 0;
};

} // namespace Tessarine::Fwd
