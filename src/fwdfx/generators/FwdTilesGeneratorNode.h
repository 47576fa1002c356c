#pragma once
// "Tiles": the node type of the tiles generator. Adds the tile layout, gap,
// shading and flicker values and the "Second Colour" to the generator
// base's properties; the tile sizes are offered while counting is off and
// the tile counts while it is on.

#include "fwd/generators/TilesGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// The values the tiles type reads in its own steps.
struct TilesTypeValues {
    int32_t m_useNumTiles = 0;
    float m_secondColour[4] = {1, 1, 1, 0};
};

namespace TilesRows {
constexpr FXBase::PropertyChoice kShadingModes[] = {{0, "Random"}, {1, "Chessboard"}};
}

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdTilesGeneratorNode : public GeneratorTypeOf<FwdTilesGeneratorNode, Fwd::TilesGeneratorNode, TilesTypeValues> {
public:
    using N = Fwd::TilesGeneratorNode;
    using Row = FXBase::PropertyRow<N, TilesTypeValues>;
    static constexpr const char* kClassId = "4760C73A-FC03-459E-934A-E011C43F942A";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Use Num Tiles", "0"}
                    .Keeps(&TilesTypeValues::m_useNumTiles)
                    .Copies(&N::m_useTileCount)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_tileSizeX),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_tileSizeY),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_numTilesX),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_numTilesY),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_gapWidth),
            Row{"Attributes", "Tile Shading Mode", "0"}
                    .Copies(&N::m_tileShadingMode)
                    .NumberedChoices(TilesRows::kShadingModes),
            Row::Of("Attributes", Fwd::kTilesParameters, &N::m_animationSpeed),
            Row{"Rendering", "Second Colour", "1,1,1,0"}
                    .Keeps(&TilesTypeValues::m_secondColour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
    };

    FwdTilesGeneratorNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
