#pragma once
// The tiles generator: divides the target into rectangular tiles of whole
// pixels, given by tile size ("Tile Size X/Y") or by tile count ("Num Tiles
// X/Y" with "Use Num Tiles"), with a gap of "Gap Width" pixels along every
// tile's left and top edges, and shades each tile with a random value that
// can flicker ("Animation Speed"), as a chessboard, or plainly, blending
// from the second colour (value 0) to the base colour (value 1).

#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd {

class TilesGeneratorNode : public Scenegraph::WithParameters<TilesGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "TilesGeneratorShader.fx";
    // Tile sides and counts are kept to this, so that pixel arithmetic in
    // the effect cannot overflow.
    static constexpr uint32_t kMaxTileSide = 1u << 24;

    // The tiles of a W x H output, in pixels.
    struct Layout {
        uint32_t tileSize[2];
        uint32_t tileCount[2];
        // Whole tiles that fit: floor(side / tile size).
        uint32_t wholeTiles[2];
    };
    // Size mode: tiles of nearest(size) pixels (at least 1), as many as
    // cover the output. Count mode: nearest(count) tiles (at least 1) of
    // floor(side / count) pixels (at least 1). nearest rounds half up;
    // negative values give 0.
    static Layout ComputeLayout(uint32_t width, uint32_t height, float sizeX, float sizeY, float countX,
                                float countY, bool useCount);

    TilesGeneratorNode();
    ~TilesGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    Scenegraph::Envelope m_gapWidth, m_tileSizeX, m_tileSizeY, m_numTilesX, m_numTilesY, m_animationSpeed;
    // 0 size mode, 1 count mode.
    int32_t m_useTileCount = 0;
    // 0 random, 1 chessboard, other values plain.
    int32_t m_tileShadingMode = 0;
    float m_secondColour[4] = {1, 1, 1, 0};

private:
    BaseShader* GetClassEffect();
    void SetParameters(uint32_t width, uint32_t height, uint32_t depth);

    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using TilesParameter = Scenegraph::Parameter<TilesGeneratorNode>;
inline constexpr TilesParameter kTilesParameters[] = {
        TilesParameter{&TilesGeneratorNode::m_gapWidth, "Gap Width"}.Feeds("GAPWIDTH").AtLeast(0),
        {&TilesGeneratorNode::m_tileSizeX, "Tile Size X", "16"},
        {&TilesGeneratorNode::m_tileSizeY, "Tile Size Y", "16"},
        {&TilesGeneratorNode::m_numTilesX, "Num Tiles X", "16"},
        {&TilesGeneratorNode::m_numTilesY, "Num Tiles Y", "16"},
        TilesParameter{&TilesGeneratorNode::m_animationSpeed, "Animation Speed"}.Feeds("ANIMATIONSPEED"),
        Scenegraph::Inherited<TilesGeneratorNode>(&TilesGeneratorNode::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
constexpr const auto& ParametersOf(const TilesGeneratorNode*) { return kTilesParameters; }

} // namespace Tessarine::Fwd
