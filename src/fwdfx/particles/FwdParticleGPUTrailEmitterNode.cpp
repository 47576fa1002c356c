/*
 * Sets up the trail emitter's property panel and moves its values into the run-time emitter. Some
 * rows name a member of the run-time emitter; others are kept in a member of this node and need
 * code here to get across. ApplyProperties carries the kept switches, shader and life coefficients
 * to the node it resolves from its argument, while Update refreshes only the coefficients, in the
 * embedded m_node.
 */
#include "fwdfx/particles/FwdParticleGPUTrailEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kTrailEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUTrailEmitterNode>.m_rows;

} // namespace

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
            Row::Of(kAttributes, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_maxParticlesPerSourceParticle)
                    .Default("50"),
            Row{kAttributes, "Use Parent Particle Count", "0"}
                    .Keeps(&Self::m_useParentParticleCount)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kAttributes, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_initialVelocityAmount),
            Row::Of(kAttributes, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_initialVelocityTangentAmount),
            Row::Of(kAttributes, kTrailEmitterBaseParameters, &E::m_parentTransformWeight),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&Self::m_lifeCoeffs),
            Row::Of(kAttributes, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_parentTransformRandomness)
                    .Named("Parent Transform Randomness"),
            Row::Of(kEmission, kTrailEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_life).Default("5.0"),
            Row::Of(kEmission, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_randomness).Default("0.0"),
            Row::Of(kEmission, kTrailEmitterBaseParameters, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            Row::Of(kEmission, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_lifeRandomness).Default("0.0"),
            Row::Of(kEmission, Fwd::kParticleGPUTrailEmitterNodeParameters, &E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
    };
    // The rows hold member pointers, not addresses, so one static table serves every node and
    // m_node is passed in beside it.
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUTrailEmitterNode::~FwdParticleGPUTrailEmitterNode()
{
    // Must happen here, as m_node is gone once the destructor has finished.
    BindSceneNode(nullptr);
}

void FwdParticleGPUTrailEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUTrailEmitterNode>(target, m_node);
    // The kept switch is a plain integer and any non-zero value counts as on: 5 becomes 1, 0 stays
    // 0.
    node.m_useParentParticleCount = m_useParentParticleCount != 0 ? 1 : 0;
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    // The property keeps a document resource, but the emitter takes a shader, so it is converted
    // on each apply.
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    // If the resolved node is not m_node, this is the only place in the class that gives it the
    // coefficients, because Update writes to m_node alone.
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
}

void FwdParticleGPUTrailEmitterNode::Update(FXBase::UpdateContext& context)
{
    // The base update goes first so that any change it makes to the kept coefficients is in the
    // copy below; the other order would leave the emitter one update behind.
    FwdBaseNode::Update(context);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, m_node.m_parentTransformLifeCoeffs);
}

} // namespace Tessarine::FwdFX
