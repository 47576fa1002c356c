#pragma once
// Fills the mip chain of a 2D texture on the GPU with a compute shader:
// each level is the 2 × 2 box average of the level above. Texel (x, y) of a
// level of size (w, h) averages the block at floor((x / w, y / h) × the size
// of the level above), so the last row or column of an odd level does not
// contribute; a level that is one texel wide or high repeats its edge
// instead of reading past it. Level sizes halve (rounded down) while above
// 3 and become 1 otherwise.
//
// Either makes a new mip-mapped copy of a texture, or fills the levels of an
// existing texture from a source. Block-compressed and packed formats (DXGI
// 70 to 99), integer and depth formats, and sources narrower or lower than
// 4 texels are refused, without a record. All instances share one effect.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Shader;
class Texture;

class GenerateMipMaps : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    GenerateMipMaps();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // A new texture (one reference for the caller) with the source's size,
    // format and level 0, halved down to a last level of 4 texels or fewer
    // on both sides, at most maxLevels levels; null when refused.
    Texture* CreateMipMappedTexture(Texture* source, uint32_t maxLevels);
    // Copies the source into level 0 of the destination and fills every
    // further level of the destination.
    bool GenerateMips(Texture* destination, Texture* source);

    // Levels of the chain CreateMipMappedTexture makes for a source size.
    static uint32_t LevelCount(uint32_t width, uint32_t height, uint32_t maxLevels);
    // The size of the level below one of this size.
    static uint32_t NextLevelSize(uint32_t size) { return size > 3 ? size / 2 : 1; }

protected:
    ~GenerateMipMaps() override;

private:
    Shader* m_shader = nullptr;
};

} // namespace Tessarine::D3D11
