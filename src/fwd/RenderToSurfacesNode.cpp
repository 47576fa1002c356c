/*
 * Draws the node's children with its own transform replaced by identity when pass-through is set,
 * and otherwise only logs a message. The constructor limits what three of the four inputs accept,
 * and the size getters clamp the public settings on reading, so out-of-range values may be stored
 * in them.
 */
#include "fwd/RenderToSurfacesNode.h"

#include "core/system/LogMessage.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "RenderToSurfacesNode";
}

RenderToSurfacesNode::RenderToSurfacesNode()
    : m_targetSurfaces("Target Surfaces"), m_renderedNodes("Rendered Nodes"), m_affectingLights("Affecting Lights"),
      m_excludedLights("Excluded Lights")
{
    // Targets must be object nodes and both light lists take light nodes; the rendered nodes get
    // no type filter here.
    m_targetSurfaces.AddAcceptedType(ObjectNode::kTypeId);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
}

RenderToSurfacesNode::~RenderToSurfacesNode() = default;

int32_t RenderToSurfacesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_targetSurfaces);
    out.PushBack(&m_renderedNodes);
    out.PushBack(&m_affectingLights);
    out.PushBack(&m_excludedLights);
    return 4 + BaseNode::GetNodeInputs(out);
}

// A width of 0 gives 4, 1024 stays as it is, and 10000 gives 8192. m_width itself is not changed.
uint32_t RenderToSurfacesNode::GetRenderWidth() const { return std::clamp(m_width, kMinSize, kMaxSize); }

uint32_t RenderToSurfacesNode::GetRenderHeight() const { return std::clamp(m_height, kMinSize, kMaxSize); }

void RenderToSurfacesNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                          Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled || !baseContext) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    if (m_passThrough != 0) {
        // The children at their own transforms: the node's placement is
        // taken out while they render.
        const Core::Matrix44 saved = m_worldMatrix;
        // Both the node's matrix and the context's world matrix are reset, and UpdateWorldMatrices
        // must follow so that matrices derived from the world match before the children draw.
        m_worldMatrix.SetIdentity();
        context->m_world.SetIdentity();
        context->UpdateWorldMatrices();
        BaseNode::RenderChildren(parent, context, manager);
        m_worldMatrix = saved;
        return;
    }
    if (!m_unavailableLogged)
        TESS_LOG(1, kSource, "m_passThrough") << "rendering onto surfaces is not available: the children are not drawn";
    // The flag is a member, so each node logs once, not once per frame.
    m_unavailableLogged = true;
}

} // namespace Tessarine::Fwd
