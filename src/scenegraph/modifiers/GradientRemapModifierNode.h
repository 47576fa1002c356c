#pragma once
// Maps "Value" (clamped to 0..1) through a gradient of up to eight keys.

#include "core/math/GradientCurve.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class GradientRemapModifierNode : public BaseModifierNode {
public:
    GradientRemapModifierNode();
    ~GradientRemapModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    float Remap(float value) const;

    Envelope m_valueEnvelope;
    Core::GradientCurve m_gradient;
};

} // namespace Tessarine::Scenegraph
