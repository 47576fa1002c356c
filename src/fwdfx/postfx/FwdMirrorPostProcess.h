#pragma once
// "Mirror": the document side of the mirror and kaleidoscope effect. Its
// float properties drive the run-time envelopes of the same names; "Mode"
// and "Update Time Mode" are copied as plain values. An out-of-range or
// reset-state event also sets the kaleidoscope clock back to 0.

#include "fwd/postfx/MirrorPostProcess.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for events of its own.
class FwdMirrorPostProcess : public PostFxTypeOf<FwdMirrorPostProcess, Fwd::MirrorPostProcess> {
public:
    using N = Fwd::MirrorPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "2DD977EE-68B5-4902-A5F4-5CC5C7F21E68";
    static constexpr PropertyChoice kModes[] = {{0, "Mirror"}, {1, "Simple Kalaidoscope"}, {2, "Full Kalaidoscope"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_rotation),
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_positionX),
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_positionY),
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_numMirrors),
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_kaleidoscopeSpeed),
            Row::Of("Attributes", Fwd::kMirrorParameters, &N::m_kaleidoscopeOffset),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            // Its drop-down is the base's.
            Row{"Attributes", "Update Time Mode", "0"}.Copies(&N::m_timeMode),
    };

    void OnEvent(FXBase::Event& event) override;
};

} // namespace Tessarine::FwdFX
