#pragma once
// "Distortion Deformer": a disturbed-video-signal shift of the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/DistortionDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdDistortionDeformerNode = DeclaredNodeType<Fwd::DistortionDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
