/*
 * Declares the editable properties of a field particle emitter and pushes their values into the
 * run-time emitter and the point renderer it holds. The constructor registers one static row table
 * and keeps the result in m_rows; ApplyProperties then picks an emitter, runs the rows against its
 * renderer and sets by hand what the rows don't reach. Rows built with Drives or Copies name
 * renderer members, while Keeps rows name members of this type that the apply step forwards.
 * DescribeProperty answers a few questions by property name and leaves the rest to the base class.
 */
#include "fwdfx/fields/FwdFieldParticleEmitterNode.h"

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using FieldParticleEmitterNodeRequest = FXBase::PropertyRequest;
// Names needed by both a row and a later lookup stand here as constants, because BindEnvelope and
// DescribeProperty identify a property by its text; a row spelled differently would no longer
// match.
constexpr const char* kFieldParticleEmitterNodeAttributes = "Attributes";
constexpr const char* kTextureAnimation = "Texture Animation";
constexpr const char* kImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
constexpr const char* kIntensityScale = "Intensity Scale";
constexpr const char* kFieldParticleEmitterNodeVelocityScale = "Velocity Scale";
constexpr const char* kScreenSizeLimits = "Screen Size Limits";
constexpr const char* kParticleScaleCoeffs = "Particle Scale Coeffs";
// The number is the value copied into the renderer and the text is its label, so the row default
// "0" selects Linear.
constexpr FXBase::PropertyChoice kParticleBlendModes[] = {{0, "Linear"}, {1, "Additive"}, {2, "Subtractive"}};
constexpr FXBase::PropertyChoice kStartFrameModes[] = {{0, "Frame 0"}, {1, "Random"}, {2, "Particle Index"}};

// The rows drive the emitter's point renderer; the intensity and velocity
// scales drive the emitter itself, and the velocity output and emit-once
// switches go to it (the type's own apply step).
using Renderer = Fwd::ParticleGPUSortedPointRenderNode;
using EmitterRow = FXBase::PropertyRow<Renderer, FwdFieldParticleEmitterNode>;
// Channel order matters: the first number of the property belongs to the minimum and the second to
// the maximum, so the default "0,1" means m_screenSizeMin 0 and m_screenSizeMax 1.
constexpr FXBase::PropertyChannels<Renderer> kScreenSizeChannels{{&Renderer::m_screenSizeMin, &Renderer::m_screenSizeMax}};

} // namespace

