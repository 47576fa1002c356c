#pragma once
// Rounds the value of the envelope it modulates down to a multiple of its
// step (no blending); a step of 0 or less leaves the value alone. Locks an
// imported scene's clock to a frame rate.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class QuantiseTimeModifierNode : public BaseModifierNode {
public:
    QuantiseTimeModifierNode() = default;
    ~QuantiseTimeModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    float m_step = 1.0f;
};

} // namespace Tessarine::Scenegraph
