#pragma once
// "Invert": the layer's image replaced by its complement, mixed back by the
// common blend.

#include "fwd/postfx/InvertPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdInvertPostProcess = DeclaredNodeType<Fwd::InvertPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
