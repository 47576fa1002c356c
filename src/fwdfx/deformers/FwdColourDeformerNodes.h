#pragma once
// "Colour Ramp Deformer" and "Colour Map Deformer": the node types of the
// deformers that paint vertex colours. Each embeds one run-time deformer;
// the ramp type pushes its source channel, modulate function and noise and
// source envelopes into it, the map type only the base's settings.

#include "fwd/deformers/ColourDeformerNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdColourRampDeformerNode = DeclaredNodeType<Fwd::ColourRampDeformerNodeType, DeformerTypeOf>;

using FwdColourMapDeformerNode = DeclaredNodeType<Fwd::ColourMapDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
