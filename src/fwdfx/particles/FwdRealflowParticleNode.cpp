#include "fwdfx/particles/FwdRealflowParticleNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Realflow Animation", 0, {}, {FwdRealflowResource::kTypeId}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Texture", 0, {}, {kImageResourceType}},
        {"Colour Start", R::WIDGET_COLOUR, {}, {}},
        {"Colour Mid", R::WIDGET_COLOUR, {}, {}},
        {"Colour End", R::WIDGET_COLOUR, {}, {}},
    };
    return kAnswers;
}

} // namespace

const char* const FwdRealflowParticleNode::kClassId = "72E6B3A3-882D-42eb-BD6E-92672B172272";

FwdRealflowParticleNode::FwdRealflowParticleNode() : FwdBaseNode("Realflow Particle Animation")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Realflow Animation", "0", &m_animation);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Texture", "0", &m_texture);
    AddFloatProperty(kAttributes, "Speed", "1", &m_speed);
    AddFloatProperty(kAttributes, "Particle Size", "1", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle Alpha", "1", &m_particleAlpha);
    AddFloatProperty(kAttributes, "Scale Factor", "1", &m_scaleFactor);
    AddFloatProperty(kAttributes, "Animation Start Time", "0", &m_startTime);
    AddFloatProperty(kAttributes, "Animation End Time", "10", &m_endTime);
    AddIntProperty(kAttributes, "Particle Use Fraction", "10", &m_useFraction);
    AddFloatProperty(kAttributes, "Colour Start", "1,1,1,1", m_colours[0]);
    AddFloatProperty(kAttributes, "Colour Mid", "1,1,1,1", m_colours[1]);
    AddFloatProperty(kAttributes, "Colour End", "1,1,1,1", m_colours[2]);
}

FwdRealflowParticleNode::~FwdRealflowParticleNode()
{
    BindSceneNode(nullptr);
}

void FwdRealflowParticleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RealflowParticleNode& node = FXBase::ApplyTargetOf<Fwd::RealflowParticleNode>(target, m_node);
    node.m_activeShader = ShaderResource::GetShaderOf(m_shader);
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_animation);
    node.m_data = animation ? animation->GetData() : nullptr;
    node.m_particleStep = m_useFraction;
    const auto* image = dynamic_cast<const Image*>(m_texture);
    node.m_activeTexture = image ? image->GetDeviceTexture() : nullptr;
    for (int c = 0; c < 3; ++c) std::copy(m_colours[c], m_colours[c] + 4, node.m_particleColours[c]);
    const struct {
        const char* m_property;
        Scenegraph::Envelope* m_envelope;
    } bindings[] = {
        {"Speed", &node.m_speed},
        {"Particle Size", &node.m_particleSize},
        {"Particle Alpha", &node.m_particleAlpha},
        {"Scale Factor", &node.m_scaleFactor},
        {"Animation Start Time", &node.m_animStartTime},
        {"Animation End Time", &node.m_animEndTime},
    };
    for (const auto& b : bindings) BindEnvelope(kAttributes, b.m_property, 0, b.m_envelope);
}

bool FwdRealflowParticleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
