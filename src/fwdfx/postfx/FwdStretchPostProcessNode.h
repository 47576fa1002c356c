#pragma once
// "Stretch": the document side of the line smear. Its float properties
// drive the run-time envelopes of the same names; the profile image is a
// run-time input the document links.

#include "fwd/postfx/StretchPostProcessNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdStretchPostProcessNode : public PostFxTypeOf<FwdStretchPostProcessNode, Fwd::StretchPostProcessNode> {
public:
    using N = Fwd::StretchPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "96B4A3E6-2963-4C9A-A164-AA6281AED130";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kStretchParameters, &N::m_amount).Default("0.05"),
            Row::Of("Attributes", Fwd::kStretchParameters, &N::m_position),
            Row::Of("Attributes", Fwd::kStretchParameters, &N::m_rotation),
    };
};

} // namespace Tessarine::FwdFX
