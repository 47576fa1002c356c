#pragma once
// "Clone To Transform Array": one clone of the children at each active
// entry of the transform array linked to "Transform Array Source".
// Declared by its catalogue row and rows (SourceClonerTypeOf).

#include "fwd/cloners/CloneToTransformArrayNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdCloneToTransformArray : public SourceClonerTypeOf<FwdCloneToTransformArray, Fwd::CloneToTransformArrayNode> {
public:
    using N = Fwd::CloneToTransformArrayNode;
    static constexpr const char* kClassId = "4DD86E9F-0501-4180-99D6-3AB53411F896";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            SpawnModeRow<Row>("1"),
            Row::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_numClones),
            Row::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_firstClone),
            Row::Of(kAttributes, Fwd::kCloneToTransformArrayNodeParameters, &N::m_cloneScale),
            Row{kAttributes, "Rotations From Transform Array", "1"}.Copies(&N::m_rotationsFromArray).Widget(kCheckBox),
            Row{kAttributes, "Scales From Transform Array", "1"}.Copies(&N::m_scalesFromArray).Widget(kCheckBox),
            ColourClonesRow<Row>("0"),
            ShaderRow<Row>(),
    };

    bool IsSourceAvailable() const override { return m_node.HasSource(); }
};

} // namespace Tessarine::FwdFX
