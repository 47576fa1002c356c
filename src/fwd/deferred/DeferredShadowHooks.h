#pragma once
// The deferred renderer's shadow and transparency steps: shadow maps of the
// shadowed lights, per-pixel shadow factors of the tile shadow buffers and
// order-independent transparency. The renderer calls these at fixed points
// of its frame; the default implementation does nothing (lights then
// evaluate unshadowed and no transparency is resolved).
//
// CreateDeferredShadowHooks (DeferredShadowHooks.cpp) makes the
// implementation the renderer uses; one per renderer, owned by it.

#include <cstdint>
#include <memory>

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

class DeferredShadowHooks {
public:
    virtual ~DeferredShadowHooks() = default;

    // Pre-lighting, for each entry of the shadowed list in order (the camera
    // state is saved around the whole loop): shadow maps into the entry's
    // resource slots.
    virtual void RenderLightShadows(DeferredRenderer& renderer, DeferredLightEntry& light, RenderContext* context,
                                    RenderManager* manager);

    // Binds what the evaluation technique of a shadowed light reads of its
    // shadow (maps, matrices, filter settings) on the lighting effect.
    virtual void BindLightShadowResources(DeferredRenderer& renderer, BaseShader* effect,
                                          const DeferredLightEntry& light, RenderContext* context);

    // Per-pixel shadow factors of up to four shadowed lights of one layer,
    // packed into the four 8-bit channels of `shadow` (light i in channel
    // i, the channel shift), with `depth` beside it. Both are borrowed from
    // the render-target cache; ReturnTileShadowBuffers gives them back.
    // False (both null) when there are none: the lights then evaluate
    // unshadowed.
    virtual bool MakeTileShadowBuffers(DeferredRenderer& renderer, RenderContext* context, RenderManager* manager,
                                       RenderLayer* layer, DeferredLightEntry* const* lights, int32_t count,
                                       D3D11::Texture*& shadow, D3D11::Texture*& depth);
    virtual void ReturnTileShadowBuffers(D3D11::Texture* shadow, D3D11::Texture* depth);

    // Order-independent transparency's alpha resolve before the main colour
    // pass (1); the MSAA steps are the renderer's own.
    virtual void ResolveAlphaOIT(DeferredRenderer& renderer, RenderContext* context, RenderManager* manager);

    // End of the copy to the screen and start of light gathering, after
    // the renderer returned the entries' resource slots: anything else
    // borrowed for the frame goes back.
    virtual void ReleaseFrameResources(DeferredRenderer& renderer);
};

std::unique_ptr<DeferredShadowHooks> CreateDeferredShadowHooks();

} // namespace Tessarine::Fwd
