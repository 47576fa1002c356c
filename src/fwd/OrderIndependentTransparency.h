#pragma once
// Order-independent transparency. Alpha OIT: transparent surfaces of pass
// -23 append per-pixel samples into their layer's sample buffer (see
// shaders/OrderIndependentTransparency.h); at the start of the main colour
// pass ResolveAlphaOIT sorts each pixel's samples by depth and blends them
// over the layer's composite target, so the result does not depend on the
// order in which the surfaces were drawn.

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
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
};

} // namespace Tessarine::Fwd
