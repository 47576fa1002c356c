#pragma once
// "Face Tracking Deformer": moves vertex i of the object it hangs below to
// landmark i of the face tracker linked to its "Face Tracker" input. No
// property of its own; the node type pushes the shared deformer settings
// and its "Shader" into the embedded run-time deformer.

#include "fwd/deformers/FacialTrackingDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdFaceTrackingDeformerNode = DeclaredNodeType<Fwd::FacialTrackingDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