FwdFieldParticleEmitterNode::FwdFieldParticleEmitterNode()
{
    using R = Renderer;
    using T = FwdFieldParticleEmitterNode;
    constexpr int32_t kCheckBox = FieldParticleEmitterNodeRequest::WIDGET_CHECKBOX;
    // Built once, on the first construction, and shared by later instances. That works because the
    // rows hold pointers to members, not addresses inside one object.
    static const EmitterRow kRows[] = {
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Depth Sort Shader", "0"}.Keeps(&T::m_depthSortShader).Accepts(kShaderResourceTypes),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Texture", "0"}.Keeps(&T::m_texture).Accepts(kImageTypes),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Output Velocities", "1"}.Keeps(&T::m_outputVelocities).Widget(kCheckBox),
            EmitterRow{kFieldParticleEmitterNodeAttributes, kIntensityScale, "1"}.Kind(FXBase::kRowFloat),
            EmitterRow{kFieldParticleEmitterNodeAttributes, kFieldParticleEmitterNodeVelocityScale, "5"}.Kind(FXBase::kRowFloat),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Particle Size", "0.5"}.Drives(&R::m_particleSize),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Particle X Scale", "1.0"}.Drives(&R::m_particleXScale),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Particle Y Scale", "1.0"}.Drives(&R::m_particleYScale),
            EmitterRow{kFieldParticleEmitterNodeAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Particle Alpha", "0.2"}.Drives(&R::m_particleAlpha),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Visible", "1.0"}.Drives(&R::m_visible),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Blur Mip Levels", "3"}.Drives(&R::m_blurMipLevels),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Size Randomness", "0"}.Drives(&R::m_sizeRandomness),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Rotation Randomness", "0"}.Drives(&R::m_rotationRandomness),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Luminance Randomness", "0"}.Drives(&R::m_luminanceRandomness),
            EmitterRow{kFieldParticleEmitterNodeAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Motion Blur Amount", "0"}.Drives(&R::m_motionBlurAmount),
            EmitterRow{kTextureAnimation, "Use Texture Animation", "0"}
                    .Copies(&R::m_useTextureAnimation)
                    .Widget(kCheckBox),
            EmitterRow{kTextureAnimation, "Texture Animation Rate", "25"}.Drives(&R::m_textureAnimationRate),
            EmitterRow{kTextureAnimation, "Num Frames X", "1"}.Copies(&R::m_framesX),
            EmitterRow{kTextureAnimation, "Num Frames Y", "1"}.Copies(&R::m_framesY),
            EmitterRow{kTextureAnimation, "Texture Start Frame Mode", "0"}
                    .Copies(&R::m_textureStartFrameMode)
                    .NumberedChoices(kStartFrameModes),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Lit", "1"}.Copies(&R::m_lit).NumberedChoices(kNoYesChoices),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows).NumberedChoices(kNoYesChoices),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Sort Particles", "1"}.Copies(&R::m_sortParticles).NumberedChoices(kNoYesChoices),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleBlendModes),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Mipmap Enabled", "1"}.Copies(&R::m_mipmapEnabled).NumberedChoices(kNoYesChoices),
            EmitterRow{kFieldParticleEmitterNodeAttributes, "Emit Once", "0"}.Keeps(&T::m_emitOnce).Widget(kCheckBox),
    };
    // No node is passed here, since the target is the renderer of whichever emitter is being
    // applied to. ApplyProperties dereferences m_rows without a check, so it relies on this
    // assignment.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    AddGroupAlias(kTextureAnimation, kFieldParticleEmitterNodeAttributes);
}

void FwdFieldParticleEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldParticleEmitterNode* emitter = &m_node;
    // The cast yields null when there is no scene node or it has another class, and then the
    // type's own m_node stays the target.
    if (auto* given = dynamic_cast<Fwd::FieldParticleEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    // Taken from the chosen emitter, not from m_node, so renderer and emitter values land on the
    // same instance.
    Fwd::ParticleGPUSortedPointRenderNode& r = emitter->GetRenderer();
    // Passing *this gives the Keeps rows their object; the kept shaders, texture and switches are
    // read after this call.
    m_rows->ApplyTo(*this, r);
    r.m_activeShader = FwdParticleGPURenderNodeBase::ShaderOf(m_shader);
    r.m_depthSorter.m_shader = FwdParticleGPURenderNodeBase::ShaderOf(m_depthSortShader);
    r.SetTexture(FwdParticleGPURenderNodeBase::TextureOf(m_texture));
    // The row type addresses renderer members, so these two emitter envelopes are bound here by
    // group and name. Their rows carry only a default ("1" and "5") and a kind.
    BindEnvelope(kFieldParticleEmitterNodeAttributes, kIntensityScale, 0, &emitter->m_intensityScale);
    BindEnvelope(kFieldParticleEmitterNodeAttributes, kFieldParticleEmitterNodeVelocityScale, 0, &emitter->m_velocityAmount);
    emitter->m_outputVelocities = m_outputVelocities;
    emitter->m_emitOnce = m_emitOnce;
}

bool FwdFieldParticleEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Two request codes are answered for the limits; other codes fall through to the base class,
    // as does a request without a property.
    if (request.m_property && request.m_property->GetName() == kScreenSizeLimits) {
        if (request.m_code == FieldParticleEmitterNodeRequest::REQUEST_CHANNEL_NAMES) {
            request.m_channelNames = {"Min", "Max"};
            return true;
        }
        if (request.m_code == FieldParticleEmitterNodeRequest::REQUEST_DRAG_STEP) {
            // Across the default limits of 0 to 1 this step gives 1000 increments.
            request.m_dragStep = 0.001f;
            return true;
        }
    }
    if (request.m_property && request.m_property->GetName() == kParticleScaleCoeffs &&
        request.m_code == FieldParticleEmitterNodeRequest::REQUEST_FLAG11) {
        request.m_flag11 = true;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
