#include "fwdfx/particles/FwdParticleGPUTrailEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

const char* const FwdParticleGPUTrailEmitterNode::kClassId = "0B45525A-7807-4899-8586-F060D31D741C";

FwdParticleGPUTrailEmitterNode::FwdParticleGPUTrailEmitterNode() : FwdBaseNode("Trail Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUTrailEmitterNode;
    using Self = FwdParticleGPUTrailEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    // In the order the property panel lists them.
    static const Row kRows[] = {
            Row{kAttributes, "Max Particles Per Source Particle", "50"}.Drives(&E::m_maxParticlesPerSourceParticle),
            Row{kAttributes, "Use Parent Particle Count", "0"}
                    .Keeps(&Self::m_useParentParticleCount)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kAttributes, "Initial Velocity Amount", "0"}.Drives(&E::m_initialVelocityAmount),
            Row{kAttributes, "Initial Velocity Tangent Amount", "0"}.Drives(&E::m_initialVelocityTangentAmount),
            Row{kAttributes, "Parent Transform Weight", "0"}.Drives(&E::m_parentTransformWeight),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&Self::m_lifeCoeffs),
            Row{kAttributes, "Parent Transform Randomness", "0"}.Drives(&E::m_parentTransformRandomness),
            Row{kEmission, "Emitter Active", "1.0"}.Drives(&E::m_emitterActive),
            Row{kEmission, "Life", "5.0"}.Drives(&E::m_life),
            Row{kEmission, "Randomness", "0.0"}.Drives(&E::m_randomness),
            Row{kEmission, "Max Particle Count", "30000"}.Drives(&E::m_maxParticleCount),
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            Row{kEmission, "Life Randomness", "0.0"}.Drives(&E::m_lifeRandomness),
            Row{kEmission, "Emission Rate", "1"}.Drives(&E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUTrailEmitterNode::~FwdParticleGPUTrailEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUTrailEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUTrailEmitterNode>(target, m_node);
    node.m_useParentParticleCount = m_useParentParticleCount != 0 ? 1 : 0;
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
}

void FwdParticleGPUTrailEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

} // namespace Tessarine::FwdFX
