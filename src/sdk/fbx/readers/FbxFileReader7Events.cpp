// The import events and the manager's list of handlers that receives them.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

int FbxEventPreImport::StaticTypeId()
{
    static const int id = GetEventTypeId("FbxEventPreImport");
    return id;
}

int FbxEventPostImport::StaticTypeId()
{
    static const int id = GetEventTypeId("FbxEventPostImport");
    return id;
}

void FbxManager::AddEventHandler(FbxObjectEventHandler* handler)
{
    if (handler != nullptr && mEventHandlers.Find(handler) < 0) mEventHandlers.Add(handler);
}

void FbxManager::RemoveEventHandler(FbxObjectEventHandler* handler) { mEventHandlers.RemoveItem(handler); }

void FbxManager::EmitEvent(const FbxEventBase& event) const
{
    const int type = event.GetTypeId();
    // A handler may remove itself while it receives the event: walk a copy.
    FbxDynArray<FbxObjectEventHandler*> handlers;
    for (int32_t i = 0; i < mEventHandlers.GetCount(); ++i) handlers.Add(mEventHandlers[i]);
    for (int32_t i = 0; i < handlers.GetCount(); ++i) {
        if (mEventHandlers.Find(handlers[i]) >= 0 && handlers[i]->GetHandlerEventType() == type)
            handlers[i]->ReceiveEvent(event);
    }
}

} // namespace Tessarine::fbx
