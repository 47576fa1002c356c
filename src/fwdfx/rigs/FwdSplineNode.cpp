#include "fwdfx/rigs/FwdSplineNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Spline Time Mode", Request::WIDGET_DROPDOWN, {{0, "Knots"}, {1, "Length"}}, {}},
        {"Show Spline", Request::WIDGET_CHECKBOX, {}, {}},
        {"Looping", Request::WIDGET_CHECKBOX, {}, {}},
        {"Normalise Spline Time", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdSplineNode::FwdSplineNode() : FwdBaseNode("Spline")
{
    BindSceneNode(&m_spline);
    SetName("Spline");
    SetColour(0x7DAA78);
    AddIntProperty(kAttributes, "Spline Time Mode", "0", &m_splineTimeMode);
    AddIntProperty(kAttributes, "Normalise Spline Time", "0", &m_normaliseSplineTime);
    AddIntProperty(kAttributes, "Looping", "0", &m_looping);
    AddIntProperty("Visualisation", "Show Spline", "1", &m_showSpline);
}

FwdSplineNode::~FwdSplineNode()
{
    BindSceneNode(nullptr);
}

void FwdSplineNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::SplineNode* spline = &FXBase::ApplyTargetOf<Scenegraph::SplineNode>(target, m_spline);
    spline->m_showSpline = m_showSpline != 0;
    spline->m_timeMode = m_splineTimeMode;
    spline->m_looping = m_looping != 0;
    spline->m_normaliseTime = m_normaliseSplineTime != 0;
}

bool FwdSplineNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
