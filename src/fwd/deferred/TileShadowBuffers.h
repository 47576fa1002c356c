#pragma once
// Tile shadow buffers: the shadows of up to four shadowed lights of one
// layer, evaluated per pixel from their shadow maps and packed into the
// four 8-bit channels of one full-resolution 32-bit texture (light k of
// the group in bits 8k to 8k + 7, 255 = lit), with the view-space depth
// beside it, then blurred once for the group. The lighting reads each
// light's channel through the shift kept in its record.

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class DeferredRenderer;
class RenderContext;
class RenderLayer;
class RenderManager;
struct DeferredLightEntry;

class TileShadowBuffers {
public:
    static constexpr int32_t kLightsPerBuffer = 4;
    // The depth texture's value where no surface is.
    static constexpr float kClearDepth = 1000000.0f;

    // The channel shift of each of the first (at most four) entries, -1 for
    // an entry that is not evaluated: a light without a node (logged), one
    // the layer does not take, one with its shadows off or of a kind that
    // has no shadow maps. Evaluated lights take 0, 8, 16, 24 in order.
    // Answers how many are evaluated.
    static int32_t AssignChannels(DeferredLightEntry* const* lights, int32_t count, const RenderLayer* layer,
                                  RenderContext* context, int32_t shifts[kLightsPerBuffer]);

    // Binds the light's maps and their matrices (spot and area depth maps,
    // spot variance maps, omni cubes, the deep opacity target and volume of
    // an area light) on a shadow-tile effect; the
    // technique that reads them, or null when the light has none.
    static const char* BindLightMaps(BaseShader* effect, DeferredLightEntry& entry);

    // Evaluates the lights into a borrowed shadow buffer and depth texture
    // (both null and false when none is evaluated or the layer has no
    // depth); each evaluated entry's channel shift is written into its
    // record. The buffer is then blurred with the shadows effect when it
    // has the blur techniques.
    bool Make(DeferredRenderer& renderer, RenderContext* context, RenderLayer* layer,
              DeferredLightEntry* const* lights, int32_t count, D3D11::Texture*& shadow, D3D11::Texture*& depth);
    // The two blur passes ("BlurTileShadowBufferX", "BlurTileShadowBufferY")
    // through a borrowed texture; the buffer is replaced by the blurred one.
    static void Blur(BaseShader* shadowsEffect, D3D11::Texture*& shadow, D3D11::Texture* depth);
    // Gives both back to the render-target cache.
    static void Return(D3D11::Texture* shadow, D3D11::Texture* depth);

private:
    Core::Ref<BaseShader> m_effect;
    bool m_effectFailed = false;
};

} // namespace Tessarine::Fwd
