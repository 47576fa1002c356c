#include "fwdfx/particles/FwdParticleGPUMeshRenderNode.h"

#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

FwdParticleGPUMeshRenderNode::FwdParticleGPUMeshRenderNode() : FwdParticleGPURenderNodeBase("Mesh Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_particleScaleCoeffs);
    AddFloatProperty(kAttributes, "Size Randomisation Coeffs", "0,0,0,0", m_sizeRandomisationCoeffs);
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddLuminanceRandomnessProperty();
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Animation Speed", "1.0", &m_animationSpeed);
    AddFloatProperty(kAttributes, "Animation Speed Randomness", "0.3", &m_animationSpeedRandomness);
    AddFloatProperty(kAttributes, "Velocity Rotation Speed", "0.0", &m_velocityRotationSpeed);
    AddIntProperty(kAttributes, "Use Colours", "0", &m_useColours);
    AddIntProperty(kAttributes, "Rotation Mode", "0", &m_rotationMode);
    MarkYesNo("Use Colours");
    MarkCoefficientCurve("Particle Scale Coeffs");
    MarkCoefficientCurve("Size Randomisation Coeffs");
    FinishConstruction();
}

FwdParticleGPUMeshRenderNode::~FwdParticleGPUMeshRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPUMeshRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Rotation Mode", Request::WIDGET_DROPDOWN, {{0, "None"}, {1, "Motion Direction"}, {2, "Normal"}}, {}},
    };
    return answers;
}

void FwdParticleGPUMeshRenderNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    std::copy(m_particleScaleCoeffs, m_particleScaleCoeffs + 4, m_renderer.m_particleScaleCoeffs);
    std::copy(m_sizeRandomisationCoeffs, m_sizeRandomisationCoeffs + 4, m_renderer.m_sizeRandomisationCoeffs);
}

void FwdParticleGPUMeshRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUMeshRenderNode& r = RendererTarget<Fwd::ParticleGPUMeshRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Rotation Randomness", 0, &r.m_rotationRandomness);
    BindEnvelope(kAttributes, "Size Randomness", 0, &r.m_sizeRandomness);
    BindEnvelope(kAttributes, "Animation Speed", 0, &r.m_animationSpeed);
    BindEnvelope(kAttributes, "Velocity Rotation Speed", 0, &r.m_velocityRotationSpeed);
    BindEnvelope(kAttributes, "Animation Speed Randomness", 0, &r.m_animationSpeedRandomness);
    r.m_useColours = m_useColours;
    r.m_rotationMode = m_rotationMode;
}

} // namespace Tessarine::FwdFX
