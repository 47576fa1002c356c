#pragma once
// "Plasma": the node type of the plasma generator. Adds "Mode" and the
// "Param 0" to "Param 2" and "Palette Animation Rate" values to the
// generator base's properties.

#include "fwd/generators/PlasmaGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for an apply step of its own.
class FwdPlasmaGeneratorNode : public GeneratorTypeOf<FwdPlasmaGeneratorNode, Fwd::PlasmaGeneratorNode> {
public:
    using N = Fwd::PlasmaGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "9103DDEE-D3FD-4A1F-A8D1-ACF5147C090C";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode),
            Row::Of("Attributes", Fwd::kPlasmaParameters, &N::m_param0),
            Row::Of("Attributes", Fwd::kPlasmaParameters, &N::m_param1),
            Row::Of("Attributes", Fwd::kPlasmaParameters, &N::m_param2),
            Row::Of("Attributes", Fwd::kPlasmaParameters, &N::m_paletteAnimationRate),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
