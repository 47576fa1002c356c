#include "fwdfx/particles/FwdParticleGPUSplineEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdParticleGPUSplineEmitterNode::kClassId = "9B440F65-07F0-40de-9AB1-982076157CC5";

FwdParticleGPUSplineEmitterNode::FwdParticleGPUSplineEmitterNode() : FwdBaseNode("Spline Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUSplineEmitterNode;
    using Self = FwdParticleGPUSplineEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    // In the order the property panel lists them; the Material group (the
    // emitters' common one) follows.
    static const Row kRows[] = {
            Row{kAttributes, "Radius", "0.2"}.Drives(&E::m_radius),
            Row{kAttributes, "Radius Randomness", "0.1"}.Drives(&E::m_radiusRandomness),
            Row{kAttributes, "Spline Time Min", "0"}.Drives(&E::m_splineTimeMin),
            Row{kAttributes, "Spline Time Max", "5"}.Drives(&E::m_splineTimeMax),
            Row{kAttributes, "Initial Spline Direction Velocity", "0"}.Drives(&E::m_initialDirectionVelocity),
            Row{kAttributes, "Initial Spline Normal Velocity", "0"}.Drives(&E::m_initialNormalVelocity),
            Row{kAttributes, "Follow Spline Amount", "0"}.Drives(&E::m_followSplineAmount),
            Row{kAttributes, "Follow Spline Rate", "1"}.Drives(&E::m_followSplineRate),
            Row{kEmission, "Emitter Active", "1.0"}.Drives(&E::m_emitterActive),
            Row{kEmission, "Life", "5.0"}.Drives(&E::m_life),
            Row{kEmission, "Randomness", "0"}.Drives(&E::m_randomness),
            Row{kEmission, "Max Particle Count", "30000"}.Drives(&E::m_maxParticleCount),
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            Row{kEmission, "Life Randomness", "0.9"}.Drives(&E::m_lifeRandomness),
            Row{kEmission, "Emission Rate", "1"}.Drives(&E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUSplineEmitterNode::~FwdParticleGPUSplineEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUSplineEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSplineEmitterNode>(target, m_node);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUSplineEmitterNode::IsSourceAvailable() const
{
    return m_node.HasEnabledSpline();
}

} // namespace Tessarine::FwdFX
