#pragma once
// "Face Tracking Deformer": moves vertex i of the object it hangs below to
// landmark i of the face tracker linked to its "Face Tracker" input. No
// property of its own; the node type pushes the shared deformer settings
// and its "Shader" into the embedded run-time deformer.

#include "fwd/deformers/FacialTrackingDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdFaceTrackingDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdFaceTrackingDeformerNode();
    ~FwdFaceTrackingDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Face Tracking Deformer"; }
    Fwd::FacialTrackingDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::FacialTrackingDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
