/*
 * Refers to a node and its layer by GUID text and looks the node up again on each use, so no
 * pointer to a deleted node is kept. SetNode stores the texts, GetNode resolves them, and
 * GetDescription and Save build on these.
 */
#include "fxbase/application/NodeRenderQueueItem.h"

#include "core/system/Stream.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

std::string NodeRenderQueueItem::GetDescription() const
{
    const Node* node = GetNode();
    return node ? node->GetName() : std::string();
}

bool NodeRenderQueueItem::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetStream(saveContext);
    if (!s) return false;
    // An item lacking either id is left out of the file and still counts as saved.
    if (m_nodeId.empty() || m_layerId.empty()) return true;
    s->Printf("\t\t<NodeRenderQueueItem enabled=\"%d\" layerId=\"%s\" nodeId=\"%s\" targetFilename=\"%s\">\n",
              int(m_enabled), XmlFormat::Escape(m_layerId).c_str(), XmlFormat::Escape(m_nodeId).c_str(),
              XmlFormat::Escape(m_targetFilename).c_str());
    s->Printf("\t\t</NodeRenderQueueItem>\n");
    return true;
}

void NodeRenderQueueItem::SetNode(Node* node)
{
    m_nodeId = node ? node->GetGuid() : std::string();
    if (node && node->GetLayer()) m_layerId = node->GetLayer()->GetGuid();
}

Node* NodeRenderQueueItem::GetNode() const
{
    Layer* layer = FindLayer(m_layerId);
    // SetNode with null clears the node id but leaves the layer id, hence the separate test for an
    // empty id.
    return layer && !m_nodeId.empty() ? layer->FindNodeByGuid(m_nodeId) : nullptr;
}

} // namespace Tessarine::FXBase
