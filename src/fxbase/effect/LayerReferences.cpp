/*
 * Resolves a layer id to a layer and lists the layers on offer, both against the current document
 * and its references. The two leave out the node's own layer by different tests: the lookup
 * compares pointers and ids, the list only pointers. Without a current document the lookup gives
 * null and the list holds just "<None>".
 */
#include "fxbase/effect/LayerReferences.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Scene.h"

namespace Tessarine::FXBase::LayerReferences {

namespace {

void AppendLayers(const Document* document, const Layer* own, std::vector<PropertyListEntry>& entries)
{
    for (int32_t s = 0; s < document->GetNumScenes(); ++s) {
        const Scene* scene = document->GetScene(s);
        // A null scene fails the test before its layer count is read and is skipped.
        for (int32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            const Layer* layer = scene->GetLayer(l);
            if (layer && layer != own) entries.push_back({-1, layer->GetGuid(), layer->GetName()});
        }
    }
}

} // namespace

Layer* FindOtherLayer(const Node* node, const std::string& id)
{
    const Document* document = Document::GetCurrentDocument();
    Layer* layer = document ? document->FindLayerByGuidWithReferences(id) : nullptr;
    const Layer* own = node->GetLayer();
    // A private copy of a layer keeps the layer's id: it counts as that layer.
    if (!layer || layer == own || (own && own->GetGuid() == layer->GetGuid())) return nullptr;
    return layer;
}

void ListOtherLayers(const Node* node, std::vector<PropertyListEntry>& entries)
{
    // Cleared first, so a reused vector does not gather duplicates.
    entries.clear();
    entries.push_back({-1, "0", "<None>"});
    const Document* document = Document::GetCurrentDocument();
    if (!document) return;
    AppendLayers(document, node->GetLayer(), entries);
    for (int32_t r = 0; r < document->GetNumReferences(); ++r)
        if (const Document* reference = document->GetReference(r)) AppendLayers(reference, node->GetLayer(), entries);
}

} // namespace Tessarine::FXBase::LayerReferences
