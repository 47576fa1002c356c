#include "fwdfx/fields/FwdFluidAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kFluidAttributes = "Attributes";

} // namespace

FwdFluidAffectorNode::FwdFluidAffectorNode() : FwdBaseNode("Field Fluid Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Fluid Affector");
    m_node.SetName("Field Fluid Affector");
    SetColour(0x7733AA);
    AddFloatProperty(kFluidAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kFluidAttributes, "Vorticity Confinement Scale", "0", &m_vorticityConfinementScale);
    AddFloatProperty(kFluidAttributes, "Diffusion Amount", "0", &m_diffusionAmount);
    AddFloatProperty(kFluidAttributes, "Velocity Dampening", "0", &m_velocityDampening);
    AddIntProperty(kFluidAttributes, "Solver Iterations", "20", &m_solverIterations);
    AddResourceProperty(kFluidAttributes, "Shader", "0", &m_shader);
}

FwdFluidAffectorNode::~FwdFluidAffectorNode() { BindSceneNode(nullptr); }

void FwdFluidAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldFluidAffectorNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldFluidAffectorNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    BindEnvelope(kFluidAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kFluidAttributes, "Vorticity Confinement Scale", 0, &node.m_vorticityConfinement);
    BindEnvelope(kFluidAttributes, "Diffusion Amount", 0, &node.m_diffusionAmount);
    BindEnvelope(kFluidAttributes, "Velocity Dampening", 0, &node.m_velocityDampening);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSolverIterations(m_solverIterations);
}

bool FwdFluidAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, kAnswers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
