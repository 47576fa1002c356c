#pragma once
// "Noise": the animated cell noise of the run-time NoisePostProcess, its
// mode ("Points", "Lines", "Time Filtered Points"), white dots and
// cross-fade switches.

#include "fwd/postfxbase/NoisePostProcess.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdNoisePostProcess : public PostFxTypeOf<FwdNoisePostProcess, Fwd::NoisePostProcess> {
public:
    using N = Fwd::NoisePostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "E0E20C18-65FC-494D-BA75-67D95FCF63FB";
    static constexpr const char* kTypeName = "Noise Post Process";
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr PropertyChoice kModes[] = {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_intensity),
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_amount),
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_scale),
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_animationRate),
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_attack),
            Row::Of("Attributes", Fwd::kNoisePostProcessParameters, &N::m_decay),
            Row{"Attributes", "RGB Noise", "0"}
                    .Copies(&N::m_whiteDots)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Interpolation", "0"}
                    .Copies(&N::m_crossFade)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // "Attack" and "Decay" are enabled only in the time-filtered mode.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
