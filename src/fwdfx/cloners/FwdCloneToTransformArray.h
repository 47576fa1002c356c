#pragma once
// "Clone To Transform Array": one clone of the children at each active
// entry of the transform array linked to "Transform Array Source".
// Declared beside its run-time class (SourceClonerTypeOf keeps its
// "Shader"); its source is there while the array is linked.

#include "fwd/cloners/CloneToTransformArrayNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

using FwdCloneToTransformArray = DeclaredNodeType<Fwd::CloneToTransformArrayNodeType, SourceClonerTypeOf>;

} // namespace Tessarine::FwdFX
