#include "fwdfx/deformers/FwdSplineDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kCreation = "Spline Creation";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Deformation Length Mode", R::WIDGET_DROPDOWN, {{0, "Fixed Knot"}, {1, "Fixed Length"}, {2, "Uniform"}}, {}},
        {"Subdivision Order", R::WIDGET_DROPDOWN, {{0, "Before Subdivision"}, {1, "After Subdivision"}}, {}},
        {"Show Spline", R::WIDGET_CHECKBOX, {}, {}},
        {"Create Points", R::WIDGET_BUTTON, {}, {}},
        {"Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return table;
}

} // namespace

FwdSplineDeformerNode::FwdSplineDeformerNode() : FwdBaseModifier("Spline Deformer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kAttributes, "Shift Offset", "0", &m_shiftOffset);
    AddFloatProperty(kAttributes, "Shift Scale", "1", &m_shiftScale);
    AddIntProperty(kAttributes, "Deformation Length Mode", "0", &m_lengthMode);
    AddFloatProperty(kAttributes, "Position Delta X", "0", &m_deltaX);
    AddFloatProperty(kAttributes, "Position Delta Y", "0", &m_deltaY);
    AddFloatProperty(kAttributes, "Position Delta Z", "0", &m_deltaZ);
    AddIntProperty(kAttributes, "Show Spline", "0", &m_showSpline);
    AddFloatProperty(kCreation, "Initial Point Spacing", "1", &m_initialPointSpacing);
    AddIntProperty(kCreation, "Num Points", "16", &m_numPoints);
    AddPlainIntProperty(kCreation, "Create Points");
    AddIntProperty(kAttributes, "Subdivision Order", "0", &m_subdivisionOrder);
    AddIntProperty(kAttributes, "Subdivision Level", "100", &m_subdivisionLevel);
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
    BindEnvelope(kAttributes, "Shift Offset", 0, &node.m_shiftOffset);
    BindEnvelope(kAttributes, "Shift Scale", 0, &node.m_shiftScale);
    BindEnvelope(kAttributes, "Position Delta X", 0, &node.m_deltaX);
    BindEnvelope(kAttributes, "Position Delta Y", 0, &node.m_deltaY);
    BindEnvelope(kAttributes, "Position Delta Z", 0, &node.m_deltaZ);
    node.m_lengthMode = m_lengthMode;
    if (auto* deformer = dynamic_cast<Fwd::SplineDeformerNode*>(&node)) {
        deformer->SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
        deformer->m_showSpline = m_showSpline != 0;
        deformer->m_subdivisionOrder = m_subdivisionOrder;
        deformer->m_subdivisionLevel = m_subdivisionLevel;
    }
}

bool FwdSplineDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
