#pragma once
// "Sine Deformer": a sine wave across the deformer's Z and X axes moving
// the points of the object (or particles) it hangs below. The node type
// pushes its properties into its embedded run-time deformer.

#include "fwd/deformers/SineDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdSineDeformerNode = DeclaredNodeType<Fwd::SineDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
