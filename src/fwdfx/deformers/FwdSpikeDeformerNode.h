#pragma once
// "3D Plasma Deformer": the node type of the plasma (spike) deformer. It
// embeds one run-time deformer and pushes the spike counts, spikiness,
// amounts, animation rate and displacement direction into it.

#include "fwd/deformers/SpikeDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdSpikeDeformerNode = DeclaredNodeType<Fwd::SpikeDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
