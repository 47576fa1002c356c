#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Renderer = Fwd::ParticleGPUSortedPointRenderNode;
using SortedPointRow = FXBase::PropertyRow<Renderer, FwdParticleGPUSortedPointRenderNode>;
constexpr const char* kTextureAnimation = "Texture Animation";
constexpr const char* kLighting = "Lighting";
constexpr const char* kSizeCurve = "Size Curve";
constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
constexpr FXBase::PropertyChannels<Renderer> kScreenSizeChannels{
        {&Renderer::m_screenSizeMin, &Renderer::m_screenSizeMax}};
constexpr FXBase::PropertyChoice kGeometryTypes[] = {{0, "Single-Pixel Points"}, {1, "Sprites"}};
constexpr FXBase::PropertyChoice kSortedPointAlignments[] = {{0, "Flat Sprite"}, {1, "Normal"}, {2, "Look At Camera"}};
constexpr FXBase::PropertyChoice kStartFrameModes[] = {
        {0, "Frame 0"}, {1, "Random"}, {2, "Particle Index"}, {3, "Emitter Index"}};
constexpr FXBase::PropertyChoice kDofTextureSizes[] = {{8, "8"},   {16, "16"},   {32, "32"},
                                                       {64, "64"}, {128, "128"}, {256, "256"}};

// The texture animation properties that follow its switch.
constexpr const char* kAnimationRate = "Texture Animation Rate";
constexpr const char* kAnimationLoopFrame = "Texture Animation Loop Frame";
constexpr const char* kAnimationEndFrame = "Texture Animation End Frame";
constexpr const char* kFramesX = "Num Frames X";
constexpr const char* kFramesY = "Num Frames Y";
constexpr const char* kStartFrameMode = "Texture Start Frame Mode";
constexpr const char* kBestFit = "Choose Frame By Best Fit To Colour";

bool PointFollowsTextureAnimation(const std::string& name)
{
    for (const char* n :
         {kAnimationRate, kAnimationLoopFrame, kAnimationEndFrame, kFramesX, kFramesY, kStartFrameMode, kBestFit})
        if (name == n) return true;
    return false;
}

} // namespace

