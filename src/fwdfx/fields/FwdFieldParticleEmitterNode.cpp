#include "fwdfx/fields/FwdFieldParticleEmitterNode.h"

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
const char* const kTextureAnimation = "Texture Animation";
const char* const kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const std::vector<PropertyAnswer>& ParticleEmitterAnswers()
{
    static const std::vector<PropertyChoice> kNoYes = {{0, "No"}, {1, "Yes"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Sort Particles", Request::WIDGET_DROPDOWN, kNoYes, {}},
        {"Lit", Request::WIDGET_DROPDOWN, kNoYes, {}},
        {"Cast Shadows", Request::WIDGET_DROPDOWN, kNoYes, {}},
        {"Mipmap Enabled", Request::WIDGET_DROPDOWN, kNoYes, {}},
        {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Additive"}, {2, "Subtractive"}}, {}},
        {"Texture Start Frame Mode", Request::WIDGET_DROPDOWN, {{0, "Frame 0"}, {1, "Random"}, {2, "Particle Index"}},
         {}},
        {"Use Texture Animation", Request::WIDGET_CHECKBOX, {}, {}},
        {"Output Velocities", Request::WIDGET_CHECKBOX, {}, {}},
        {"Emit Once", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Depth Sort Shader", 0, {}, {kShaderResourceType}},
        {"Texture", 0, {}, {kImageResourceType}},
    };
    return answers;
}

} // namespace

const char* const FwdFieldParticleEmitterNode::kClassId = "7B8E6924-FC6F-4628-B579-268BD9E94EDE";

FwdFieldParticleEmitterNode::FwdFieldParticleEmitterNode() : FwdBaseNode("Particle Emitter")
{
    BindSceneNode(&m_node);
    SetName("Particle Emitter");
    m_node.SetName("Particle Emitter");
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Depth Sort Shader", "0", &m_depthSortShader);
    AddResourceProperty(kAttributes, "Texture", "0", &m_texture);
    AddIntProperty(kAttributes, "Output Velocities", "1", &m_outputVelocities);
    AddFloatProperty(kAttributes, "Intensity Scale", "1", &m_intensityScale);
    AddFloatProperty(kAttributes, "Velocity Scale", "5", &m_velocityScale);
    AddFloatProperty(kAttributes, "Particle Size", "0.5", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle X Scale", "1.0", &m_particleXScale);
    AddFloatProperty(kAttributes, "Particle Y Scale", "1.0", &m_particleYScale);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_particleScaleCoeffs);
    AddFloatProperty(kAttributes, "Particle Alpha", "0.2", &m_particleAlpha);
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddFloatProperty(kAttributes, "Blur Mip Levels", "3", &m_blurMipLevels);
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddFloatProperty(kAttributes, "Luminance Randomness", "0", &m_luminanceRandomness);
    AddFloatProperty(kAttributes, "Screen Size Limits", "0,1", m_screenSizeLimits);
    AddFloatProperty(kAttributes, "Motion Blur Amount", "0", &m_motionBlurAmount);
    AddIntProperty(kTextureAnimation, "Use Texture Animation", "0", &m_useTextureAnimation);
    AddFloatProperty(kTextureAnimation, "Texture Animation Rate", "25", &m_textureAnimationRate);
    AddIntProperty(kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddIntProperty(kTextureAnimation, "Texture Start Frame Mode", "0", &m_textureStartFrameMode);
    AddIntProperty(kAttributes, "Lit", "1", &m_lit);
    AddIntProperty(kAttributes, "Cast Shadows", "0", &m_castShadows);
    AddIntProperty(kAttributes, "Sort Particles", "1", &m_sortParticles);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kAttributes, "Mipmap Enabled", "1", &m_mipmapEnabled);
    AddIntProperty(kAttributes, "Emit Once", "0", &m_emitOnce);
    AddGroupAlias(kTextureAnimation, kAttributes);
}

FwdFieldParticleEmitterNode::~FwdFieldParticleEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldParticleEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldParticleEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldParticleEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    Fwd::ParticleGPUSortedPointRenderNode& r = emitter->GetRenderer();
    r.m_activeShader = FwdParticleGPURenderNodeBase::ShaderOf(m_shader);
    r.m_depthSorter.m_shader = FwdParticleGPURenderNodeBase::ShaderOf(m_depthSortShader);
    r.SetTexture(FwdParticleGPURenderNodeBase::TextureOf(m_texture));
    BindEnvelope(kAttributes, "Intensity Scale", 0, &emitter->m_intensityScale);
    BindEnvelope(kAttributes, "Velocity Scale", 0, &emitter->m_velocityAmount);
    const struct {
        const char* name;
        Scenegraph::Envelope* envelope;
    } envelopes[] = {
        {"Particle Size", &r.m_particleSize},
        {"Particle X Scale", &r.m_particleXScale},
        {"Particle Y Scale", &r.m_particleYScale},
        {"Particle Alpha", &r.m_particleAlpha},
        {"Visible", &r.m_visible},
        {"Blur Mip Levels", &r.m_blurMipLevels},
        {"Size Randomness", &r.m_sizeRandomness},
        {"Rotation Randomness", &r.m_rotationRandomness},
        {"Luminance Randomness", &r.m_luminanceRandomness},
        {"Motion Blur Amount", &r.m_motionBlurAmount},
    };
    for (const auto& e : envelopes) BindEnvelope(kAttributes, e.name, 0, e.envelope);
    BindEnvelope(kAttributes, "Screen Size Limits", 0, &r.m_screenSizeMin);
    BindEnvelope(kAttributes, "Screen Size Limits", 1, &r.m_screenSizeMax);
    BindEnvelope(kTextureAnimation, "Texture Animation Rate", 0, &r.m_textureAnimationRate);
    r.m_useTextureAnimation = m_useTextureAnimation;
    r.m_framesX = m_framesX;
    r.m_framesY = m_framesY;
    r.m_textureStartFrameMode = m_textureStartFrameMode;
    r.m_lit = m_lit;
    r.m_castShadows = m_castShadows;
    r.m_sortParticles = m_sortParticles;
    r.m_blendMode = m_blendMode;
    r.m_mipmapEnabled = m_mipmapEnabled;
    emitter->m_outputVelocities = m_outputVelocities;
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldParticleEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, ParticleEmitterAnswers())) return true;
    if (request.m_property && request.m_property->GetName() == "Screen Size Limits") {
        if (request.m_code == Request::REQUEST_CHANNEL_NAMES) {
            request.m_channelNames = {"Min", "Max"};
            return true;
        }
        if (request.m_code == Request::REQUEST_DRAG_STEP) {
            request.m_dragStep = 0.001f;
            return true;
        }
    }
    if (request.m_property && request.m_property->GetName() == "Particle Scale Coeffs" &&
        request.m_code == Request::REQUEST_FLAG11) {
        request.m_flag11 = true;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
