#include "fwdfx/fields/FwdFieldLevelSetRootNode.h"

#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FieldRootEvents.h"
#include "fwdfx/fields/FieldSides.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& LevelSetRootAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Clear Every Frame", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visualise Field", Request::WIDGET_CHECKBOX, {}, {}},
        {"Lock Update Rate", Request::WIDGET_CHECKBOX, {}, {}},
        {"Wrap Update At Edges", Request::WIDGET_CHECKBOX, {}, {}},
        {"Up-Res Distance Field", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Solver Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

const char* const FwdFieldLevelSetRootNode::kClassId = "F2FC125A-3714-44C0-9D19-2277864230F9";

FwdFieldLevelSetRootNode::FwdFieldLevelSetRootNode() : FwdBaseNode("Field Root")
{
    BindSceneNode(&m_node);
    SetName("Field Root");
    m_node.SetName("Field Root");
    SetNodeShape(2);
    AddIntProperty("Attributes", "Width", "256", &m_width);
    AddIntProperty("Attributes", "Height", "256", &m_height);
    AddIntProperty("Attributes", "Depth", "1", &m_depth);
    AddFloatProperty("Attributes", "Velocity Dampening", "0.5", &m_velocityDampening);
    AddIntProperty("Attributes", "Lock Update Rate", "0", &m_lockUpdateRate);
    AddFloatProperty("Attributes", "Locked Update Framerate", "60", &m_lockedUpdateFramerate);
    AddIntProperty("Attributes", "Wrap Update At Edges", "1", &m_wrapAtEdges);
    AddIntProperty("Attributes", "Clear Every Frame", "0", &m_clearEveryFrame);
    AddIntProperty("Attributes", "Visualise Field", "0", &m_visualise);
    AddIntProperty("Attributes", "Renormalise Iterations", "2", &m_renormaliseIterations);
    AddIntProperty("Attributes", "Up-Res Distance Field", "0", &m_upResDistance);
    AddFloatProperty("Attributes", "Floor Height", "-0.5", &m_floorHeight);
    AddFloatProperty("Attributes", "Floor Blend", "0", &m_floorBlend);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
    AddResourceProperty("Attributes", "Solver Shader", "0", &m_solverShader);
}

FwdFieldLevelSetRootNode::~FwdFieldLevelSetRootNode() { BindSceneNode(nullptr); }

void FwdFieldLevelSetRootNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldLevelSetNode& node = FXBase::ApplyTargetOf(target, m_node, Fwd::FieldLevelSetNode::kPrime);
    const FieldSides sides = ClampFieldSides(*this, m_width, m_height, m_depth, Fwd::FieldLevelSetNode::kMaxSize2D, Fwd::FieldLevelSetNode::kMaxSize3D);
    node.m_width = sides.m_width;
    node.m_height = sides.m_height;
    node.m_depth = sides.m_depth;
    node.m_clearEveryFrame = m_clearEveryFrame;
    node.m_visualise = m_visualise;
    node.m_lockUpdateRate = m_lockUpdateRate;
    node.m_wrapAtEdges = m_wrapAtEdges;
    node.m_renormaliseIterations = m_renormaliseIterations;
    node.m_upResDistance = m_upResDistance;
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    Fwd::BaseShader* solver = ShaderResource::GetShaderOf(m_solverShader);
    node.m_solver2D->m_shaderInUse = solver;
    node.m_solver3D->m_shaderInUse = solver;
    BindEnvelope("Attributes", "Velocity Dampening", 0, &node.m_velocityDampening);
    BindEnvelope("Attributes", "Locked Update Framerate", 0, &node.m_lockedUpdateFramerate);
    BindEnvelope("Attributes", "Floor Height", 0, &node.m_floorHeight);
    BindEnvelope("Attributes", "Floor Blend", 0, &node.m_floorBlend);
}

bool FwdFieldLevelSetRootNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == "Locked Update Framerate") {
        request.m_enabled = m_velocityDampening != 0.0f;
        return true;
    }
    return AnswerFromTable(request, LevelSetRootAnswers()) || FwdBaseNode::DescribeProperty(request);
}

bool FwdFieldLevelSetRootNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FieldRootAcceptsInput(runtimeTypeId, false);
}

void FwdFieldLevelSetRootNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    ApplyFieldRootEvent(event, m_node);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
