#pragma once
// "Colour Ramp Deformer" and "Colour Map Deformer": the node types of the
// deformers that paint vertex colours. Each embeds one run-time deformer;
// the ramp type pushes its source channel, modulate function and noise and
// source envelopes into it, the map type only the base's settings.

#include "fwd/deformers/ColourDeformerNodes.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdColourRampDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdColourRampDeformerNode();
    ~FwdColourRampDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Colour Ramp Deformer"; }
    Fwd::ColourRampDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    int32_t m_sourceChannel = 0;
    float m_sourceScale = 1.0f;
    float m_sourceOffset = 0.0f;
    int32_t m_modulateFunction = 0;
    float m_noiseScale = 1.0f;
    float m_lacunarity = 2.0f;
    float m_gain = 0.5f;
    float m_animationRate = 1.0f;
    Fwd::ColourRampDeformerNode m_node;
};

class FwdColourMapDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdColourMapDeformerNode();
    ~FwdColourMapDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Colour Map Deformer"; }
    Fwd::ColourMapDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::ColourMapDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
