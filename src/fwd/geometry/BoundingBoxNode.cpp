/*
 * Draws the drawer's box lines under the node's world matrix, in white at 0.8 alpha; the drawer is
 * the sole member the node adds.
 */
#include "fwd/geometry/BoundingBoxNode.h"

#include "core/math/Colour.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

BoundingBoxNode::BoundingBoxNode() = default;

BoundingBoxNode::~BoundingBoxNode() = default;

void BoundingBoxNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    m_boundingBoxDrawer.Draw(static_cast<RenderContext*>(context), m_boundingBoxDrawer.m_boxLines, m_worldMatrix,
                             Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
}

} // namespace Tessarine::Fwd
