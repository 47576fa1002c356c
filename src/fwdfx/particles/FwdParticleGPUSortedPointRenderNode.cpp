#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/Property.h"

#include <algorithm>

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Renderer = Fwd::ParticleGPUSortedPointRenderNode;
const char* const kTextureAnimation = "Texture Animation";
const char* const kLighting = "Lighting";

// The "Texture Animation" properties that follow "Use Texture Animation".
bool PointFollowsTextureAnimation(const std::string& name)
{
    static const char* const kNames[] = {"Texture Animation Rate", "Texture Animation Loop Frame",
                                         "Texture Animation End Frame", "Num Frames X", "Num Frames Y",
                                         "Texture Start Frame Mode", "Choose Frame By Best Fit To Colour"};
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

} // namespace

FwdParticleGPUSortedPointRenderNode::FwdParticleGPUSortedPointRenderNode()
    : FwdParticleGPURenderNodeBase("Point Renderer")
{
    BindRenderer(&m_node);
    AddTextureProperty();
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddParticleAlphaProperty();
    AddBlendModeProperty();
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle X Scale", "1.0", &m_particleXScale);
    AddFloatProperty(kAttributes, "Particle Y Scale", "1.0", &m_particleYScale);
    AddFloatProperty(kAttributes, "Particle Use Amount", "1", &m_particleUseAmount);
    AddIntProperty(kAttributes, "Pixel-Align Output", "0", &m_pixelAlignOutput);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_particleScaleCoeffs);
    AddFloatProperty(kAttributes, "Screen Size Limits", "0,1", m_screenSizeLimits);
    AddIntProperty(kAttributes, "Specify Size Limits In Pixels", "0", &m_sizeLimitsInPixels);
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Scale Over Time", "0", &m_scaleOverTime);
    AddIntProperty(kAttributes, "Scale Over Time Mode", "0", &m_scaleOverTimeMode);
    AddIntProperty(kAttributes, "Scale / Alpha Mode", "0", &m_scaleAlphaMode);
    AddCurveProperty("Size Curve", "0,1");
    AddFloatProperty(kAttributes, "Rotation", "0", &m_rotation);
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddIntProperty(kAttributes, "Rotation Follows Direction", "0", &m_rotationFollowsDirection);
    AddIntProperty(kAttributes, "Alignment", "0", &m_alignment);
    AddLuminanceRandomnessProperty();
    AddIntProperty(kAttributes, "Render Geometry Type", "1", &m_renderGeometryType);
    AddFloatProperty(kAttributes, "Blur Mip Levels", "3", &m_blurMipLevels);
    AddSortKeyProperty();
    AddSortParticlesProperty();
    AddIntProperty(kAttributes, "Use Soft Depth Clipping", "1", &m_softDepthClipping);
    AddIntProperty(kAttributes, "Improved Sort Accuracy", "0", &m_improvedSortAccuracy);
    AddDepthBiasProperty();
    AddFloatProperty(kAttributes, "Motion Blur Amount", "0", &m_motionBlurAmount);
    AddIntProperty(kAttributes, "Mipmap Enabled", "1", &m_mipmapEnabled);
    AddFloatProperty(kAttributes, "Depth Of Field Amount", "0", &m_dofAmount);
    AddFloatProperty(kAttributes, "Randomise DOF Amount", "0", &m_randomiseDofAmount);
    AddIntProperty(kAttributes, "Depth Of Field Texture Size", "32", &m_dofTextureSize);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    AddIntProperty(kTextureAnimation, "Use Texture Animation", "0", &m_useTextureAnimation);
    AddFloatProperty(kTextureAnimation, "Texture Animation Rate", "25", &m_textureAnimationRate);
    AddFloatProperty(kTextureAnimation, "Texture Animation Loop Frame", "0", &m_textureAnimationLoopFrame);
    AddFloatProperty(kTextureAnimation, "Texture Animation End Frame", "1000", &m_textureAnimationEndFrame);
    AddIntProperty(kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddIntProperty(kTextureAnimation, "Texture Start Frame Mode", "0", &m_textureStartFrameMode);
    AddIntProperty(kTextureAnimation, "Choose Frame By Best Fit To Colour", "0", &m_chooseFrameByBestFit);
    AddIntProperty(kLighting, "Lit", "1", &m_lit);
    AddIntProperty(kLighting, "Volumetric Shadows", "0", &m_volumetricShadows);
    AddFloatProperty(kLighting, "Volumetric Shadow Alpha", "1", &m_volumetricShadowAlpha);
    AddIntProperty(kLighting, "Cast Shadows", "0", &m_castShadows);
    AddFloatProperty(kLighting, "Shadow Particle Size", "1.0", &m_shadowParticleSize);
    AddFloatProperty(kLighting, "Shadow Particle Alpha", "1.0", &m_shadowParticleAlpha);
    AddIntProperty(kLighting, "Local Lighting Enabled", "0", &m_localLightingEnabled);
    AddFloatProperty(kLighting, "Curvature", "1", &m_curvature);
    AddGroupAlias(kTextureAnimation, kAttributes);
    AddGroupAlias(kLighting, kAttributes);
    for (const char* name : {"Lit", "Cast Shadows", "Mipmap Enabled", "Local Lighting Enabled"}) MarkYesNo(name);
    MarkCoefficientCurve("Particle Scale Coeffs");
    MarkMinMax("Screen Size Limits");
    FinishConstruction();
}

