#pragma once
// "DXT Compress"(deprecated): shows the chain's image as BC1 block
// compression leaves it; "Shader" may replace the encoder's effect; declared beside its run-time class
// (FwdVideoShaderFilter keeps the "Shader").

#include "fwd/video/VideoDXTCompressNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

using FwdVideoDXTCompressNode = DeclaredNodeType<Fwd::VideoDXTCompressNodeType, FwdVideoShaderFilter>;

} // namespace Tessarine::FwdFX
