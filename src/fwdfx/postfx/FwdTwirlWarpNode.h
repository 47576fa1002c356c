#pragma once
// "Twirl Image Warp": the document side of the twirl; "Radial Scale" and
// "Angle Offset" drive the run-time envelopes of the same names.

#include "fwd/postfx/TwirlImageWarpNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdTwirlWarpNode : public PostFxTypeOf<FwdTwirlWarpNode, Fwd::TwirlImageWarpNode> {
public:
    using N = Fwd::TwirlImageWarpNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "DF7B9D48-5EC8-48FF-A78A-419A4B730BDC";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kTwirlImageWarpNodeParameters, &N::m_radialScale),
            Row::Of("Attributes", Fwd::kTwirlImageWarpNodeParameters, &N::m_angleOffset),
    };
};

} // namespace Tessarine::FwdFX
