#include "fwdfx/particles/FwdParticleGPUSDFAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSDFAffectorAttributes = "Attributes";
// The float properties in order, with their defaults (m_values).
const char* const kSDFAffectorFloats[8] = {"Velocity Scale",
                                           "Radius",
                                           "Colour Weight",
                                           "Collision Velocity Scale",
                                           "Is Inside Threshold",
                                           "Surface Distance Target",
                                           "On Surface Velocity Scale",
                                           "Collision Event Likeliness"};
const char* const kSDFAffectorFloatDefaults[8] = {"1", "10.0", "1.0", "1.0", "0.05", "0", "0.2", "1"};

const std::vector<PropertyAnswer>& SDFAffectorAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Attractor"}, {1, "Repel"}, {2, "Collision"}, {4, "Follow Contours"}},
             {}},
            {"Use Colours", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Invert Space", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Allow Animation", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"SDF Width",
             Request::WIDGET_DROPDOWN,
             {{16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}},
             {}},
            {"SDF Height",
             Request::WIDGET_DROPDOWN,
             {{16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}},
             {}},
            {"SDF Depth",
             Request::WIDGET_DROPDOWN,
             {{16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}},
             {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUSDFAffectorNode::FwdParticleGPUSDFAffectorNode() : FwdBaseNode("Object Distance Field Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kSDFAffectorAttributes, "Mode", "1", &m_mode);
    AddFloatProperty(kSDFAffectorAttributes, kSDFAffectorFloats[0], kSDFAffectorFloatDefaults[0], &m_values[0]);
    AddFloatProperty(kSDFAffectorAttributes, kSDFAffectorFloats[1], kSDFAffectorFloatDefaults[1], &m_values[1]);
    m_settings.AddLifeEffectProperty(*this);
    for (int i = 2; i < 8; ++i)
        AddFloatProperty(kSDFAffectorAttributes, kSDFAffectorFloats[i], kSDFAffectorFloatDefaults[i], &m_values[i]);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kSDFAffectorAttributes, "Use Colours", "1", &m_useColours);
    AddIntProperty(kSDFAffectorAttributes, "Invert Space", "0", &m_invert);
    AddIntProperty(kSDFAffectorAttributes, "Allow Animation", "0", &m_allowAnimation);
    AddIntProperty(kSDFAffectorAttributes, "SDF Width", "64", &m_sizes[0]);
    AddIntProperty(kSDFAffectorAttributes, "SDF Height", "64", &m_sizes[1]);
    AddIntProperty(kSDFAffectorAttributes, "SDF Depth", "64", &m_sizes[2]);
}

FwdParticleGPUSDFAffectorNode::~FwdParticleGPUSDFAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUSDFAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUSDFAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSDFAffectorNode>(target, m_node);
    Scenegraph::Envelope* envelopes[8] = {&node.m_velocityScale,          &node.m_radius,
                                          &node.m_colourWeight,           &node.m_collisionVelocityScale,
                                          &node.m_isInsideThreshold,      &node.m_surfaceDistanceTarget,
                                          &node.m_onSurfaceVelocityScale, &node.m_collisionEventLikeliness};
    for (int i = 0; i < 8; ++i) BindEnvelope(kSDFAffectorAttributes, kSDFAffectorFloats[i], 0, envelopes[i]);
    node.m_activeShader = m_settings.GetShader();
    node.m_useColours = m_useColours;
    node.m_mode = m_mode;
    node.m_invert = m_invert;
    node.SetVolumeSize(m_sizes[0], m_sizes[1], m_sizes[2]);
    node.m_allowAnimation = m_allowAnimation;
    m_settings.CopyLifeEffect(node);
}

bool FwdParticleGPUSDFAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, SDFAffectorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