FwdParticleGPUSortedPointRenderNode::~FwdParticleGPUSortedPointRenderNode() = default;

const std::vector<PropertyAnswer>& FwdParticleGPUSortedPointRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    constexpr int32_t kList = Request::WIDGET_DROPDOWN, kCheck = Request::WIDGET_CHECKBOX;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", kList,
         {{0, "Linear"}, {1, "Additive"}, {2, "Subtractive"}, {3, "Multiply"}, {4, "Max"}, {5, "Min"}, {6, "Screen"},
          {7, "Light"}},
         {}},
        {"Render Geometry Type", kList, {{0, "Single-Pixel Points"}, {1, "Sprites"}}, {}},
        {"Alignment", kList, {{0, "Flat Sprite"}, {1, "Normal"}, {2, "Look At Camera"}}, {}},
        {"Scale / Alpha Mode", kList, {{0, "<None>"}, {1, "Use Alpha As Scale"}, {2, "Use Alpha As Alpha & Scale"}}, {}},
        {"Scale Over Time Mode", kList,
         {{0, "Particle Time"}, {1, "Normalised Emitter Time"}, {2, "Normalised Particle Time"}}, {}},
        {"Texture Start Frame Mode", kList, {{0, "Frame 0"}, {1, "Random"}, {2, "Particle Index"}, {3, "Emitter Index"}}, {}},
        {"Depth Of Field Texture Size", kList,
         {{8, "8"}, {16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}}, {}},
        {"Specify Size Limits In Pixels", kCheck, {}, {}},
        {"Pixel-Align Output", kCheck, {}, {}},
        {"Rotation Follows Direction", kCheck, {}, {}},
        {"Improved Sort Accuracy", kCheck, {}, {}},
        {"Use Soft Depth Clipping", kCheck, {}, {}},
        {"Use Texture Animation", kCheck, {}, {}},
        {"Choose Frame By Best Fit To Colour", kCheck, {}, {}},
        {"Volumetric Shadows", kCheck, {}, {}},
        {"Size Curve", Request::WIDGET_GRADIENT, {}, {}},
    };
    return answers;
}

bool FwdParticleGPUSortedPointRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == Request::REQUEST_DRAG_STEP && name == "Screen Size Limits") {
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
    const struct {
        const char* name;
        Scenegraph::Envelope* envelope;
    } attributes[] = {
        {"Particle Size", &r.m_particleSize},        {"Particle X Scale", &r.m_particleXScale},
        {"Particle Y Scale", &r.m_particleYScale},   {"Particle Alpha", &r.m_particleAlpha},
        {"Blur Mip Levels", &r.m_blurMipLevels},     {"Depth Of Field Amount", &r.m_dofAmount},
        {"Scale Over Time", &r.m_scaleOverTime},     {"Rotation Randomness", &r.m_rotationRandomness},
        {"Size Randomness", &r.m_sizeRandomness},    {"Randomise DOF Amount", &r.m_randomiseDofAmount},
        {"Depth Bias", &r.m_depthBias},              {"Motion Blur Amount", &r.m_motionBlurAmount},
        {"Visible", &r.m_visible},                   {"Rotation", &r.m_rotation},
        {"Particle Use Amount", &r.m_particleUseAmount},
    };
    for (const auto& a : attributes) BindEnvelope(kAttributes, a.name, 0, a.envelope);
    BindEnvelope(kAttributes, "Screen Size Limits", 0, &r.m_screenSizeMin);
    BindEnvelope(kAttributes, "Screen Size Limits", 1, &r.m_screenSizeMax);
    BindEnvelope(kLighting, "Volumetric Shadow Alpha", 0, &r.m_volumetricShadowAlpha);
    BindEnvelope(kLighting, "Shadow Particle Size", 0, &r.m_shadowParticleSize);
    BindEnvelope(kLighting, "Shadow Particle Alpha", 0, &r.m_shadowParticleAlpha);
    BindEnvelope(kLighting, "Curvature", 0, &r.m_curvature);
    FXBase::CurvePoints points;
    BindCurvePoints(kAttributes, "Size Curve", &points);
    r.m_sizeCurve.Reset(1.0f);
    r.m_sizeCurve.m_numKeys = uint32_t(std::clamp(points.m_count, 0, int32_t(Core::GradientCurve::kMaxKeys)));
    for (uint32_t k = 0; k < r.m_sizeCurve.m_numKeys; ++k) r.m_sizeCurve.m_keys[k] = {points.m_x[k], points.m_y[k]};
    if (r.m_sizeCurve.m_numKeys == 0) r.m_sizeCurve.Reset(1.0f);

    r.m_dofTextureSize = m_dofTextureSize;
    r.m_lit = m_lit;
    r.m_castShadows = m_castShadows;
    r.m_sortParticles = m_sortParticles;
    r.m_improvedSortAccuracy = m_improvedSortAccuracy;
    r.m_blendMode = m_blendMode;
    r.m_useTextureAnimation = m_useTextureAnimation;
    r.m_mipmapEnabled = m_mipmapEnabled;
    r.m_localLightingEnabled = m_localLightingEnabled;
    r.m_renderGeometryType = m_renderGeometryType;
    r.m_pixelAlignOutput = m_pixelAlignOutput;
    r.m_rotationFollowsDirection = m_rotationFollowsDirection;
    r.m_alignment = m_alignment;
    r.m_scaleAlphaMode = m_scaleAlphaMode;
    r.m_volumetricShadows = m_volumetricShadows;
    r.m_scaleOverTimeMode = m_scaleOverTimeMode;
    r.m_softDepthClipping = m_softDepthClipping;

    BindEnvelope(kTextureAnimation, "Texture Animation Rate", 0, &r.m_textureAnimationRate);
    ReportFrameCounts("Particles\\FwdParticleGPUSortedPointRenderNode", GetName(), m_framesX, m_framesY,
                      m_loggedFrames);
    r.m_framesX = m_framesX;
    r.m_framesY = m_framesY;
    r.m_textureStartFrameMode = m_textureStartFrameMode;
    r.m_sizeLimitsInPixels = m_sizeLimitsInPixels;
    r.m_chooseFrameByBestFit = m_chooseFrameByBestFit;
    BindEnvelope(kTextureAnimation, "Texture Animation Loop Frame", 0, &r.m_textureAnimationLoopFrame);
    BindEnvelope(kTextureAnimation, "Texture Animation End Frame", 0, &r.m_textureAnimationEndFrame);
}

} // namespace Tessarine::FwdFX
