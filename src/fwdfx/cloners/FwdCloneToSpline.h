#pragma once
// "Clone To Spline": clones of the children spread along the spline linked
// to "Source Spline". Declared by its catalogue row and rows
// (SourceClonerTypeOf); its own step turns "Rotation - Use Bank" into the
// run-time node's rotation axes.

#include "fwd/cloners/CloneToSplineNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

struct SplineClonerValues : ClonerShaderValues {
    int32_t m_useBank = 1;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdCloneToSpline : public SourceClonerTypeOf<FwdCloneToSpline, Fwd::CloneToSplineNode, SplineClonerValues> {
public:
    using N = Fwd::CloneToSplineNode;
    static constexpr const char* kClassId = "74A1A9D3-987D-4723-8C7F-26AEB4AC517B";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kTimeModes[] = {{0, "Knots"}, {1, "Length"}};
    static constexpr PropertyChoice kRotationModes[] = {
            {0, "None"}, {1, "Align To Direction"}, {2, "Align To Tangent"}};
    static constexpr Row kRows[] = {
            SpawnModeRow<Row>("1"),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_numClones),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_firstClone),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_splineOffset),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_splineUseAmount),
            Row{kAttributes, "Spline Time Mode", "0"}.Copies(&N::m_splineTimeMode).NumberedChoices(kTimeModes),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_cloneOffset),
            Row::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_cloneScale),
            Row{kAttributes, "Rotation Mode", "1"}.Copies(&N::m_rotationMode).NumberedChoices(kRotationModes),
            Row{kAttributes, "Rotation - Use Bank", "1"}.Keeps(&SplineClonerValues::m_useBank).Widget(kCheckBox),
            Row{kAttributes, "Scale Clones By Spline", "0"}.Copies(&N::m_scaleBySpline).Widget(kCheckBox),
            Row{kAttributes, "Static Spline Spread", "0"}.Copies(&N::m_staticSpread).Widget(kCheckBox),
            ColourClonesRow<Row>("0"),
            ShaderRow<Row>(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        ApplySource(target).m_rotationAxes = m_useBank ? 7 : 3;
    }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }
};

} // namespace Tessarine::FwdFX
