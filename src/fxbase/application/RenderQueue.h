#pragma once
// The queued exports of a document (layers, nodes, the whole document,
// resource transcodes), each with its target file and export profile. The
// document stores them; nothing here runs an export.

#include "core/system/RefCounter.h"
#include "fxbase/application/ExportVideoProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Layer;
class Node;
class Resource;
class SaveContext;

class RenderQueueItem {
public:
    enum Kind { KIND_LAYER, KIND_NODE, KIND_DOCUMENT, KIND_TRANSCODE };

    explicit RenderQueueItem(Kind kind) : m_kind(kind) {}
    virtual ~RenderQueueItem() = default;

    Kind GetKind() const { return m_kind; }

    bool m_enabled = true;
    std::string m_targetFilename;
    ExportVideoProfile m_profile;
    // The layer GUID (layer and node items), node GUID (node items) and
    // resource id (transcode items) the item names.
    std::string m_layerGuid;
    std::string m_nodeGuid;
    int32_t m_resourceId = 0;

private:
    Kind m_kind;
};

class RenderQueue : public Core::RefCounter {
public:
    RenderQueue() = default;
    ~RenderQueue() override;

    // Takes ownership.
    void AddItem(RenderQueueItem* item);
    const std::vector<RenderQueueItem*>& GetItems() const { return m_items; }

    // Writes the RenderQueue element.
    bool Save(SaveContext* saveContext) const;

private:
    std::vector<RenderQueueItem*> m_items;
};

} // namespace Tessarine::FXBase
