#pragma once
// "Screen Space Reflections": the document side of the screen-space
// reflections. "Minimum View Angle", "Step Size" and "Envmap Brightness"
// drive the embedded run-time node's envelopes; "Shader" replaces its
// effect.

#include "fwd/postfx/ScreenSpaceReflectionNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdScreenSpaceReflectionNode = DeclaredNodeType<Fwd::ScreenSpaceReflectionNodeType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
