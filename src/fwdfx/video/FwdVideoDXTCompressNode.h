#pragma once
// "DXT Compress" (deprecated): shows the chain's image as BC1 block
// compression leaves it; "Shader" may replace the encoder's effect.

#include "fwd/video/VideoDXTCompressNode.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its "Shader" resource (FwdVideoShaderFilter).
class FwdVideoDXTCompressNode : public FwdVideoShaderFilter<FwdVideoDXTCompressNode, Fwd::VideoDXTCompressNode> {
public:
    static constexpr const char* kClassId = "1E589C48-9ECA-4937-B492-47985295E46F";
};

} // namespace Tessarine::FwdFX
