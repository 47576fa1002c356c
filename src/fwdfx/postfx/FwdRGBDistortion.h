#pragma once
// "RGB Distortion": the per-channel row wobble of the run-time
// RGBDistortPostProcess.

#include "fwd/postfx/RGBDistortPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdRGBDistortion : public PostFxTypeOf<FwdRGBDistortion, Fwd::RGBDistortPostProcess> {
public:
    using N = Fwd::RGBDistortPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "41FE7316-7FA2-411A-884E-2F5B9F503F0A";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_amount).Default("1"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_redDistortion).Default("1.1"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_greenDistortion).Default("1"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_blueDistortion).Default("1"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_distortYScale).Default("100"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_sineScale).Default("0.05"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_noiseScale).Default("2"),
            Row::Of("Attributes", Fwd::kRGBDistortPostProcessParameters, &N::m_speed).Default("1"),
    };
};

} // namespace Tessarine::FwdFX
