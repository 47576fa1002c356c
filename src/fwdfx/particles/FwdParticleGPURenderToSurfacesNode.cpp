#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"

#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr FXBase::PropertyChoice kOutputTargets[] = {{0, "Composite"}, {1, "Baked Shadow"}, {2, "Albedo"}};
constexpr FXBase::PropertyChoice kParticleBlendModes[] = {{0, "Additive"}, {1, "Max"}};

} // namespace

FwdParticleGPURenderToSurfacesNode::FwdParticleGPURenderToSurfacesNode()
    : FwdParticleGPURenderNodeBase("Render Particles To Surfaces")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPURenderToSurfacesNode;
    using Self = FwdParticleGPURenderToSurfacesNode;
    using Row = FXBase::PropertyRow<R, Self>;
    static constexpr FXBase::PropertyChannels<R> kScreenSizeChannels{{&R::m_screenSizeMin, &R::m_screenSizeMax}};
    static const Row kRows[] = {
            TextureRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_visible).Default("1.0"),
            Row{kAttributes, "Output Target", "0"}.Copies(&R::m_outputTarget).NumberedChoices(kOutputTargets),
            Row{kAttributes, "Particle Blend Mode", "0"}
                    .Copies(&R::m_particleBlendMode)
                    .NumberedChoices(kParticleBlendModes),
            ParticleAlphaRow<Row>(Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_particleAlpha),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_particleSize).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_sizeRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_particleXScale).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_particleYScale).Default("1.0"),
            YesNo(Row{kAttributes, "Pixel-Align Output", "0"}.Copies(&R::m_pixelAlignOutput)),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&Self::m_scaleCoeffs),
            Row{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            YesNo(Row{kAttributes, "Specify Size Limits In Pixels", "0"}.Copies(&R::m_sizeLimitsInPixels)),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_rotationRandomness),
            YesNo(Row{kAttributes, "Rotation Follows Direction", "0"}.Copies(&R::m_rotationFollowsDirection)),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_depthBias),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_motionBlurAmount),
            YesNo(Row{kAttributes, "Use Texture Animation", "0"}.Keeps(&Self::m_useTextureAnimation)),
            Row::Of(kAttributes, Fwd::kParticleGPURenderToSurfacesNodeParameters, &R::m_textureAnimationRate)
                    .Default("25"),
            Row{kAttributes, "Num Frames X", "1"}.Keeps(&Self::m_framesX),
            Row{kAttributes, "Num Frames Y", "1"}.Keeps(&Self::m_framesY),
            YesNo(Row{kAttributes, "Randomise Start Frame", "0"}.Keeps(&Self::m_randomiseStartFrame)),
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    MarkCoefficientCurve(kParticleScaleCoeffs);
    MarkMinMax(kScreenSizeLimits);
    FinishConstruction();
}

FwdParticleGPURenderToSurfacesNode::~FwdParticleGPURenderToSurfacesNode() = default;

void FwdParticleGPURenderToSurfacesNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_renderer.m_scaleCoefficients);
}

bool FwdParticleGPURenderToSurfacesNode::DrawPropertyThumbnail(const char* name, const int32_t rect[4])
{
    if (!name || !rect || std::strcmp(name, kParticleScaleCoeffs) != 0) return false;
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
    r.m_animation.m_enabled = m_useTextureAnimation;
    ReportFrameCounts("Particles\\FwdParticleGPURenderToSurfacesNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
}

} // namespace Tessarine::FwdFX
