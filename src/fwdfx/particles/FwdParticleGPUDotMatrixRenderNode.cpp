#include "fwdfx/particles/FwdParticleGPUDotMatrixRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdParticleGPUDotMatrixRenderNode::FwdParticleGPUDotMatrixRenderNode()
    : FwdParticleGPURenderNodeBase("Dot Matrix Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    AddTextureProperty();
    AddFloatProperty(kAttributes, "Particle Size", "4", &m_particleSize);
    AddParticleAlphaProperty();
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddFloatProperty(kAttributes, "Dot Grid Size", "8", &m_dotGridSize);
    AddSortKeyProperty();
    AddDepthBiasProperty();
    AddIntProperty(kAttributes, "Use Texture Animation", "0", &m_useTextureAnimation);
    AddFloatProperty(kAttributes, "Texture Animation Rate", "25", &m_textureAnimationRate);
    AddIntProperty(kAttributes, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kAttributes, "Num Frames Y", "1", &m_framesY);
    AddIntProperty(kAttributes, "Randomise Start Frame", "0", &m_randomiseStartFrame);
    AddSortParticlesProperty();
    AddBlendModeProperty();
    MarkYesNo("Use Texture Animation");
    MarkYesNo("Randomise Start Frame");
    FinishConstruction();
}

FwdParticleGPUDotMatrixRenderNode::~FwdParticleGPUDotMatrixRenderNode() = default;

const std::vector<PropertyAnswer>& FwdParticleGPUDotMatrixRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Sort Particles", Request::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Additive"}, {2, "Subtractive"}}, {}},
    };
    return answers;
}

void FwdParticleGPUDotMatrixRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUDotMatrixRenderNode& r = RendererTarget<Fwd::ParticleGPUDotMatrixRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_sorter);
    r.SetTexture(GetTextureValue());
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Visible", 0, &r.m_visible);
    BindEnvelope(kAttributes, "Dot Grid Size", 0, &r.m_dotGridSize);
    r.m_sortParticles = m_sortParticles;
    r.m_blendMode = m_blendMode;
    r.m_animation.m_enabled = m_useTextureAnimation;
    BindEnvelope(kAttributes, "Texture Animation Rate", 0, &r.m_textureAnimationRate);
    ReportFrameCounts("Particles\\FwdParticleGPUDotMatrixRenderNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
}

} // namespace Tessarine::FwdFX
