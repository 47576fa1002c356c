#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"

#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Tessarine::FwdFX {

FwdParticleGPURenderToSurfacesNode::FwdParticleGPURenderToSurfacesNode()
    : FwdParticleGPURenderNodeBase("Render Particles To Surfaces")
{
    BindRenderer(&m_renderer);
    AddTextureProperty();
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddIntProperty(kAttributes, "Output Target", "0", &m_outputTarget);
    AddIntProperty(kAttributes, "Particle Blend Mode", "0", &m_particleBlendMode);
    AddParticleAlphaProperty();
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Particle X Scale", "1.0", &m_particleXScale);
    AddFloatProperty(kAttributes, "Particle Y Scale", "1.0", &m_particleYScale);
    AddIntProperty(kAttributes, "Pixel-Align Output", "0", &m_pixelAlignOutput);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_scaleCoeffs);
    AddFloatProperty(kAttributes, "Screen Size Limits", "0,1", m_screenSizeLimits);
    AddIntProperty(kAttributes, "Specify Size Limits In Pixels", "0", &m_sizeLimitsInPixels);
    AddLuminanceRandomnessProperty();
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddIntProperty(kAttributes, "Rotation Follows Direction", "0", &m_rotationFollowsDirection);
    AddSortKeyProperty();
    AddDepthBiasProperty();
    AddFloatProperty(kAttributes, "Motion Blur Amount", "0", &m_motionBlurAmount);
    AddIntProperty(kAttributes, "Use Texture Animation", "0", &m_useTextureAnimation);
    AddFloatProperty(kAttributes, "Texture Animation Rate", "25", &m_textureAnimationRate);
    AddIntProperty(kAttributes, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kAttributes, "Num Frames Y", "1", &m_framesY);
    AddIntProperty(kAttributes, "Randomise Start Frame", "0", &m_randomiseStartFrame);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    for (const char* name : {"Specify Size Limits In Pixels", "Pixel-Align Output", "Rotation Follows Direction",
                             "Randomise Start Frame", "Use Texture Animation"})
        MarkYesNo(name);
    MarkCoefficientCurve("Particle Scale Coeffs");
    MarkMinMax("Screen Size Limits");
    FinishConstruction();
}

FwdParticleGPURenderToSurfacesNode::~FwdParticleGPURenderToSurfacesNode() = default;

const std::vector<PropertyAnswer>& FwdParticleGPURenderToSurfacesNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Output Target", Request::WIDGET_DROPDOWN, {{0, "Composite"}, {1, "Baked Shadow"}, {2, "Albedo"}}, {}},
            {"Particle Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Additive"}, {1, "Max"}}, {}},
    };
    return answers;
}

void FwdParticleGPURenderToSurfacesNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_renderer.m_scaleCoefficients);
}

bool FwdParticleGPURenderToSurfacesNode::DrawPropertyThumbnail(const char* name, const int32_t rect[4])
{
    if (!name || !rect || std::strcmp(name, "Particle Scale Coeffs") != 0) return false;
    // The curve sampled at 33 points: B(t) = sum of the Bernstein weights
    // of degree 3 times the four values.
    constexpr uint32_t kSamples = 33;
    const float* c = m_scaleCoeffs;
    float curve[kSamples];
    for (uint32_t i = 0; i < kSamples; ++i) {
        const float t = float(i) / float(kSamples - 1), u = 1.0f - t;
        curve[i] = u * u * u * c[0] + 3.0f * u * u * t * c[1] + 3.0f * u * t * t * c[2] + t * t * t * c[3];
    }
    const float line[4] = {1.0f, 1.0f, 1.0f, 1.0f}, fill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return DrawThumbnailCurve(curve, kSamples, rect, line, fill);
}

void FwdParticleGPURenderToSurfacesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPURenderToSurfacesNode& r = RendererTarget<Fwd::ParticleGPURenderToSurfacesNode>(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_sorter);
    r.SetTexture(GetTextureValue());
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Particle X Scale", 0, &r.m_particleXScale);
    BindEnvelope(kAttributes, "Particle Y Scale", 0, &r.m_particleYScale);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Rotation Randomness", 0, &r.m_rotationRandomness);
    BindEnvelope(kAttributes, "Size Randomness", 0, &r.m_sizeRandomness);
    BindEnvelope(kAttributes, "Screen Size Limits", 0, &r.m_screenSizeMin);
    BindEnvelope(kAttributes, "Screen Size Limits", 1, &r.m_screenSizeMax);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Motion Blur Amount", 0, &r.m_motionBlurAmount);
    BindEnvelope(kAttributes, "Visible", 0, &r.m_visible);
    r.m_outputTarget = m_outputTarget;
    r.m_animation.m_enabled = m_useTextureAnimation;
    r.m_pixelAlignOutput = m_pixelAlignOutput;
    r.m_rotationFollowsDirection = m_rotationFollowsDirection;
    r.m_particleBlendMode = m_particleBlendMode;
    BindEnvelope(kAttributes, "Texture Animation Rate", 0, &r.m_textureAnimationRate);
    ReportFrameCounts("Particles\\FwdParticleGPURenderToSurfacesNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
    r.m_sizeLimitsInPixels = m_sizeLimitsInPixels;
}

} // namespace Tessarine::FwdFX
