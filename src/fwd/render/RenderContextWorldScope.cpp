/*
 * Two scope guards copy render context fields when built and write them back when destroyed, so
 * nested scopes must end in reverse order and the context must outlive them.
 */
#include "fwd/render/RenderContextWorldScope.h"

#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

RenderContextWorldScope::RenderContextWorldScope(RenderContext* context, const Core::Matrix44& world)
    : m_context(context), m_savedWorld(context->m_world), m_savedTime(context->m_time)
{
    m_context->m_world = world;
    m_context->UpdateWorldMatrices();
}

RenderContextWorldScope::~RenderContextWorldScope()
{
    // The constructor leaves the time alone; this undoes any change made to it inside the scope.
    m_context->m_time = m_savedTime;
    m_context->m_world = m_savedWorld;
    m_context->UpdateWorldMatrices();
}

// Changes nothing in the context, only takes the copies that the destructor writes back.
RenderContextMatrixScope::RenderContextMatrixScope(RenderContext* context)
    : m_context(context), m_world(context->m_world), m_view(context->m_view), m_projection(context->m_projection),
      m_views(context->m_activeViewState), m_camera(context->m_camera), m_currentNode(context->m_currentNode)
{
}

RenderContextMatrixScope::~RenderContextMatrixScope()
{
    m_context->m_camera = m_camera;
    m_context->m_currentNode = m_currentNode;
    m_context->m_world = m_world;
    m_context->m_view = m_view;
    m_context->m_projection = m_projection;
    m_context->m_activeViewState = m_views;
    // Runs after the assignments above, so the derived matrices come from the restored values.
    m_context->UpdateViewMatrices();
    m_context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
