#pragma once
// "Transform Image": moves, turns and scales the layer image about its
// centre, each axis with its edge mode (0 clamp, 1 repeat, 2 clip). It has
// no blend, channel or "Shader" properties.

#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdTransformPostProcessNode = DeclaredNodeType<Fwd::TransformPostEffectNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
