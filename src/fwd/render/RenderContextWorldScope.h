#pragma once
// For the length of a scope, the render context's world matrix (and the
// matrices derived from it) is a node's own; the context's world and time
// are put back at the end. Passes that bind a node's effect with the
// context's standard semantics (WORLD, WORLDINVERSE, ...) run inside one.

#include "core/math/Matrix44.h"

namespace Tessarine::Fwd {

class RenderContext;

class RenderContextWorldScope {
public:
    RenderContextWorldScope(RenderContext* context, const Core::Matrix44& world);
    ~RenderContextWorldScope();
    RenderContextWorldScope(const RenderContextWorldScope&) = delete;
    RenderContextWorldScope& operator=(const RenderContextWorldScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_savedWorld;
    float m_savedTime;
};

} // namespace Tessarine::Fwd
