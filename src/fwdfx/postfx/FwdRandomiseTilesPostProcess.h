#pragma once
// "Randomise Tiles": the document side of the tile shuffle. The grid is
// given by tile sizes or, with "Use Num Tiles", by tile counts (only the
// two properties of the chosen way are enabled); the three switches are
// copied as plain values.

#include "fwd/postfx/RandomTilePostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdRandomiseTilesPostProcess : public FwdBasePostProcessNode {
public:
    FwdRandomiseTilesPostProcess();
    ~FwdRandomiseTilesPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::RandomTilePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::RandomTilePostProcess m_node;
};

} // namespace Tessarine::FwdFX
