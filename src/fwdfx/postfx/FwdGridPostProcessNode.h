#pragma once
// "Grid": the document side of the world grid: "Line Width" and
// "Contrast" drive the run-time node's envelopes, "Shader" its effect.

#include "fwd/postfx/GridPostProcessNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdGridPostProcessNode = DeclaredNodeType<Fwd::GridPostProcessNodeType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
