#pragma once
// A 4 x 4 colour matrix (row vectors: colour' = colour x M) from brightness,
// contrast, saturation and hue, each blended toward neutral by "Amount";
// image nodes that find the node apply it.

#include "core/math/Matrix44.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

class ColourCorrectModifierNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1531;
    static constexpr uint32_t kTypeId = BaseNode::kTypeId * kPrime;

    ColourCorrectModifierNode();
    ~ColourCorrectModifierNode() override = default;

    uint32_t GetTypeId() const override;
    void Evaluate(BaseNode* parent, RenderContext* context) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;

    void ComputeMatrix();

    Core::Matrix44 m_colourMatrix;
    Envelope m_amount;
    Envelope m_brightness;
    Envelope m_contrast;
    Envelope m_saturation;
    Envelope m_hue; // radians
};

} // namespace Tessarine::Scenegraph
