#pragma once
// "Distortion Deformer": a disturbed-video-signal shift of the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/DistortionDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdDistortionDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdDistortionDeformerNode();
    ~FwdDistortionDeformerNode() override;

    // Base values, then the envelopes and the shader into the given
    // run-time node when it is a distortion deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Distortion Deformer"; }
    Fwd::DistortionDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::DistortionDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
