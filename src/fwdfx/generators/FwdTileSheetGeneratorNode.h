#pragma once
// "TileSheet": the node type of the tile sheet generator. It owns one
// Fwd::TileSheetGeneratorNode; its properties are the generator base's,
// its "Tile Images" input the run-time node's.

#include "fwd/generators/TileSheetGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdTileSheetGeneratorNode = DeclaredNodeType<Fwd::TileSheetGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
