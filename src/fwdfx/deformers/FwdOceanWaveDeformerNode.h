#pragma once
// "Ocean Wave Deformer": the node type of the ocean wave deformer. It
// embeds one run-time deformer and pushes the displacement and choppy
// amounts, the animation rate and the displacement direction into it.

#include "fwd/deformers/OceanWaveDeformerNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

using FwdOceanWaveDeformerNode = DeclaredNodeType<Fwd::OceanWaveDeformerNodeType, DeformerTypeOf>;

} // namespace Tessarine::FwdFX
