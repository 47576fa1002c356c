/*
 * Binds the node's settings to properties and keeps a clone of the chosen layer in step with them.
 * Activate evaluates the properties before the first rebuild, because the rebuild looks the layer
 * up by the id in m_sourceLayer. Later rebuilds come from an edit of that property or from a
 * change event for that layer. Events go to the clone after a rebuild, so a fresh clone also gets
 * the event that caused it.
 */
#include "fxbase/effect/LayerPrecompNode.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/LayerReferences.h"
#include "fxbase/property/Property.h"

#include <set>
#include <vector>

namespace Tessarine::FXBase {

namespace {

const char* const kLayerPrecompSource = "Effect\\LayerPrecompNode";
const char* const kLayerPrecompAttributes = "Attributes";

// Walks depth first through the sources of the precomp nodes in the layer and returns true at the
// first one whose id matches. The visited set holds the ids already entered, so layers that form a
// ring without layerId end in false instead of endless recursion. With own layer A and a source B
// that holds a node pointing at A, the call for B and "A" matches at that node.
bool Precomposes(Layer* layer, const std::string& layerId, std::set<std::string>& visited)
{
    if (!layer || !visited.insert(layer->GetGuid()).second) return false;
    std::vector<Node*> nodes;
    layer->CollectNodes(nodes);
    const Document* document = Document::GetCurrentDocument();
    for (Node* node : nodes) {
        auto* precomp = dynamic_cast<LayerPrecompNode*>(node);
        if (!precomp) continue;
        // The id is compared before the lookup, so a match counts even when no current document
        // can resolve it.
        if (precomp->m_sourceLayer == layerId) return true;
        Layer* next = document ? document->FindLayerByGuidWithReferences(precomp->m_sourceLayer) : nullptr;
        if (Precomposes(next, layerId, visited)) return true;
    }
    return false;
}

} // namespace

LayerPrecompNode::LayerPrecompNode()
{
    SetName("Layer Precomp");
    SetExpanded(true);
    SetColour(0xDCDCDC);
    AddStringProperty(kLayerPrecompAttributes, "Source Layer", "0", &m_sourceLayer);
    AddIntProperty(kLayerPrecompAttributes, "Render Width", "0", &m_renderWidth);
    AddIntProperty(kLayerPrecompAttributes, "Render Height", "0", &m_renderHeight);
    AddIntProperty(kLayerPrecompAttributes, "Preview In Viewport", "0", &m_previewInViewport);
    AddIntProperty(kLayerPrecompAttributes, "Preview Alpha In Viewport", "0", &m_previewAlphaInViewport);
    AddIntProperty(kLayerPrecompAttributes, "Time Mode", "0", &m_timeMode);
    AddFloatProperty(kLayerPrecompAttributes, "Time Offset", "0", &m_timeOffset);
    AddFloatProperty(kLayerPrecompAttributes, "Playback Speed", "1", &m_playbackSpeed);
    AddIntProperty(kLayerPrecompAttributes, "Looping", "0", &m_looping);
    AddIntProperty(kLayerPrecompAttributes, "Loop Start Time", "0", &m_loopStartTime);
    AddFloatProperty(kLayerPrecompAttributes, "Update Active", "1", &m_updateActive);
}

LayerPrecompNode::~LayerPrecompNode()
{
    ReleaseLayerCopy();
}

void LayerPrecompNode::ReleaseLayerCopy()
{
    if (m_layerCopy) m_layerCopy->Release();
    // Cleared so that a rebuild that stops early leaves null, not a released pointer.
    m_layerCopy = nullptr;
}

bool LayerPrecompNode::PrecomposesLayer(Layer* layer, const std::string& layerId)
{
    std::set<std::string> visited;
    return Precomposes(layer, layerId, visited);
}

bool LayerPrecompNode::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    RebuildSourceLayer();
    ApplyProperties(GetSceneNode());
    // Set after the first rebuild, so that rebuild does not touch the document's exposed
    // properties; later ones do.
    m_activated = true;
    return Effect::Activate();
}

void LayerPrecompNode::RebuildSourceLayer()
{
    ReleaseLayerCopy();
    Layer* source = LayerReferences::FindOtherLayer(this, m_sourceLayer);
    if (!source) return;
    if (GetLayer() && PrecomposesLayer(source, GetLayer()->GetGuid())) {
        TESS_LOG(2, kLayerPrecompSource, "!PrecomposesLayer(source, layer)")
            << "layer \"" << source->GetName() << "\" precomposes this node's own layer";
        return;
    }
    m_layerCopy = source->Clone(false);
    m_layerCopy->SetVisible(true);
    m_layerCopy->SetSolo(true);
    m_layerCopy->RebuildNodeMaps();
    if (m_activated)
        if (Document* document = Document::GetCurrentDocument()) document->RebuildExposedProperties();
}

void LayerPrecompNode::OnEvent(Event& event)
{
    if (event.GetType() == EVENT_LAYERCHANGE) {
        auto& change = static_cast<LayerChangeEvent&>(event);
        if (change.m_layer && change.m_layer->GetGuid() == m_sourceLayer) RebuildSourceLayer();
    }
    if (event.GetType() == EVENT_RESETSTATE) m_accumulatedTime = 0.0;
    if (m_layerCopy) m_layerCopy->SendEvent(event);
    Effect::OnEvent(event);
}

int LayerPrecompNode::OnPropertyChanged(Property* property)
{
    // Before activation an edit only reaches ApplyProperties, and Activate makes the first copy.
    // Afterwards the evaluation comes first, so that m_sourceLayer holds the new id when the
    // rebuild reads it.
    if (property && m_activated) {
        EvaluateProperties(0.0f, 0.0f);
        if (property->GetName() == "Source Layer") RebuildSourceLayer();
        if (GetLayer())
            if (Document* document = Document::GetCurrentDocument()) {
                // Nodes that use this node's layer as their source rebuild their copies when this
                // event reaches their OnEvent.
                LayerChangeEvent change;
                change.m_layer = GetLayer();
                document->SendEvent(change);
            }
    }
    ApplyProperties(GetSceneNode());
    return 0;
}

// True means the request is answered here; a property or code not handled breaks out of the switch
// to the base class.
bool LayerPrecompNode::DescribeProperty(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return Effect::DescribeProperty(request);
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_FLAG15:
        if (name != "Source Layer") break;
        request.m_flag15 = false;
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        if (name == "Source Layer" || name == "Time Mode") request.m_widgetKind = PropertyRequest::WIDGET_DROPDOWN;
        else if (name == "Preview In Viewport" || name == "Preview Alpha In Viewport" || name == "Looping")
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
        else if (name == "Loop Start Time") request.m_widgetKind = PropertyRequest::WIDGET_TIME;
        else break;
        return true;
    case PropertyRequest::REQUEST_LIST_ENTRIES:
        if (name == "Source Layer") {
            LayerReferences::ListOtherLayers(this, request.m_listEntries);
            return true;
        }
        if (name == "Time Mode") {
            // The numbers are those of TimeMode, so the chosen entry can be stored in m_timeMode
            // as it is.
            request.m_listEntries = {{0, "0", "Node Relative"},
                                     {1, "1", "Layer Relative"},
                                     {2, "2", "Global"},
                                     {3, "3", "Use Deltas (Free/Looping)"}};
            return true;
        }
        break;
    default: break;
    }
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
