#pragma once
// "Face Tracking Deformer": moves vertex i of the object it hangs below to
// landmark i of the face tracker linked to its "Face Tracker" input. No
// property of its own; the node type pushes the shared deformer settings
// and its "Shader" into the embedded run-time deformer.

#include "fwd/deformers/FacialTrackingDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdFaceTrackingDeformerNode
    : public DeformerTypeOf<FwdFaceTrackingDeformerNode, Fwd::FacialTrackingDeformerNode> {
public:
    static constexpr const char* kClassId = "B0E88CBA-CF4A-4537-90E5-96925A19A62D";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
};

} // namespace Tessarine::FwdFX
