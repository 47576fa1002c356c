/*
 * Makes and fills the ramp and palette textures on demand from m_colours and m_numColours. Update
 * is the entry: it creates what is missing, clamps the count, then writes both textures under a
 * lock. Code that changes the colours or their count must set m_texturesDirty, or Update returns
 * early and the old texels stay.
 */
#include "fwd/shading/ColourRampTexture.h"

#include "d3d11/Texture.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

namespace Gpu = Platform::Gpu;

Core::Ref<D3D11::Texture> MakeDynamic(uint32_t width, Gpu::Format format)
{
    Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    // A failure is logged by the texture; the ramp is then left without it.
    if (!texture->Create(width, 1, 1, format, true, nullptr, 0, Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
        return nullptr;
    return texture;
}

} // namespace

ColourRampTexture::ColourRampTexture() = default;
ColourRampTexture::~ColourRampTexture() = default;

void ColourRampTexture::Update()
{
    if (!m_rampTexture) {
        m_rampTexture = MakeDynamic(kRampWidth, Gpu::FORMAT_R8G8B8A8_UNORM);
        // A new texture has no contents yet, so it forces a fill. If creation failed the pointer
        // stays null, and the next Update tries again.
        m_texturesDirty = true;
    }
    if (!m_paletteTexture) {
        m_paletteTexture = MakeDynamic(kMaxColours, Gpu::FORMAT_R32G32B32A32_FLOAT);
        m_texturesDirty = true;
    }
    if (!m_texturesDirty) return;
    // Must come before FillPalette, which takes a modulo by m_numColours.
    m_numColours = std::clamp<uint32_t>(m_numColours, 1, kMaxColours);
    FillRamp();
    FillPalette();
    m_texturesDirty = false;
}

void ColourRampTexture::RampTexel(uint32_t x, uint8_t out[4]) const
{
    const uint32_t n = std::clamp<uint32_t>(m_numColours, 1, kMaxColours);
    const int32_t c = int32_t(n) - 1;
    // Spreads the 512 texels over the n - 1 gaps between colours. With 3 colours, x = 511 gives p
    // = 2, so i and j are both 2 and the last texel is exactly the last colour.
    const float p = float(x) / float(kRampWidth - 1) * float(c);
    const int32_t k = int32_t(p);
    const float f = p - float(k);
    const int32_t i = std::clamp(k, 0, c);
    const int32_t j = std::min(i + 1, c);
    // The weight has zero slope at 0 and 1, so no crease shows where two gaps meet. For example, f
    // = 0.25 gives about 0.104.
    const float w = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f * f * f * (f * (6.0f * f - 15.0f) + 10.0f));
    for (int ch = 0; ch < 4; ++ch) {
        const float v = std::clamp(m_colours[i][ch] * (1.0f - w) + m_colours[j][ch] * w, 0.0f, 1.0f);
        // Truncates instead of rounding: 0.5 becomes 127, and only a full 1.0 reaches 255.
        out[ch] = uint8_t(uint32_t(v * 255.0f));
    }
}

void ColourRampTexture::FillRamp()
{
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_rampTexture || !m_rampTexture->Lock(0, &data, &pitch)) return;
    auto* texels = static_cast<uint8_t*>(data);
    // The texture has a single row, so the pitch is not needed.
    for (uint32_t x = 0; x < kRampWidth; ++x) RampTexel(x, texels + 4 * x);
    m_rampTexture->Unlock(0);
}

void ColourRampTexture::FillPalette()
{
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_paletteTexture || !m_paletteTexture->Lock(0, &data, &pitch)) return;
    auto* texels = static_cast<float*>(data);
    // Copies 16 bytes, one colour of four floats. With 3 colours, texel 15 repeats colour 0.
    for (uint32_t t = 0; t < kMaxColours; ++t) std::memcpy(texels + 4 * t, m_colours[t % m_numColours], 16);
    m_paletteTexture->Unlock(0);
}

} // namespace Tessarine::Fwd
