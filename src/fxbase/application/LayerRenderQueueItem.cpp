/*
 * Names a layer by GUID and looks it up on each use, so a layer that is gone gives an empty
 * description and not a dangling pointer.
 */
#include "fxbase/application/LayerRenderQueueItem.h"

#include "core/system/Stream.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

std::string LayerRenderQueueItem::GetDescription() const
{
    const Layer* layer = GetLayer();
    return layer ? layer->GetName() : std::string();
}

bool LayerRenderQueueItem::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetStream(saveContext);
    if (!s) return false;
    // An item with no layer is left out of the output and still counts as saved; only a missing
    // stream fails.
    if (m_layerId.empty()) return true;
    s->Printf("\t\t<LayerRenderQueueItem enabled=\"%d\" layerId=\"%s\" targetFilename=\"%s\">\n", int(m_enabled),
              XmlFormat::Escape(m_layerId).c_str(), XmlFormat::Escape(m_targetFilename).c_str());
    m_profile.Write(*s, 3);
    s->Printf("\t\t</LayerRenderQueueItem>\n");
    return true;
}

void LayerRenderQueueItem::SetLayer(Layer* layer)
{
    m_layerId = layer ? layer->GetGuid() : std::string();
}

} // namespace Tessarine::FXBase
