/*
 * Presents the spline emitter as a document node and passes its settings to the run-time emitter.
 * Construction binds m_node, registers the emitter's own rows and then adds the common material
 * rows. Most values go through the rows to the emitter, but the respawn switch and the shader are
 * kept on this node and transferred in ApplyProperties. Availability of the source is answered by
 * m_node itself.
 */
#include "fwdfx/particles/FwdParticleGPUSplineEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kSplineEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUSplineEmitterNode>.m_rows;

} // namespace

const char* const FwdParticleGPUSplineEmitterNode::kClassId = "9B440F65-07F0-40de-9AB1-982076157CC5";

FwdParticleGPUSplineEmitterNode::FwdParticleGPUSplineEmitterNode() : FwdBaseNode("Spline Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUSplineEmitterNode;
    using Self = FwdParticleGPUSplineEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    // The group names are local to the constructor; Attributes holds the shape and motion along
    // the spline, Emission the number, life and birth of particles.
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    // In the order the property panel lists them; the Material group (the
    // emitters' common one) follows.
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_radius).Default("0.2"),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_radiusRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_splineTimeMin),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_splineTimeMax).Default("5"),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_initialDirectionVelocity),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_initialNormalVelocity),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_followSplineAmount),
            Row::Of(kAttributes, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_followSplineRate).Default("1"),
            Row::Of(kEmission, kSplineEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_life).Default("5.0"),
            Row::Of(kEmission, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_randomness).Default("0"),
            Row::Of(kEmission, kSplineEmitterBaseParameters, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            Row::Of(kEmission, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_lifeRandomness),
            Row::Of(kEmission, Fwd::kParticleGPUSplineEmitterNodeParameters, &E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
    };
    // The rows draw on two parameter tables, the emitter's own and the one of its base, yet all
    // refer to members reachable through m_node, so a single call registers them. A member must be
    // looked up in the table that lists it: m_maxParticleCount, for example, comes from the base's
    // table.
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // This call has to stay after the rows above, because the order of registration puts the
    // Material group last in the panel.
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUSplineEmitterNode::~FwdParticleGPUSplineEmitterNode()
{
    // Unbinds before m_node is destroyed, so that the base destructor, which runs later, does not
    // meet a pointer to it.
    BindSceneNode(nullptr);
}

void FwdParticleGPUSplineEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSplineEmitterNode>(target, m_node);
    // Reduces the kept value to exactly 0 or 1: a stored 5 or -1 arrives as 1, and only 0 turns
    // respawning off.
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    // The node keeps a shader resource, while the emitter needs the shader inside it, so the
    // resource is resolved anew on each apply.
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

bool FwdParticleGPUSplineEmitterNode::IsSourceAvailable() const
{
    // Asks the embedded emitter, so the answer follows the spline linked to m_node and not the
    // target last applied to.
    return m_node.HasEnabledSpline();
}

} // namespace Tessarine::FwdFX
