#pragma once
// "Ripple Deformer": circular waves spreading from the deformer (or its
// falloff node) over the object or particles it hangs below. The node type
// pushes its properties into its embedded run-time deformer; it has no
// "Animation Rate" (the waves run at the clock's own rate).

#include "fwd/deformers/RippleDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdRippleDeformerNode = DeclaredNodeType<Fwd::RippleDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
