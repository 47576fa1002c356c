#include "fwdfx/fields/FwdFluid2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kFluid2DAttributes = "Attributes";

} // namespace

FwdFluid2DNode::FwdFluid2DNode() : FwdBaseNode("Fluid 2D")
{
    SetName("Fluid 2D");
    BindSceneNode(&m_node);
    m_node.SetName("Fluid 2D");
    AddResourceProperty(kFluid2DAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kFluid2DAttributes, "Solver Shader", "0", &m_solverShader);
    AddFloatProperty(kFluid2DAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kFluid2DAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kFluid2DAttributes, "Velocity Scale", "1", &m_velocityScale);
    AddFloatProperty(kFluid2DAttributes, "Random Velocity Scale", "1", &m_randomVelocityScale);
}

FwdFluid2DNode::~FwdFluid2DNode()
{
    BindSceneNode(nullptr);
}

bool FwdFluid2DNode::Activate()
{
    FwdBaseNode::Activate();
    return true;
}

void FwdFluid2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Fluid2DNode& node = FXBase::ApplyTargetOf<Fwd::Fluid2DNode>(target, m_node);
    BindEnvelope(kFluid2DAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kFluid2DAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kFluid2DAttributes, "Random Velocity Scale", 0, &node.m_randomVelocityScale);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.SetSolverEffectOverride(ShaderResource::GetShaderOf(m_solverShader));
    node.SetRenderEffectOverride(ShaderResource::GetShaderOf(m_shader));
}

bool FwdFluid2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {ShaderResource::kTypeId}},
        {"Solver Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

int FwdFluid2DNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property) property->Evaluate(0.0f, true);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
