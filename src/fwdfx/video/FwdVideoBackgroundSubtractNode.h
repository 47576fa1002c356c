#pragma once
// The "Background Subtract" node type: a learnt background model that
// marks moving foreground white. "Shader" may name an effect offering the
// model's techniques in place of the built-in one; declared beside its
// run-time class (FwdVideoShaderFilter keeps the "Shader").

#include "fwd/video/VideoBackgroundSubtractNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoBackgroundSubtractNode = DeclaredNodeType<Fwd::VideoBackgroundSubtractNodeType, FwdVideoShaderFilter>;

} // namespace Tessarine::FwdFX
