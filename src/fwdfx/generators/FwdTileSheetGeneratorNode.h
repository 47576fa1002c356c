#pragma once
// "TileSheet": the node type of the tile sheet generator. It owns one
// Fwd::TileSheetGeneratorNode; its properties are the generator base's,
// its "Tile Images" input the run-time node's.

#include "fwd/generators/TileSheetGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdTileSheetGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdTileSheetGeneratorNode();
    ~FwdTileSheetGeneratorNode() override;

    const char* GetTypeName() const override { return "TileSheet"; }
    Fwd::TileSheetGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::TileSheetGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
