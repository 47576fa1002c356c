#pragma once
// For the length of a scope, the render context's world matrix (and the
// matrices derived from it) is a node's own; the context's world and time
// are put back at the end. Passes that bind a node's effect with the
// context's standard semantics (WORLD, WORLDINVERSE, ...) run inside one.

#include "core/math/Matrix44.h"
#include "fwd/render/MultiViewState.h"

namespace Tessarine::Scenegraph {
class BaseCameraNode;
class BaseNode;
}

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

// For the length of a scope a pass may point the context elsewhere (its own
// view, projection, views, camera, world); all of it is put back at the end,
// with the derived matrices.
class RenderContextMatrixScope {
public:
    explicit RenderContextMatrixScope(RenderContext* context);
    ~RenderContextMatrixScope();
    RenderContextMatrixScope(const RenderContextMatrixScope&) = delete;
    RenderContextMatrixScope& operator=(const RenderContextMatrixScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_world, m_view, m_projection;
    MultiViewState m_views;
    Scenegraph::BaseCameraNode* m_camera;
    Scenegraph::BaseNode* m_currentNode;
};

} // namespace Tessarine::Fwd
