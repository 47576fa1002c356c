#include "fwdfx/deformers/FwdSplineDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSplineAttributes = "Attributes";
constexpr const char* kCreation = "Spline Creation";

constexpr PropertyChoice kLengthModes[] = {{0, "Fixed Knot"}, {1, "Fixed Length"}, {2, "Uniform"}};
constexpr PropertyChoice kSubdivisionOrders[] = {{0, "Before Subdivision"}, {1, "After Subdivision"}};

using SplineRow = FXBase::PropertyRow<TessarineResource::SplineDeformerNode, FwdSplineDeformerNode>;

} // namespace

FwdSplineDeformerNode::FwdSplineDeformerNode() : FwdBaseModifier("Spline Deformer")
{
    BindSceneNode(&m_node);
    using N = TessarineResource::SplineDeformerNode;
    using T = FwdSplineDeformerNode;
    using R = FXBase::PropertyRequest;
    // The shader, the spline's display and the subdivision reach only the
    // engine's own spline deformer: ApplyProperties copies them.
    static const SplineRow kRows[] = {
            SplineRow{kSplineAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            SplineRow{kSplineAttributes, "Shift Offset", "0"}.Drives(&N::m_shiftOffset),
            SplineRow{kSplineAttributes, "Shift Scale", "1"}.Drives(&N::m_shiftScale),
            SplineRow{kSplineAttributes, "Deformation Length Mode", "0"}
                    .Copies(&N::m_lengthMode)
                    .NumberedChoices(kLengthModes),
            SplineRow{kSplineAttributes, "Position Delta X", "0"}.Drives(&N::m_deltaX),
            SplineRow{kSplineAttributes, "Position Delta Y", "0"}.Drives(&N::m_deltaY),
            SplineRow{kSplineAttributes, "Position Delta Z", "0"}.Drives(&N::m_deltaZ),
            SplineRow{kSplineAttributes, "Show Spline", "0"}.Keeps(&T::m_showSpline).Widget(R::WIDGET_CHECKBOX),
            SplineRow{kCreation, "Initial Point Spacing", "1"}.Kind(FXBase::kRowFloat),
            SplineRow{kCreation, "Num Points", "16"}.Kind(FXBase::kRowInt),
            SplineRow{kCreation, "Create Points", "0"}.Kind(FXBase::kRowInt).Widget(R::WIDGET_BUTTON),
            SplineRow{kSplineAttributes, "Subdivision Order", "0"}
                    .Keeps(&T::m_subdivisionOrder)
                    .NumberedChoices(kSubdivisionOrders),
            SplineRow{kSplineAttributes, "Subdivision Level", "100"}.Keeps(&T::m_subdivisionLevel),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSplineDeformerNode::~FwdSplineDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdSplineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    TessarineResource::SplineDeformerNode& node =
            FXBase::ApplyTargetOf<TessarineResource::SplineDeformerNode>(target, m_node);
    if (auto* deformer = dynamic_cast<Fwd::SplineDeformerNode*>(&node)) {
        deformer->SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
        deformer->m_showSpline = m_showSpline != 0;
        deformer->m_subdivisionOrder = m_subdivisionOrder;
        deformer->m_subdivisionLevel = m_subdivisionLevel;
    }
}

} // namespace Tessarine::FwdFX
