#pragma once
// "Output GBuffer": the layer's image replaced by one channel of a render
// layer's G-buffer. "Channel" picks the channel (a drop-down of twelve,
// normalised depth offered right after plain depth); "Shader" may replace
// the built-in effect by one with the same techniques and semantics; the
// run-time node's "Render Layer" input names the layer shown. Declared
// beside its run-time class.

#include "fwd/postfx/OutputGBufferPostProcessNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdOutputGBufferPostProcess = DeclaredNodeType<Fwd::OutputGBufferPostProcessNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
