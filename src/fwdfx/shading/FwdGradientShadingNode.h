#pragma once
// The "Gradient Shading Node" type: a shading node whose value is
// a ramp along one axis of its own space; its "Gradient Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/GradientShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdGradientShadingNode = DeclaredNodeType<Fwd::GradientShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
