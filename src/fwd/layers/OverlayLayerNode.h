#pragma once
// Draws its children as an overlay: every frame they go into a render layer
// of their own, drawn by an overlay pass (types 16 to 79, which run after
// the scene's fixed passes in the order they were taken), optionally through
// a camera among the children. The node type that owns it sets whether the
// depth buffer is cleared first.

#include "fwd/render/RenderLayer.h"
#include "scenegraph/NodeTypeDeclaration.h"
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

// The render layer node shares the overlay's type id; the class itself
// tells them apart when the rows are applied.
struct OverlayLayerNodeType : Scenegraph::NodeTypeDeclaration<OverlayLayerNode> {
    using O = Scenegraph::OverlayLayerNode;
    using Row = Scenegraph::PropertyRow<O>;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"573AE02D-2200-4d8c-B4EF-8D5B0B243574", "Overlay Layer",
                                                            "Overlay Layer", "Test", 0xF5F5F5,
                                                            "FwdOverlayLayerNode"};
    static constexpr uint32_t kApplyTypeId = O::kTypeId;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Clear Depth Buffer", "1"}
                    .Copies(&O::m_clearDepth)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
