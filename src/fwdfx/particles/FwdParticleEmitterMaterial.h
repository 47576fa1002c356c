#pragma once
// What the emitter types share: the "Material" rows ("Colour" (four
// channels) and the eleven envelopes of the emitter base's material
// record, in the panel's order, driving the run-time emitter), the life
// rows several emitters share, their drop-down lists, and the row makers
// of the respawn switch and the emission shader most emitters keep.

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::FXBase {
class Effect;
}

namespace Tessarine::FwdFX {

// Declares the "Material" rows on the type now (after the rows it declared
// before), applied to the emitter or to a given run-time node of typeId's
// kind (the type's own emitter class).
void AddParticleEmitterMaterialRows(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter, uint32_t typeId);

// The life rows the field, SDF, procedural, image and screen emitters
// share, in the group given, driving the emitter's envelopes (in m_rows):
// the emitter's own, named by its table, and the budget, named by the
// base's.
template <class E>
struct EmitterLifeRowTable {
    FXBase::PropertyRow<E> m_rows[5];
};
template <class E, size_t K>
constexpr EmitterLifeRowTable<E> EmitterLifeRows(const char* group, const Scenegraph::Parameter<E> (&table)[K])
{
    using Row = FXBase::PropertyRow<E>;
    return {{
            Row::Of(group, table, &E::m_randomness).Default("0"),
            Row::Of(group, table, &E::m_life),
            Row::Of(group, table, &E::m_lifeRandomness),
            Row::Of(group, table, &E::m_emissionRate),
            Row::Of(group, Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows, &E::m_maxParticleCount).Default("30000"),
    }};
}

// "Colour Selection Mode" of the emitters that have one, and the image
// emitters' "Pixel Cull/Thickness Mode".
inline constexpr FXBase::PropertyChoice kEmitterColourSelectionModes[] = {
        {0, "Input Colour"}, {1, "Selected Single Colour"}, {2, "Emission Time"}, {3, "Random Colour"}};
inline constexpr FXBase::PropertyChoice kEmitterPixelCullModes[] = {
        {0, "Alpha Channel"}, {1, "Luminance"}, {2, "Luminance * Alpha"}};

// The respawn switch (a check box) and the emission shader (a shader
// resource), kept in the type's members for its own apply step.
template <class Row, class Member>
constexpr Row EmitterRespawnRow(const char* group, Member member)
{
    return Row{group, "Respawn Enabled", "1"}.Keeps(member).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX);
}
template <class Row, class Member>
constexpr Row EmitterShaderRow(const char* group, Member member)
{
    return Row{group, "Shader", "0"}.Keeps(member).Accepts(kShaderResourceTypes);
}

} // namespace Tessarine::FwdFX
