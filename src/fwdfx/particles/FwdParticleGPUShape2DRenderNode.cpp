#include "fwdfx/particles/FwdParticleGPUShape2DRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kShapeAttributes = "Shape Attributes";

} // namespace

FwdParticleGPUShape2DRenderNode::FwdParticleGPUShape2DRenderNode() : FwdParticleGPURenderNodeBase("Shape 2D Renderer")
{
    BindRenderer(&m_renderer);
    AddIntProperty(kShapeAttributes, "Shape Type", "1", &m_shapeType);
    AddFloatProperty(kShapeAttributes, "Softness", "0", &m_softness);
    AddFloatProperty(kShapeAttributes, "Inner Radius", "0.1", &m_innerRadius);
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddParticleAlphaProperty();
    AddBlendModeProperty();
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle X Scale", "1.0", &m_particleXScale);
    AddFloatProperty(kAttributes, "Particle Y Scale", "1.0", &m_particleYScale);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_scaleCoeffs);
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Scale Over Time", "0", &m_scaleOverTime);
    AddIntProperty(kAttributes, "Scale Over Time Mode", "0", &m_scaleOverTimeMode);
    AddIntProperty(kAttributes, "Scale / Alpha Mode", "0", &m_scaleAlphaMode);
    AddFloatProperty(kAttributes, "Rotation", "0", &m_rotation);
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddIntProperty(kAttributes, "Rotation Follows Direction", "0", &m_rotationFollowsDirection);
    AddIntProperty(kAttributes, "Alignment", "0", &m_alignment);
    AddLuminanceRandomnessProperty();
    AddSortKeyProperty();
    AddSortParticlesProperty();
    AddDepthBiasProperty();
    AddShaderProperty();
    MarkYesNo("Rotation Follows Direction");
    MarkCoefficientCurve("Particle Scale Coeffs");
    FinishConstruction();
}

FwdParticleGPUShape2DRenderNode::~FwdParticleGPUShape2DRenderNode() = default;

const std::vector<PropertyAnswer>& FwdParticleGPUShape2DRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shape Type",
             Request::WIDGET_DROPDOWN,
             {{0, "Boxes"},
              {1, "Circles"},
              {2, "Rounded Boxes"},
              {3, "Triangles"},
              {4, "Chevrons"},
              {5, "Boxes With Holes"},
              {6, "Rings"},
              {7, "Triangles With Holes"}},
             {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, kParticleRendererBlendModes, {}},
            {"Alignment", Request::WIDGET_DROPDOWN, {{0, "Camera"}, {1, "Normal"}}, {}},
            {"Scale / Alpha Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "<None>"}, {1, "Use Alpha As Scale"}, {2, "Use Alpha As Alpha & Scale"}},
             {}},
            {"Scale Over Time Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Particle Time"}, {1, "Normalised Emitter Time"}, {2, "Normalised Particle Time"}},
             {}},
            {"Sort Particles", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
    };
    return answers;
}

void FwdParticleGPUShape2DRenderNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_renderer.m_scaleCoefficients);
}

void FwdParticleGPUShape2DRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUShape2DRenderNode& r = RendererTarget<Fwd::ParticleGPUShape2DRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Particle X Scale", 0, &r.m_particleXScale);
    BindEnvelope(kAttributes, "Particle Y Scale", 0, &r.m_particleYScale);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Scale Over Time", 0, &r.m_scaleOverTime);
    BindEnvelope(kAttributes, "Rotation Randomness", 0, &r.m_rotationRandomness);
    BindEnvelope(kAttributes, "Size Randomness", 0, &r.m_sizeRandomness);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Visible", 0, &r.m_visible);
    BindEnvelope(kAttributes, "Rotation", 0, &r.m_rotation);
    BindEnvelope(kShapeAttributes, "Softness", 0, &r.m_softness);
    BindEnvelope(kShapeAttributes, "Inner Radius", 0, &r.m_innerRadius);
    r.m_sortParticles = m_sortParticles;
    r.m_blendMode = m_blendMode;
    r.m_shapeType = m_shapeType;
    r.m_rotationFollowsDirection = m_rotationFollowsDirection;
    r.m_scaleAlphaMode = m_scaleAlphaMode;
    r.m_scaleOverTimeMode = m_scaleOverTimeMode;
}

} // namespace Tessarine::FwdFX