FwdParticleGPUSortedPointRenderNode::FwdParticleGPUSortedPointRenderNode()
    : FwdParticleGPURenderNodeBase("Point Renderer")
{
    BindRenderer(&m_node);
    using R = Renderer;
    using Self = FwdParticleGPUSortedPointRenderNode;
    static const SortedPointRow kRows[] = {
            TextureRow<SortedPointRow>(),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_visible)
                    .Default("1.0"),
            ParticleAlphaRow<SortedPointRow>(Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_particleAlpha),
            SortedPointRow{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleRendererBlendModes),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_particleSize)
                    .Default("1.0"),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_particleXScale)
                    .Default("1.0"),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_particleYScale)
                    .Default("1.0"),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_particleUseAmount),
            SortedPointRow{kAttributes, "Pixel-Align Output", "0"}.Copies(&R::m_pixelAlignOutput).Widget(kCheck),
            SortedPointRow{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            SortedPointRow{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            SortedPointRow{kAttributes, "Specify Size Limits In Pixels", "0"}
                    .Copies(&R::m_sizeLimitsInPixels)
                    .Widget(kCheck),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_sizeRandomness),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_scaleOverTime),
            SortedPointRow{kAttributes, "Scale Over Time Mode", "0"}
                    .Copies(&R::m_scaleOverTimeMode)
                    .NumberedChoices(kScaleOverTimeModes),
            SortedPointRow{kAttributes, "Scale / Alpha Mode", "0"}
                    .Copies(&R::m_scaleAlphaMode)
                    .NumberedChoices(kScaleAlphaModes),
            SortedPointRow{kAttributes, kSizeCurve, "0,1"}
                    .Kind(FXBase::kRowFloat)
                    .Widget(FXBase::PropertyRequest::WIDGET_GRADIENT),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_rotation),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_rotationRandomness),
            SortedPointRow{kAttributes, "Rotation Follows Direction", "0"}
                    .Copies(&R::m_rotationFollowsDirection)
                    .Widget(kCheck),
            SortedPointRow{kAttributes, "Alignment", "0"}
                    .Copies(&R::m_alignment)
                    .NumberedChoices(kSortedPointAlignments),
            LuminanceRandomnessRow<SortedPointRow>(),
            SortedPointRow{kAttributes, "Render Geometry Type", "1"}
                    .Copies(&R::m_renderGeometryType)
                    .NumberedChoices(kGeometryTypes),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_blurMipLevels),
            SortKeyRow<SortedPointRow>(),
            SortParticlesRow<SortedPointRow>(&R::m_sortParticles),
            SortedPointRow{kAttributes, "Use Soft Depth Clipping", "1"}.Copies(&R::m_softDepthClipping).Widget(kCheck),
            SortedPointRow{kAttributes, "Improved Sort Accuracy", "0"}
                    .Copies(&R::m_improvedSortAccuracy)
                    .Widget(kCheck),
            DepthBiasRow<SortedPointRow>(Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_depthBias),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_motionBlurAmount),
            YesNo(SortedPointRow{kAttributes, "Mipmap Enabled", "1"}.Copies(&R::m_mipmapEnabled)),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_dofAmount)
                    .Named("Depth Of Field Amount"),
            SortedPointRow::Of(kAttributes, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_randomiseDofAmount)
                    .Named("Randomise DOF Amount"),
            SortedPointRow{kAttributes, "Depth Of Field Texture Size", "32"}
                    .Copies(&R::m_dofTextureSize)
                    .NumberedChoices(kDofTextureSizes),
            ShaderRow<SortedPointRow>(),
            DepthSortShaderRow<SortedPointRow>(),
            SortedPointRow{kTextureAnimation, "Use Texture Animation", "0"}
                    .Keeps(&Self::m_useTextureAnimation)
                    .Widget(kCheck),
            SortedPointRow::Of(kTextureAnimation, Fwd::kParticleGPUSortedPointRenderNodeParameters,
                               &R::m_textureAnimationRate)
                    .Default("25"),
            SortedPointRow::Of(kTextureAnimation, Fwd::kParticleGPUSortedPointRenderNodeParameters,
                               &R::m_textureAnimationLoopFrame),
            SortedPointRow::Of(kTextureAnimation, Fwd::kParticleGPUSortedPointRenderNodeParameters,
                               &R::m_textureAnimationEndFrame)
                    .Default("1000"),
            SortedPointRow{kTextureAnimation, kFramesX, "1"}.Keeps(&Self::m_framesX),
            SortedPointRow{kTextureAnimation, kFramesY, "1"}.Keeps(&Self::m_framesY),
            SortedPointRow{kTextureAnimation, kStartFrameMode, "0"}
                    .Copies(&R::m_textureStartFrameMode)
                    .NumberedChoices(kStartFrameModes),
            SortedPointRow{kTextureAnimation, kBestFit, "0"}.Copies(&R::m_chooseFrameByBestFit).Widget(kCheck),
            YesNo(SortedPointRow{kLighting, "Lit", "1"}.Copies(&R::m_lit)),
            SortedPointRow{kLighting, "Volumetric Shadows", "0"}.Copies(&R::m_volumetricShadows).Widget(kCheck),
            SortedPointRow::Of(kLighting, Fwd::kParticleGPUSortedPointRenderNodeParameters,
                               &R::m_volumetricShadowAlpha),
            YesNo(SortedPointRow{kLighting, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortedPointRow::Of(kLighting, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_shadowParticleSize)
                    .Default("1.0"),
            SortedPointRow::Of(kLighting, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_shadowParticleAlpha)
                    .Default("1.0"),
            YesNo(SortedPointRow{kLighting, "Local Lighting Enabled", "0"}.Copies(&R::m_localLightingEnabled)),
            SortedPointRow::Of(kLighting, Fwd::kParticleGPUSortedPointRenderNodeParameters, &R::m_curvature),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddGroupAlias(kTextureAnimation, kAttributes);
    AddGroupAlias(kLighting, kAttributes);
    MarkCoefficientCurve(kParticleScaleCoeffs);
    MarkMinMax(kScreenSizeLimits);
    FinishConstruction();
}

FwdParticleGPUSortedPointRenderNode::~FwdParticleGPUSortedPointRenderNode() = default;

bool FwdParticleGPUSortedPointRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == Request::REQUEST_DRAG_STEP && name == kScreenSizeLimits) {
            request.m_dragStep = 0.001f;
            return true;
        }
        if (request.m_code == Request::REQUEST_ENABLED && PointFollowsTextureAnimation(name)) {
            request.m_enabled = m_useTextureAnimation != 0;
            return true;
        }
    }
    return FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

void FwdParticleGPUSortedPointRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Renderer& r = RendererTarget<Renderer>(target, m_node);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_depthSorter);
    r.SetTexture(GetTextureValue());
    FXBase::CurvePoints points;
    BindCurvePoints(kAttributes, kSizeCurve, &points);
    r.m_sizeCurve.Reset(1.0f);
    r.m_sizeCurve.m_numKeys = uint32_t(std::clamp(points.m_count, 0, int32_t(Core::GradientCurve::kMaxKeys)));
    for (uint32_t k = 0; k < r.m_sizeCurve.m_numKeys; ++k) r.m_sizeCurve.m_keys[k] = {points.m_x[k], points.m_y[k]};
    if (r.m_sizeCurve.m_numKeys == 0) r.m_sizeCurve.Reset(1.0f);

    r.m_useTextureAnimation = m_useTextureAnimation;
    ReportFrameCounts("Particles\\FwdParticleGPUSortedPointRenderNode", GetName(), m_framesX, m_framesY,
                      m_loggedFrames);
    r.m_framesX = m_framesX;
    r.m_framesY = m_framesY;
}

} // namespace Tessarine::FwdFX
