#pragma once
// "Spline Deformer": bends the object or shape it hangs below along a
// spline through the scene nodes linked to its "Spline Nodes" input. The
// node type pushes the shift, the position deltas and the length mode into
// its embedded run-time deformer.

#include "fwd/deformers/SplineDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader, the spline's display and the subdivision reach only the
// engine's own spline deformer: the apply step copies them.
struct SplineDeformerValues {
    FXBase::Resource* m_shader = nullptr;
    int m_showSpline = 0;
    int m_subdivisionOrder = 0;
    int m_subdivisionLevel = 100;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdSplineDeformerNode
    : public NodeTypeOf<FwdSplineDeformerNode, FwdBaseModifier, Fwd::SplineDeformerNode, SplineDeformerValues> {
public:
    using N = TessarineResource::SplineDeformerNode;
    using V = SplineDeformerValues;
    using Row = FXBase::PropertyRow<N, V>;
    using R = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "E66C5D19-E08D-4c8e-85B9-994DC3082CCB";
    static constexpr uint32_t kApplyTypeId = N::kTypeId;
    static constexpr PropertyChoice kLengthModes[] = {{0, "Fixed Knot"}, {1, "Fixed Length"}, {2, "Uniform"}};
    static constexpr PropertyChoice kSubdivisionOrders[] = {{0, "Before Subdivision"}, {1, "After Subdivision"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Shift Offset", "0"}.Drives(&N::m_shiftOffset),
            Row{"Attributes", "Shift Scale", "1"}.Drives(&N::m_shiftScale),
            Row{"Attributes", "Deformation Length Mode", "0"}.Copies(&N::m_lengthMode).NumberedChoices(kLengthModes),
            Row{"Attributes", "Position Delta X", "0"}.Drives(&N::m_deltaX),
            Row{"Attributes", "Position Delta Y", "0"}.Drives(&N::m_deltaY),
            Row{"Attributes", "Position Delta Z", "0"}.Drives(&N::m_deltaZ),
            Row{"Attributes", "Show Spline", "0"}.Keeps(&V::m_showSpline).Widget(R::WIDGET_CHECKBOX),
            Row{"Spline Creation", "Initial Point Spacing", "1"}.Kind(FXBase::kRowFloat),
            Row{"Spline Creation", "Num Points", "16"}.Kind(FXBase::kRowInt),
            Row{"Spline Creation", "Create Points", "0"}.Kind(FXBase::kRowInt).Widget(R::WIDGET_BUTTON),
            Row{"Attributes", "Subdivision Order", "0"}
                    .Keeps(&V::m_subdivisionOrder)
                    .NumberedChoices(kSubdivisionOrders),
            Row{"Attributes", "Subdivision Level", "100"}.Keeps(&V::m_subdivisionLevel),
    };

    // Base values and rows, then the shader, the display and the
    // subdivision into the given run-time node when it is the engine's
    // spline deformer.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::SplineDeformerNode& GetDeformerNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
