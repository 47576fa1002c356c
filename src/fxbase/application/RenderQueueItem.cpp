/*
 * Shared helpers for the queue's item classes: the stream they save to and the lookup of a layer
 * by its GUID.
 */
#include "fxbase/application/RenderQueueItem.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"

namespace Tessarine::FXBase {

Core::Stream* RenderQueueItem::GetStream(const SaveContext* saveContext)
{
    return GetSaveStream(saveContext, "Application\\RenderQueue");
}

Layer* RenderQueueItem::FindLayer(const std::string& layerGuid)
{
    Document* document = Document::GetCurrentDocument();
    // The scene count is checked before scene 0 is requested. Callers must expect null whenever a
    // step fails.
    if (layerGuid.empty() || !document || document->GetNumScenes() == 0) return nullptr;
    Scene* scene = document->GetScene(0);
    return scene ? scene->FindLayerByGuid(layerGuid) : nullptr;
}

} // namespace Tessarine::FXBase
