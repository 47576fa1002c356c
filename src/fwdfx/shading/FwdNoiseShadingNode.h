#pragma once
// The "Noise Shading Node" type: a shading node whose value is
// sparse random cells in its own space; its "Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/NoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdNoiseShadingNode : public ShadingTypeOf<FwdNoiseShadingNode, Fwd::NoiseShadingNode> {
public:
    using N = Fwd::NoiseShadingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "8FEC830D-D186-4945-BF2E-17BE0F0DA6DE";
    static constexpr const char* kTypeName = "Noise";
    static constexpr const char* kAttributes = "Noise Attributes";
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &N::m_amount).Default("1"),
            Row::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &N::m_intensity).Default("1"),
            Row::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &N::m_noiseScale).Named("Scale").Default("1"),
    };
};

} // namespace Tessarine::FwdFX
