#pragma once
// "Mirror": mirrors the video image about an animated axis; declared by its
// catalogue row and rows (VideoTypeOf).
#include "fwd/video/VideoMirrorNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMirrorNode : public VideoTypeOf<FwdVideoMirrorNode, Fwd::VideoMirrorNode> {
public:
    using N = Fwd::VideoMirrorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "F3DEFD39-90BE-40D8-B32D-D195CA6A52F1";
    static constexpr Row kRows[] = {
            Row::Of("Transform", Fwd::kVideoMirrorNodeParameters, &N::m_positionX),
            Row::Of("Transform", Fwd::kVideoMirrorNodeParameters, &N::m_positionY),
            Row::Of("Transform", Fwd::kVideoMirrorNodeParameters, &N::m_rotation),
    };
};

} // namespace Tessarine::FwdFX
