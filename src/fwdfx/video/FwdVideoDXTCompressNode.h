#pragma once
// "DXT Compress" (deprecated): shows the chain's image as BC1 block
// compression leaves it; "Shader" may replace the encoder's effect.

#include "fwd/video/VideoDXTCompressNode.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

class FwdVideoDXTCompressNode : public FwdVideoShaderFilter<Fwd::VideoDXTCompressNode> {
public:
    FwdVideoDXTCompressNode() : FwdVideoShaderFilter("Video DXT Compress") {}
};

} // namespace Tessarine::FwdFX
