#pragma once
// "Turbulence Deformer": 4D simplex noise turbulence moving the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdTurbulenceDeformerNode = DeclaredNodeType<Fwd::TurbulenceDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
