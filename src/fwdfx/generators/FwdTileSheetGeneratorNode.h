#pragma once
// "TileSheet": the node type of the tile sheet generator. It owns one
// Fwd::TileSheetGeneratorNode; its properties are the generator base's,
// its "Tile Images" input the run-time node's.

#include "fwd/generators/TileSheetGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdTileSheetGeneratorNode : public GeneratorTypeOf<FwdTileSheetGeneratorNode, Fwd::TileSheetGeneratorNode> {
public:
    static constexpr const char* kClassId = "69B28E9F-5B9C-454B-A580-54BE5AF8C04A";
    static constexpr const char* kTypeName = "TileSheet";
};

} // namespace Tessarine::FwdFX
