#pragma once
// "Erode" (deprecated): erosion of the chain's image, repeated.

#include "fwd/video/VideoErodeNode.h"
#include "fwdfx/video/FwdVideoIteratedFilter.h"

namespace Tessarine::FwdFX {

// A class: it keeps its iteration count and copies it on apply (FwdVideoIteratedFilter).
class FwdVideoErodeNode : public FwdVideoIteratedFilter<FwdVideoErodeNode, Fwd::VideoErodeNode, kEffectSizeIterations> {
public:
    static constexpr const char* kClassId = "12A99DAE-E5DD-4d8d-B9FD-F577CA20C99D";
};

} // namespace Tessarine::FwdFX
