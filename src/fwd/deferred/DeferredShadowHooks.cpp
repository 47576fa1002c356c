/*
 * Supplies do-nothing bodies for the hook interface, so an implementation overrides just the steps
 * it supports, while the factory gives the renderer a ShadowMapHooks through the base-class
 * pointer.
 */
#include "fwd/deferred/DeferredShadowHooks.h"

#include "fwd/deferred/ShadowMapHooks.h"

namespace Tessarine::Fwd {

void DeferredShadowHooks::RenderLightShadows(DeferredRenderer&, DeferredLightEntry&, RenderContext*, RenderManager*) {}

void DeferredShadowHooks::BindLightShadowResources(DeferredRenderer&, BaseShader*, const DeferredLightEntry&,
                                                   RenderContext*)
{
}

bool DeferredShadowHooks::MakeTileShadowBuffers(DeferredRenderer&, RenderContext*, RenderManager*, RenderLayer*,
                                                DeferredLightEntry* const*, int32_t, D3D11::Texture*& shadow,
                                                D3D11::Texture*& depth)
{
    // Both outputs are written even though nothing was made, so a caller that passes them to
    // ReturnTileShadowBuffers hands over nulls, not stale pointers.
    shadow = depth = nullptr;
    return false;
}

void DeferredShadowHooks::ReturnTileShadowBuffers(D3D11::Texture*, D3D11::Texture*) {}
void DeferredShadowHooks::ResolveAlphaOIT(DeferredRenderer&, RenderContext*, RenderManager*) {}
void DeferredShadowHooks::ReleaseFrameResources(DeferredRenderer&) {}

std::unique_ptr<DeferredShadowHooks> CreateDeferredShadowHooks()
{
    return std::make_unique<ShadowMapHooks>();
}

} // namespace Tessarine::Fwd
