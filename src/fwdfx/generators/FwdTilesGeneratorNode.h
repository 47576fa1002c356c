#pragma once
// "Tiles": the node type of the tiles generator. Adds the tile layout, gap,
// shading and flicker values and the "Second Colour" to the generator
// base's properties; the tile sizes are offered while counting is off and
// the tile counts while it is on.

#include "fwd/generators/TilesGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdTilesGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdTilesGeneratorNode();
    ~FwdTilesGeneratorNode() override;

    const char* GetTypeName() const override { return "Tiles"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::TilesGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    int32_t m_useNumTiles = 0;
    float m_secondColour[4] = {1, 1, 1, 0};
    Fwd::TilesGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
