/*
 * Renders the node's children once per point, up to a maximum count. RenderChildren refreshes the
 * points, then temporarily replaces the node's world matrix for each one, so that children
 * rendered with this node as parent find the shifted matrix there.
 */
#include "scenegraph/rigs/PointArrayNode.h"

#include "core/system/LogMessage.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_pointArrayNodeListed = ListParameterTable("PointArrayNode", kPointArrayNodeParameters);

} // namespace

PointArrayNode::PointArrayNode() : m_pointSources("Point Sources") { NameParameters(*this, kPointArrayNodeParameters); }

uint32_t PointArrayNode::GetTypeId() const { return kTypeId; }

void PointArrayNode::UpdatePoints(RenderContext*) {}

void PointArrayNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    // Out of range, an active node releases its frame resources but still updates its points; an
    // inactive one stops here.
    if (!IsInRangeAt(context->m_absoluteTime) || !m_active) {
        ReleaseFrameResources();
        if (!m_active)
            return;
    }
    UpdatePoints(context);
}

void PointArrayNode::RenderChildren(BaseNode*, RenderContext* context, BaseRenderManager* manager)
{
    if (!m_enabled)
        return;
    UpdatePoints(context);
    // Every pass starts from this copy; building on m_worldMatrix itself would accumulate the
    // offsets. It is also what restores the node afterwards.
    const Core::Matrix44 world = m_worldMatrix;
    context->PushNode(this);
    // A limit of 2.9 gives 2 passes. The cap is the largest float below 2^31, so the conversion to
    // int32_t cannot overflow.
    const float limit = m_maxElementCount.GetValue();
    // Truncated toward zero; NaN and negatives give no repetition.
    const int32_t n = limit >= 1.0f ? int32_t(std::min(limit, 2147483520.0f)) : 0;
    for (int32_t i = 0; i < n && i < m_points.GetCount(); ++i) {
        Core::Matrix44 offset;
        offset.SetTranslation(m_points[i].values[0], m_points[i].values[1], m_points[i].values[2]);
        // The offset comes first in the product, so points lie in the node's own space and follow
        // its rotation and scale.
        m_worldMatrix = offset * world;
        context->m_world = m_worldMatrix;
        for (uint32_t c = 0; c < m_children.GetCount(); ++c) {
            BaseNode* child = m_children[c];
            if (!child) {
                TESS_LOG(2, "PointArrayNode", "pChild") << "null child skipped";
                continue;
            }
            child->RenderHierarchy(this, context, manager);
        }
    }
    m_worldMatrix = world;
    context->PopNode();
}

} // namespace Tessarine::Scenegraph
