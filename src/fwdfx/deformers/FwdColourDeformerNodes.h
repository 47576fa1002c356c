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
    const char* GetTypeName() const override { return "Colour Ramp Deformer"; }
    Fwd::ColourRampDeformerNode* GetDeformerNode() override { return &m_node; }

private:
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
