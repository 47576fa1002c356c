#include "fxbase/application/RenderQueue.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

using XmlFormat::Escape;

RenderQueue::~RenderQueue()
{
    for (RenderQueueItem* item : m_items) delete item;
}

void RenderQueue::AddItem(RenderQueueItem* item)
{
    if (item) m_items.push_back(item);
}

bool RenderQueue::Save(SaveContext* saveContext) const
{
    if (!saveContext) {
        TESS_LOG(2, "Application\\RenderQueue", "false") << "invalid saveContext";
        return false;
    }
    if (!saveContext->GetStream()) {
        TESS_LOG(2, "Application\\RenderQueue", "false") << "invalid scriptStream";
        return false;
    }
    Core::Stream& s = *saveContext->GetStream();
    s.Printf("\t<RenderQueue>\n");
    for (const RenderQueueItem* item : m_items) {
        const std::string target = Escape(item->m_targetFilename);
        switch (item->GetKind()) {
        case RenderQueueItem::KIND_LAYER:
            s.Printf("\t\t<LayerRenderQueueItem enabled=\"%d\" layerId=\"%s\" targetFilename=\"%s\">\n",
                     int(item->m_enabled), Escape(item->m_layerGuid).c_str(), target.c_str());
            item->m_profile.Write(s, 3);
            s.Printf("\t\t</LayerRenderQueueItem>\n");
            break;
        case RenderQueueItem::KIND_NODE:
            if (item->m_layerGuid.empty() || item->m_nodeGuid.empty()) break;
            s.Printf("\t\t<NodeRenderQueueItem enabled=\"%d\" layerId=\"%s\" nodeId=\"%s\" targetFilename=\"%s\"/>\n",
                     int(item->m_enabled), Escape(item->m_layerGuid).c_str(), Escape(item->m_nodeGuid).c_str(),
                     target.c_str());
            break;
        case RenderQueueItem::KIND_DOCUMENT:
            s.Printf("\t\t<DocumentRenderQueueItem enabled=\"%d\" targetFilename=\"%s\">\n", int(item->m_enabled),
                     target.c_str());
            item->m_profile.Write(s, 3);
            s.Printf("\t\t</DocumentRenderQueueItem>\n");
            break;
        case RenderQueueItem::KIND_TRANSCODE:
            s.Printf("\t\t<TranscodeRenderQueueItem enabled=\"%d\" resId=\"%d\" targetFilename=\"%s\">\n",
                     int(item->m_enabled), item->m_resourceId, target.c_str());
            item->m_profile.Write(s, 3);
            s.Printf("\t\t</TranscodeRenderQueueItem>\n");
            break;
        }
    }
    s.Printf("\t</RenderQueue>\n");
    return true;
}

} // namespace Tessarine::FXBase
