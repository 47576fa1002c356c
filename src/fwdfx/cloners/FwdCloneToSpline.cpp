#include "fwdfx/cloners/FwdCloneToSpline.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& CloneToSplineAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Spline Time Mode", R::WIDGET_DROPDOWN, {{0, "Knots"}, {1, "Length"}}, {}},
        {"Rotation Mode", R::WIDGET_DROPDOWN, {{0, "None"}, {1, "Align To Direction"}, {2, "Align To Tangent"}}, {}},
        {"Scale Clones By Spline", R::WIDGET_CHECKBOX, {}, {}},
        {"Rotation - Use Bank", R::WIDGET_CHECKBOX, {}, {}},
        {"Static Spline Spread", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdCloneToSpline::FwdCloneToSpline() : FwdSourceCloner("Clone To Spline")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Node Spawn Mode", "1", &m_spawnMode);
    AddFloatProperty(kAttributes, "Num Clones", "100", &m_numClones);
    AddFloatProperty(kAttributes, "First Clone", "0", &m_firstClone);
    AddFloatProperty(kAttributes, "Spline Offset", "0", &m_splineOffset);
    AddFloatProperty(kAttributes, "Spline Use Amount", "1", &m_splineUseAmount);
    AddIntProperty(kAttributes, "Spline Time Mode", "0", &m_splineTimeMode);
    AddFloatProperty(kAttributes, "Clone Offset From Spline", "0", &m_cloneOffset);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_cloneScale);
    AddIntProperty(kAttributes, "Rotation Mode", "1", &m_rotationMode);
    AddIntProperty(kAttributes, "Rotation - Use Bank", "1", &m_useBank);
    AddIntProperty(kAttributes, "Scale Clones By Spline", "0", &m_scaleBySpline);
    AddIntProperty(kAttributes, "Static Spline Spread", "0", &m_staticSpread);
    AddIntProperty(kAttributes, "Colour Clones", "0", &m_colourClones);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Clone To Spline");
}

FwdCloneToSpline::~FwdCloneToSpline()
{
    BindSceneNode(nullptr);
}

void FwdCloneToSpline::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    Fwd::CloneToSplineNode& node = FXBase::ApplyTargetOf<Fwd::CloneToSplineNode>(target, m_node);
    BindEnvelope(kAttributes, "Num Clones", 0, &node.m_numClones);
    BindEnvelope(kAttributes, "First Clone", 0, &node.m_firstClone);
    BindEnvelope(kAttributes, "Clone Offset From Spline", 0, &node.m_cloneOffset);
    BindEnvelope(kAttributes, "Clone Scale", 0, &node.m_cloneScale);
    BindEnvelope(kAttributes, "Spline Offset", 0, &node.m_splineOffset);
    BindEnvelope(kAttributes, "Spline Use Amount", 0, &node.m_splineUseAmount);
    ApplyCommon(node);
    node.m_rotationMode = m_rotationMode;
    node.m_scaleBySpline = m_scaleBySpline;
    node.m_splineTimeMode = m_splineTimeMode;
    node.m_rotationAxes = m_useBank ? 7 : 3;
    node.m_staticSpread = m_staticSpread;
}

bool FwdCloneToSpline::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, CloneToSplineAnswers());
}

} // namespace Tessarine::FwdFX
