// The alpha OIT resolve on its own, for tools and tests; the renderer runs
// the same techniques from its compositing effect.
#include "OrderIndependentTransparencyResolve.fxh"
