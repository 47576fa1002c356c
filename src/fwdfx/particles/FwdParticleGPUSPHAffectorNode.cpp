#include "fwdfx/particles/FwdParticleGPUSPHAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSPHAttributes = "Attributes";

struct SPHFloatProperty {
    const char* name;
    const char* defaultText;
};

// In registration order; the run-time envelope of each has its name.
constexpr SPHFloatProperty kSPHFloats[10] = {
    {"Weight", "1"},           {"Cell Size", "0.1"},     {"Viscosity", "1.0"},     {"Gravity", "1.0"},
    {"Pressure Scale", "15.0"}, {"Rest Density", "0.1"}, {"Surface Tension", "0"}, {"Max Force", "100"},
    {"Dampening", "0"},        {"Area Scale", "1"},
};

const std::vector<PropertyAnswer>& SPHAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "SPH"}, {2, "Position-Based"}, {3, "Inter-Particle Force"}}, {}},
        {"Dimension", Request::WIDGET_DROPDOWN, {{0, "3D"}, {1, "2D"}}, {}},
        {"Grid Resolution", Request::WIDGET_DROPDOWN, {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUSPHAffectorNode::FwdParticleGPUSPHAffectorNode() : FwdBaseNode("SPH Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    for (int i = 0; i < 10; ++i)
        AddFloatProperty(kSPHAttributes, kSPHFloats[i].name, kSPHFloats[i].defaultText, &m_values[i]);
    AddIntProperty(kSPHAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kSPHAttributes, "Dimension", "0", &m_dimension);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kSPHAttributes, "Grid Resolution", "64", &m_gridResolution);
}

FwdParticleGPUSPHAffectorNode::~FwdParticleGPUSPHAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUSPHAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUSPHAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSPHAffectorNode>(target, m_node);
    Scenegraph::Envelope* envelopes[10] = {&node.m_weight,        &node.m_cellSize,       &node.m_viscosity,
                                           &node.m_gravity,       &node.m_pressureScale,  &node.m_restDensity,
                                           &node.m_surfaceTension, &node.m_maxForce,      &node.m_dampening,
                                           &node.m_areaScale};
    for (int i = 0; i < 10; ++i) BindEnvelope(kSPHAttributes, kSPHFloats[i].name, 0, envelopes[i]);
    node.m_currentShader = m_settings.GetShader();
    node.m_2D = m_dimension != 0;
    node.m_mode = m_mode;
    RecordListedSize(*this, "Grid Resolution", m_gridResolution, Fwd::ParticleGPUSPHAffectorNode::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
    m_settings.CopyLifeEffect(node);
}

bool FwdParticleGPUSPHAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, SPHAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
