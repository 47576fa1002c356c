#pragma once
// The "Background Subtract" node type: a learnt background model that
// marks moving foreground white. "Shader" may name an effect offering the
// model's techniques in place of the built-in one.

#include "fwd/video/VideoBackgroundSubtractNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/FwdVideoShaderFilter.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A class: it keeps its "Shader" resource and has an apply step of its own.
class FwdVideoBackgroundSubtractNode
    : public VideoTypeOf<FwdVideoBackgroundSubtractNode, Fwd::VideoBackgroundSubtractNode, VideoShaderOwner> {
public:
    using N = Fwd::VideoBackgroundSubtractNode;
    using Row = FXBase::PropertyRow<N, VideoShaderOwner>;
    static constexpr const char* kClassId = "448B0613-F180-471F-A272-EB8B2FA4F076";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoBackgroundSubtractNodeParameters, &N::m_differenceTolerance),
            Row::Of("Attributes", Fwd::kVideoBackgroundSubtractNodeParameters, &N::m_historyUpdateRate),
            Row{"Attributes", "Visualise History Buffer", "0"}
                    .Copies(&N::m_visualise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            KeptVideoShaderRow<N>(),
    };

    // The "Shader" resource's effect as the model's effect.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
