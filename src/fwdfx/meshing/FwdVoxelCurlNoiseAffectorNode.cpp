#include "fwdfx/meshing/FwdVoxelCurlNoiseAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Affector = Fwd::VoxelCurlNoiseAffectorNode;
const char* const kCurlGroup = "Attributes";

const std::vector<PropertyAnswer>& CurlAnswers()
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return answers;
}

} // namespace

FwdVoxelCurlNoiseAffectorNode::FwdVoxelCurlNoiseAffectorNode() : FwdBaseNode("Voxel Curl Noise Affector")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kCurlGroup, "Shader", "0", &m_shader);
    AddFloatProperty(kCurlGroup, "Fluid Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kCurlGroup, "Curl Noise Amount", "10.0", &m_amount);
    AddFloatProperty(kCurlGroup, "Noise Size", "1.0", &m_noiseSize);
    AddFloatProperty(kCurlGroup, "Radius", "1000.0", &m_radius);
}

FwdVoxelCurlNoiseAffectorNode::~FwdVoxelCurlNoiseAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Affector& node = FXBase::ApplyTargetOf<Affector>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    BindEnvelope(kCurlGroup, "Fluid Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kCurlGroup, "Curl Noise Amount", 0, &node.m_amount);
    BindEnvelope(kCurlGroup, "Noise Size", 0, &node.m_noiseSize);
    BindEnvelope(kCurlGroup, "Radius", 0, &node.m_radius);
}

bool FwdVoxelCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, CurlAnswers()) || FwdBaseNode::DescribeProperty(request);
}

void FwdVoxelCurlNoiseAffectorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
