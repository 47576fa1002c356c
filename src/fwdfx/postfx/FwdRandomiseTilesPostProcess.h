#pragma once
// "Randomise Tiles": the document side of the tile shuffle. The grid is
// given by tile sizes or, with "Use Num Tiles", by tile counts (only the
// two properties of the chosen way are enabled); the three switches are
// copied as plain values.

#include "fwd/postfx/RandomTilePostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdRandomiseTilesPostProcess : public FwdBasePostProcessNode {
public:
    FwdRandomiseTilesPostProcess();
    ~FwdRandomiseTilesPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RandomTilePostProcess& GetPostProcess() { return m_node; }

private:
    int32_t m_useNumTiles = 0;
    int32_t m_useAsAbsolutePositions = 0;
    int32_t m_showOffsets = 0;
    Fwd::RandomTilePostProcess m_node;
};

} // namespace Tessarine::FwdFX
