#pragma once
// The colours of a colour ramp and the two textures effects read them from:
//   ramp texture     512 x 1 RGBA8, the control points evenly spaced from
//                    the left edge to the right edge with a quintic smooth
//                    step between neighbours, channels clamped to [0, 1];
//   palette texture  16 x 1 RGBA32F, texel t holding colour t modulo the
//                    number of colours, unclamped.
// Both are dynamic textures made by the first Update and refilled only when
// the colours, their count or the mode changed (the dirty flag).

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class ColourRampTexture {
public:
    static constexpr uint32_t kMaxColours = 16;
    static constexpr uint32_t kRampWidth = 512;

    ColourRampTexture();
    ~ColourRampTexture();
    ColourRampTexture(const ColourRampTexture&) = delete;
    ColourRampTexture& operator=(const ColourRampTexture&) = delete;

    // Makes the textures when missing, refills them when dirty; the count
    // of colours is clamped to 1 to 16 on the way.
    void Update();

    // The texel of the ramp texture at x (0 to 511), as Update writes it.
    void RampTexel(uint32_t x, uint8_t out[4]) const;

    D3D11::Texture* GetRampTexture() const { return m_rampTexture.Get(); }
    D3D11::Texture* GetPaletteTexture() const { return m_paletteTexture.Get(); }

    float m_colours[kMaxColours][4] = {};
    uint32_t m_numColours = 2;
    bool m_texturesDirty = true;

private:
    void FillRamp();
    void FillPalette();

    Core::Ref<D3D11::Texture> m_rampTexture;
    Core::Ref<D3D11::Texture> m_paletteTexture;
};

} // namespace Tessarine::Fwd
