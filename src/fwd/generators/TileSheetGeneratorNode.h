#pragma once
// The tile sheet generator: the images of the nodes linked to "Tile Images"
// side by side on a square grid of ceil(sqrt(n)) columns and as many rows,
// in link order, row by row from the top left; cells are the target's size
// divided by the column count (whole pixels). The node's transform pans,
// zooms and turns the image inside every cell; "Blend Amount" scales the
// alpha. A link that yields no image leaves its cell transparent. No 3D
// form, and the colour ramp has no effect.

#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class TileSheetGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "TileSheetGeneratorShader.fx";
    static constexpr int32_t kMaxTiles = 1000;

    TileSheetGeneratorNode();
    ~TileSheetGeneratorNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;

    // Columns (and rows) of the grid for a number of images.
    static uint32_t ColumnsFor(uint32_t images);

    ImageNodeInput m_tileImages{"Tile Images", kMaxTiles};

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    BaseShader* m_effect = nullptr; // one reference on the class effect
    BaseGeometry* m_quad = nullptr; // one reference on the shared quad
};

using TileSheetParameter = Scenegraph::Parameter<TileSheetGeneratorNode>;
inline constexpr TileSheetParameter kTileSheetParameters[] = {
        Scenegraph::Inherited<TileSheetGeneratorNode>(&TileSheetGeneratorNode::m_blendAmount, "BLENDAMOUNT")
                .Range(0, 1),
};

struct TileSheetGeneratorNodeType : Scenegraph::NodeTypeDeclaration<TileSheetGeneratorNode> {
    using N = TileSheetGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"69B28E9F-5B9C-454B-A580-54BE5AF8C04A",
                                                            "Tile Sheet",
                                                            "Tile Sheet Generator Node",
                                                            "Test",
                                                            0x99AA33,
                                                            "FwdTileSheetGeneratorNode"};
    static constexpr const char* kTypeName = "TileSheet";
};

} // namespace Tessarine::Fwd
