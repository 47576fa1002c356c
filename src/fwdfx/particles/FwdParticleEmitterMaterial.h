#pragma once
// What the emitter types share: the "Material" rows ("Colour" (four
// channels) and the eleven envelopes of the emitter base's material
// record, in the panel's order, driving the run-time emitter), the life
// rows several emitters share, their drop-down lists, and the row makers
// of the respawn switch and the emission shader most emitters keep.

#include "fwd/particles/ParticleEmitterDeclaration.h"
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

// The life rows several emitters share (the run-time side's).
using Fwd::EmitterLifeRows;
using Fwd::EmitterLifeRowTable;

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
    return Row{group, Fwd::kParticleEmitterRespawn, "1"}.Keeps(member).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX);
}
template <class Row, class Member>
constexpr Row EmitterShaderRow(const char* group, Member member)
{
    return Row{group, Fwd::kParticleEmitterShader, "0"}.Keeps(member).Accepts(kShaderResourceTypes);
}

} // namespace Tessarine::FwdFX
