#pragma once
// "FXAA": the document side of FXAA anti-aliasing: "Shader" (a custom
// effect, else the node's own) and "Active". No blend properties: the
// effect's result replaces the layer's image.

#include "fwd/postfx/FXAANode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdFXAANode = DeclaredNodeType<Fwd::FXAANodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
