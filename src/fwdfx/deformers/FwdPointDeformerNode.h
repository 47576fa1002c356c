#pragma once
// "Point Deformer": the points of the object (or GPU particle system)
// linked to "Point Source" displace, attract or repel the vertices of the
// object the deformer hangs below and blend their colours. Properties in
// "Attributes": "Displacement Amount", "Point Displacement Mode", "Point
// Colour Mode", "Point Falloff Distance", "Point Falloff Power", "Point
// Normal Direction Weight", "Colour Blend Amount", "Colour" and "Find
// Shader" (the closest-point grid's effect).

#include "fwd/deformers/PointDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdPointDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdPointDeformerNode();
    ~FwdPointDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Point Deformer"; }
    Fwd::PointDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_findShader = nullptr;
    Fwd::PointDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
