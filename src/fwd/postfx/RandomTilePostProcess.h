#pragma once
// "Randomise Tiles": the layer image cut into a grid of tiles, each filled
// from another whole tile of a source image (the layer's, or a linked
// "Image Sources" image), displaced by whole tiles read per tile from two
// randomisation images. A delay image can give every tile an age: the
// tiles are then drawn in one pass per delay from frames of that age, kept
// in an own history of 30 frames or read from a linked "Frame Delay". Thin
// dark gaps can separate the tiles; "show offsets" draws the per-tile
// values instead. Every instance shares the effect "RandomiseTilesShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class FrameDelayPostProcessNode;

class RandomTilePostProcess : public Scenegraph::WithParameters<RandomTilePostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "RandomiseTilesShader.fx";
    static constexpr const char* kTechnique = "RandomiseTiles";
    static constexpr uint32_t kHistorySize = 30;
    // Delayed frames of the own history: the source image for delay 0 and
    // history entries for delays 1 to 29; longer delays reuse the last.
    static constexpr uint32_t kOwnDelayFrames = 30;

    // The grid of an image: tile size and count, and the whole tiles that
    // fit (the range of the source tiles), each at least 1.
    struct TileGrid {
        uint32_t m_tileSizeX = 1, m_tileSizeY = 1;
        uint32_t m_numTilesX = 1, m_numTilesY = 1;
        uint32_t m_wholeTilesX = 1, m_wholeTilesY = 1;
    };

    RandomTilePostProcess();
    ~RandomTilePostProcess() override;

    // "Randomisation X Image", "Randomisation Y Image", "Delay Offset
    // Image", "Image Sources", "Frame Delay Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Gives the history back to the render-target cache.
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The grid of a width x height image for the node's current values.
    TileGrid ComputeTileGrid(uint32_t width, uint32_t height) const;
    // The delays "Delay Range" asks for: its value + 0.99, cut to an integer.
    static uint32_t DelayCountOf(float delayRange);
    // The linked frame-delay node, null without one.
    FrameDelayPostProcessNode* GetFrameDelay() const;
    // History entries held (entry 0 the newest).
    uint32_t GetHistoryCount() const;
    // The draws of the last frame.
    uint32_t GetLastPassCount() const { return m_lastPassCount; }

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    ImageNodeInput m_randomisationXImage{"Randomisation X Image", 1};
    ImageNodeInput m_randomisationYImage{"Randomisation Y Image", 1};
    ImageNodeInput m_delayOffsetImage{"Delay Offset Image", 1};
    ImageNodeInput m_imageSources{"Image Sources", 1000};
    Scenegraph::NodeInput m_frameDelayNode{"Frame Delay Node", 1};

    Scenegraph::Envelope m_tileSizeX, m_tileSizeY, m_numTilesX, m_numTilesY, m_randomisationXRange,
            m_randomisationYRange, m_delayRange, m_gapWidth;

    bool m_useTileCount = false;
    bool m_showOffsets = false;
    bool m_useAsAbsolutePositions = false;

private:
    BaseShader* AcquireOwnEffect();
    // Keeps the newest count history entries, the input's copy first.
    void UpdateHistory(uint32_t count, D3D11::RenderTarget* input);
    void ReleaseHistory(uint32_t from);
    // The draws into the pushed target, one per delay (the last one taking
    // every longer delay when the frames run out).
    void DrawDelayPasses(BaseShader* effect, uint32_t delayCount, D3D11::Texture* source, RenderContext* context);

    D3D11::RenderTarget* m_history[kHistorySize] = {};
    uint32_t m_lastPassCount = 0;
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using RandomTilePostProcessParameter = Scenegraph::Parameter<RandomTilePostProcess>;
inline constexpr RandomTilePostProcessParameter kRandomTilePostProcessParameters[] = {
        {&RandomTilePostProcess::m_tileSizeX, "Tile Size X", "16"},
        {&RandomTilePostProcess::m_tileSizeY, "Tile Size Y", "16"},
        {&RandomTilePostProcess::m_numTilesX, "Num Tiles X", "16"},
        {&RandomTilePostProcess::m_numTilesY, "Num Tiles Y", "16"},
        RandomTilePostProcessParameter{&RandomTilePostProcess::m_randomisationXRange, "Randomisation X Range", "5"}
                .Feeds("RANDOMISATIONXRANGE"),
        RandomTilePostProcessParameter{&RandomTilePostProcess::m_randomisationYRange, "Randomisation Y Range", "5"}
                .Feeds("RANDOMISATIONYRANGE"),
        RandomTilePostProcessParameter{&RandomTilePostProcess::m_delayRange, "Delay Range", "5"}.Feeds("DELAYRANGE"),
        RandomTilePostProcessParameter{&RandomTilePostProcess::m_gapWidth, "Gap Width"}.Feeds("GAPWIDTH").AtLeast(0),
};
constexpr const auto& ParametersOf(const RandomTilePostProcess*) { return kRandomTilePostProcessParameters; }

} // namespace Tessarine::Fwd
