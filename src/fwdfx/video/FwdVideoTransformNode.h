#pragma once
// "Transform": moves, turns and scales the video image about its centre,
// with a wrap mode per axis ("Clamp", "Repeat", "Clip"). Declared by its
// catalogue row and rows (VideoTypeOf).

#include "fwd/video/VideoTransformNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A class: it answers "Rotation" as an angle (DescribeProperty).
class FwdVideoTransformNode : public VideoTypeOf<FwdVideoTransformNode, Fwd::VideoTransformNode> {
public:
    using N = Fwd::VideoTransformNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "B6425DC7-7371-4400-9646-61FDEF869288";
    static constexpr FXBase::PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
    static constexpr Row kRows[] = {
            Row::Of("Transform", Fwd::kVideoTransformNodeParameters, &N::m_positionX),
            Row::Of("Transform", Fwd::kVideoTransformNodeParameters, &N::m_positionY),
            Row::Of("Transform", Fwd::kVideoTransformNodeParameters, &N::m_rotation),
            Row::Of("Transform", Fwd::kVideoTransformNodeParameters, &N::m_scaleX),
            Row::Of("Transform", Fwd::kVideoTransformNodeParameters, &N::m_scaleY),
            Row{"Attributes", "Wrap Mode X", "0"}.Copies(&N::m_wrapModeX).NumberedChoices(kWrapModes),
            Row{"Attributes", "Wrap Mode Y", "0"}.Copies(&N::m_wrapModeY).NumberedChoices(kWrapModes),
    };

    // "Rotation" is answered as an angle.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Edited flat on the layer.
    int32_t GetTransformKind() const override { return 2; }
};

} // namespace Tessarine::FwdFX
