/*
 * Changes the clip state on the shared render context around the drawing of the subtree, and draws
 * the box itself in editor views.
 */
#include "fwd/rigs/ClipBoxNode.h"

#include "core/math/Colour.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

void ClipBoxNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    if (!context) return;
    // Both values are saved because an outer clip box may be in force. Restoring them after the
    // children gives later siblings the outer box again, or no clipping if there was none.
    const Core::Matrix44 savedMatrix = context->m_clipBoxTransform;
    const int32_t savedEnabled = context->m_clipBoxEnabled;
    context->m_clipBoxEnabled = 1;
    // The full inverse: a world matrix that is not affine still maps its
    // box back onto -1..1.
    context->m_clipBoxTransform.SetInverse(m_worldMatrix, false, nullptr);
    Node::RenderChildren(parent, context, manager);
    context->m_clipBoxTransform = savedMatrix;
    context->m_clipBoxEnabled = savedEnabled;
}

void ClipBoxNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    // The world matrix goes in uninverted here: it places the cube, while clipping maps points
    // back into it.
    m_boxDrawer.Draw(static_cast<RenderContext*>(context), m_boxDrawer.m_boxLines, m_worldMatrix,
                     Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Tessarine::Fwd
