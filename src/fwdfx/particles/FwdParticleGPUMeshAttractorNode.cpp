#include "fwdfx/particles/FwdParticleGPUMeshAttractorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kMeshAttractorAttributes = "Attributes";
const char* const kMeshAttractorBlending = "Blending";

const std::vector<PropertyAnswer>& MeshAttractorAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Spawn Mode", Request::WIDGET_DROPDOWN, {{0, "Vertices"}, {1, "Polygons"}}, {}},
            {"Use Colours", Request::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Add"}, {1, "Blend"}, {2, "Max"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUMeshAttractorNode::FwdParticleGPUMeshAttractorNode() : FwdBaseNode("Mesh Attractor")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kMeshAttractorAttributes, "Spawn Mode", "1", &m_spawnMode);
    AddIntProperty(kMeshAttractorAttributes, "Use Colours", "1", &m_useColours);
    AddFloatProperty(kMeshAttractorAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kMeshAttractorAttributes, "Randomness", "0.0", &m_randomness);
    AddFloatProperty(kMeshAttractorAttributes, "Velocity Scale", "1", &m_velocityScale);
    AddFloatProperty(kMeshAttractorAttributes, "Weight", "1", &m_weight);
    AddFloatProperty(kMeshAttractorAttributes, "Colour Weight", "1", &m_colourWeight);
    AddFloatProperty(kMeshAttractorAttributes, "Stickiness", "1", &m_stickiness);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kMeshAttractorBlending, "Blend Mode", "0", &m_blendMode);
}

FwdParticleGPUMeshAttractorNode::~FwdParticleGPUMeshAttractorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUMeshAttractorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUMeshAttractorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUMeshAttractorNode>(target, m_node);
    BindEnvelope(kMeshAttractorAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kMeshAttractorAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kMeshAttractorAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kMeshAttractorAttributes, "Weight", 0, &node.m_weight);
    BindEnvelope(kMeshAttractorAttributes, "Colour Weight", 0, &node.m_colourWeight);
    BindEnvelope(kMeshAttractorAttributes, "Stickiness", 0, &node.m_stickiness);
    node.m_activeShader = m_settings.GetShader();
    node.m_spawnMode = m_spawnMode;
    node.m_useColours = m_useColours;
    node.m_blendMode = m_blendMode;
    m_settings.CopyLifeEffect(node);
}

bool FwdParticleGPUMeshAttractorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, MeshAttractorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUMeshAttractorNode::IsSourceAvailable() const { return m_node.m_objectNodes.GetNumLinks() > 0; }

} // namespace Tessarine::FwdFX
