/*
 * Sets up the spline node: the constructor binds the embedded run-time spline as scene node, then
 * registers the property rows against it. Each row names the spline member it copies to, so there
 * is no apply step here.
 */
#include "fwdfx/rigs/FwdSplineNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSplineAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

// The number is the value stored in m_timeMode, so the default "0" selects "Knots".
constexpr FXBase::PropertyChoice kTimeModes[] = {{0, "Knots"}, {1, "Length"}};
using S = Scenegraph::SplineNode;
constexpr FXBase::PropertyRow<S> kSplineRows[] = {
        FXBase::PropertyRow<S>{kSplineAttributes, "Spline Time Mode", "0"}.Copies(&S::m_timeMode).NumberedChoices(kTimeModes),
        FXBase::PropertyRow<S>{kSplineAttributes, "Normalise Spline Time", "0"}
                .Copies(&S::m_normaliseTime)
                .Widget(Request::WIDGET_CHECKBOX),
        FXBase::PropertyRow<S>{kSplineAttributes, "Looping", "0"}.Copies(&S::m_looping).Widget(Request::WIDGET_CHECKBOX),
        FXBase::PropertyRow<S>{"Visualisation", "Show Spline", "1"}
                .Copies(&S::m_showSpline)
                .Widget(Request::WIDGET_CHECKBOX),
};

} // namespace

FwdSplineNode::FwdSplineNode() : FwdBaseNode("Spline")
{
    BindSceneNode(&m_spline);
    SetName("Spline");
    SetColour(0x7DAA78);
    FXBase::AddPropertyRows(*this, kSplineRows, m_spline);
}

FwdSplineNode::~FwdSplineNode()
{
    // The destructor body runs before m_spline is destroyed, so the binding is cleared while the
    // spline still exists.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
