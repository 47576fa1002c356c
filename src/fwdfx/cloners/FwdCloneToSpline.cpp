/*
 * Sets up a cloner that spreads its children along a spline and feeds its property values to a
 * run-time node. Most rows are tied directly to members of the embedded m_node, while the bank
 * switch and the shader stay on this object. Those two therefore need steps of their own in the
 * apply method, after the base has run and the receiving node has been chosen.
 */
#include "fwdfx/cloners/FwdCloneToSpline.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using CloneToSplineR = FXBase::PropertyRequest;

constexpr PropertyChoice kSplineTimeModes[] = {{0, "Knots"}, {1, "Length"}};
constexpr PropertyChoice kCloneToSplineRotationModes[] = {
        {0, "None"}, {1, "Align To Direction"}, {2, "Align To Tangent"}};

using SplineRow = FXBase::PropertyRow<Fwd::CloneToSplineNode, FwdCloneToSpline>;

} // namespace

FwdCloneToSpline::FwdCloneToSpline() : FwdSourceCloner("Clone To Spline")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToSplineNode;
    using T = FwdCloneToSpline;
    // One table serves all instances: Copies names a member of the run-time node, Keeps a member
    // of this class, and the object itself is passed in below.
    static const SplineRow kRows[] = {
            SpawnModeRow<SplineRow>("1"),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_numClones).Default("100"),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_firstClone),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_splineOffset),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_splineUseAmount),
            SplineRow{kAttributes, "Spline Time Mode", "0"}
                    .Copies(&N::m_splineTimeMode)
                    .NumberedChoices(kSplineTimeModes),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_cloneOffset),
            SplineRow::Of(kAttributes, Fwd::kCloneToSplineNodeParameters, &N::m_cloneScale).Default("1"),
            SplineRow{kAttributes, "Rotation Mode", "1"}
                    .Copies(&N::m_rotationMode)
                    .NumberedChoices(kCloneToSplineRotationModes),
            SplineRow{kAttributes, "Rotation - Use Bank", "1"}
                    .Keeps(&T::m_useBank)
                    .Widget(CloneToSplineR::WIDGET_CHECKBOX),
            SplineRow{kAttributes, "Scale Clones By Spline", "0"}
                    .Copies(&N::m_scaleBySpline)
                    .Widget(CloneToSplineR::WIDGET_CHECKBOX),
            SplineRow{kAttributes, "Static Spline Spread", "0"}
                    .Copies(&N::m_staticSpread)
                    .Widget(CloneToSplineR::WIDGET_CHECKBOX),
            ColourClonesRow<SplineRow>("0"),
            ShaderRow<SplineRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Clone To Spline");
}

// Unbinds while m_node still exists, since members are destroyed after the destructor body.
FwdCloneToSpline::~FwdCloneToSpline() { BindSceneNode(nullptr); }

void FwdCloneToSpline::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    Fwd::CloneToSplineNode& node = FXBase::ApplyTargetOf<Fwd::CloneToSplineNode>(target, m_node);
    ApplyShader(node);
    // Bank adds 4 to the two axis bits that are always set: any nonzero m_useBank gives 7 (1+2+4),
    // zero gives 3 (1+2). Without this line a change of the switch would not reach the node. It is
    // written to the node chosen above, which may be the target rather than m_node.
    node.m_rotationAxes = m_useBank ? 7 : 3;
}

} // namespace Tessarine::FwdFX
