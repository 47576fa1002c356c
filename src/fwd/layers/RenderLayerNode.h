#pragma once
// Puts the node's children into a render layer of their own: everything
// they draw goes into the embedded layer, which the render manager lights
// and composites with the other layers by its composite key, blend mode and
// alpha. Lights linked to "Affecting Lights" and lights among the children
// reach the layer; lights linked to "Excluded Lights" are kept off it. The
// document node that embeds it drives the envelopes and settings.

#include "fwd/familybase/BlendedLayerOwner.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class RenderManager;

class RenderLayerNode : public Scenegraph::WithParameters<RenderLayerNode, Scenegraph::BaseNode>,
                        public BlendedLayerOwner {
public:
    // Its own prime: the overlay layer's is 433, and a shared id made each
    // answer IsKindOf for the other.
    static constexpr uint32_t kPrime = 491;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    RenderLayerNode();
    ~RenderLayerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Its layer meets the frame by its blend mode.
    bool ComposesByBlendMode() const override { return true; }

    // The box around every mesh and effect element queued for the layer
    // this frame, into m_drawnBounds and the layer's bounds.
    void ComputeLayerBounds(RenderManager* manager);

    // Appends the lights of both inputs to the layer's lists, then the
    // lights among the node's children that are enabled and in range.
    static void CollectLayerLights(RenderLayer& layer, Scenegraph::BaseNode& owner, Scenegraph::NodeInput& affecting,
                                   Scenegraph::NodeInput& excluded, float time);

    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;
    Scenegraph::Envelope m_compositeOrder, m_alpha;
    RenderLayer m_layer;
    int32_t m_halfResolution = 0;
    int32_t m_ownDepthBuffer = 1;
    int32_t m_deferredLighting = 1;
    int32_t m_layerBlendMode = 2;
    // min x, y, z, max x, y, z; empty while min > max.
    float m_drawnBounds[6];

private:
    void ResetDrawnBounds();
};

// The node's only envelopes (its base lists none).
using RenderLayerNodeParameter = Scenegraph::Parameter<RenderLayerNode>;
inline constexpr RenderLayerNodeParameter kRenderLayerNodeParameters[] = {
        {&RenderLayerNode::m_compositeOrder, "Composite Order"},
        {&RenderLayerNode::m_alpha, "Alpha", "1"},
};
constexpr const auto& ParametersOf(const RenderLayerNode*) { return kRenderLayerNodeParameters; }

} // namespace Tessarine::Fwd
