#pragma once

#include <cstdint>
// Order-independent transparency. Alpha OIT: transparent surfaces of pass
// -23 append per-pixel samples into their layer's sample buffer (see
// shaders/OrderIndependentTransparency.h); at the start of the main colour
// pass ResolveAlphaOIT sorts each pixel's samples by depth and blends them
// over the layer's composite target, so the result does not depend on the
// order in which the surfaces were drawn.
//
// MSAA OIT: the fragment-count pass (-9) counts the transparent samples of
// every pixel; offsets and counts per pixel and tile place them in one
// sample buffer, the tile classification sorts them and bounds each tile's
// depths, and they are lit with the other samples and composited over the
// layer. The program's own lighting effect has none of these techniques, so
// without a document's effect only the buffers are made.

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;

class OrderIndependentTransparency {
public:
    // For each layer of the manager that holds an alpha sample buffer and a
    // composition buffer: sort ("SortAlphaOIT", 8 x 8 pixels a group) into
    // two borrowed result textures, then draw them over the composition
    // buffer ("ResolveAlphaOIT"), with the compositing effect (whose
    // source includes shaders/OrderIndependentTransparencyResolve.fxh).
    // Nothing happens without both techniques or without layers.
    static void ResolveAlphaOIT(RenderContext* context, RenderManager* manager, BaseShader* effect);

    // MSAA OIT, with the lighting effect; a missing technique skips its
    // work, the buffers are still made. After the fragment-count pass (-9),
    // for each layer with a G-buffer and counts: per-pixel and per-tile
    // offsets and counts ("GenerateOITOffsetCountTexture", one group per
    // tile), the layer's OIT count texture and its sample buffer (4 samples
    // of 12 bytes a pixel on average) when it has none.
    static void GenerateOITOffsetCountTexture(RenderContext* context, RenderManager* manager, BaseShader* effect);
    // Sorts the layer's samples ("SortOITSamples") and builds the depth
    // bounds of each tile: min/max depth halved three times (width >> 3 x
    // height >> 3, the remainder dropped).
    static void SortOITSamples(RenderContext* context, RenderLayer* layer, BaseShader* effect);
    // The lit samples over the layer's composite target ("CompositeOIT").
    static void CompositeOIT(RenderContext* context, RenderLayer* layer, BaseShader* effect);
    // Unbinds the unordered-access views that pixel shaders of the passes
    // left bound: a resource bound for writing cannot be bound for reading.
    static void UnbindPixelUnorderedViews();
    static constexpr uint32_t kMSAASampleBytes = 12;
    static constexpr uint32_t kMSAASamplesPerPixel = 4;
};

} // namespace Tessarine::Fwd
