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
    m_context->m_time = m_savedTime;
    m_context->m_world = m_savedWorld;
    m_context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
