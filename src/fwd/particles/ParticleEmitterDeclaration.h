#pragma once
// What a particle emitter's node-type declaration gives beside its identity:
// its rows as kParticleEmitterRows, the ones the property panel lists before
// the emitters' common "Material" group (which the document side adds
// after them), in the order the type shows them. The respawn switch and the
// emission shader most emitters have are written where the type lists them
// (ParticleEmitterRespawnRow, ParticleEmitterShaderRow); the document side
// keeps their values itself (it completes the rows before it declares
// them), copying the switch into the emitter and handing the shader over as
// its emission effect. The life rows several emitters share are here too.

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstddef>

namespace Tessarine::Fwd {

inline constexpr const char* kParticleEmitterRespawn = "Respawn Enabled";
inline constexpr const char* kParticleEmitterShader = "Shader";

// The respawn switch (a check box, on) and the emission shader ("0": the
// emitter's own effect).
template <class E>
constexpr Scenegraph::PropertyRow<E> ParticleEmitterRespawnRow(const char* group)
{
    return Scenegraph::PropertyRow<E>{group, kParticleEmitterRespawn, "1"}
            .Kind(Scenegraph::kRowInt)
            .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX);
}
template <class E>
constexpr Scenegraph::PropertyRow<E> ParticleEmitterShaderRow(const char* group)
{
    return Scenegraph::PropertyRow<E>{group, kParticleEmitterShader, "0"}.Kind(Scenegraph::kRowResource);
}

// The life rows the field, SDF, procedural, image and screen emitters
// share, in the group given, driving the emitter's envelopes (in m_rows):
// the emitter's own, named by its table, and the budget, named by the
// base's.
template <class E>
struct EmitterLifeRowTable {
    Scenegraph::PropertyRow<E> m_rows[5];
};
template <class E, size_t K>
constexpr EmitterLifeRowTable<E> EmitterLifeRows(const char* group, const Scenegraph::Parameter<E> (&table)[K])
{
    using Row = Scenegraph::PropertyRow<E>;
    return {{
            Row::Of(group, table, &E::m_randomness).Default("0"),
            Row::Of(group, table, &E::m_life),
            Row::Of(group, table, &E::m_lifeRandomness),
            Row::Of(group, table, &E::m_emissionRate),
            Row::Of(group, kParticleGPUEmitterNodeParametersOf<E>.m_rows, &E::m_maxParticleCount).Default("30000"),
    }};
}

} // namespace Tessarine::Fwd
