#pragma once
// One export job of the render queue: what to render (a subclass), its
// export profile and target file. Layers and nodes are named by GUID and
// resolved in the first scene of the current document whenever used.

#include "fxbase/application/ExportVideoProfile.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class Layer;
class SaveContext;

class RenderQueueItem {
public:
    enum Kind { KIND_DOCUMENT = 0, KIND_LAYER = 1, KIND_TRANSCODE = 2, KIND_NODE = 3 };

    RenderQueueItem() = default;
    virtual ~RenderQueueItem() = default;

    RenderQueueItem(const RenderQueueItem&) = delete;
    RenderQueueItem& operator=(const RenderQueueItem&) = delete;

    virtual std::string GetDescription() const = 0;
    // Writes the item's element; an item that names nothing writes nothing
    // and succeeds.
    virtual bool Save(SaveContext* saveContext) const = 0;
    virtual int GetKind() const = 0;

    ExportVideoProfile m_profile;
    std::string m_targetFilename;
    bool m_enabled = true;

protected:
    // The context's stream, or null after the log record.
    static Core::Stream* GetStream(const SaveContext* saveContext);
    // The layer with the GUID in the first scene of the current document.
    static Layer* FindLayer(const std::string& layerGuid);
};

} // namespace Tessarine::FXBase
