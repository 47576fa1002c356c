#pragma once
// The scene-graph part of an overlay layer: the lights that affect it. What
// the layer does with them belongs to the render side.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class OverlayLayerNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 433;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    OverlayLayerNode();
    ~OverlayLayerNode() override = default;

    uint32_t GetTypeId() const override;
    // "Affecting Lights", then BaseNode's.
    int32_t GetNodeInputs(NodeInputList& out) override;

    NodeInput m_affectingLights;
    int32_t m_clearDepth = 0;
};

} // namespace Tessarine::Scenegraph
