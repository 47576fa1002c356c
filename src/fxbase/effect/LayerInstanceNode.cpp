/*
 * Mirrors another layer's node tree as a tree of instances below this node. Activation, a changed
 * property or a change event from the source layer leads to Rebuild, which finds the source layer,
 * reuses the instances whose source GUID still matches, creates the others and then lays them out.
 * m_reuse is scratch space shared by RebuildFrom, Instantiate and LayoutInstances; it holds plain
 * pointers without references and is emptied after use. Smaller changes skip the rebuild: a moved
 * node only repeats the layout, and a changed property is passed to the instances of that node.
 */
#include "fxbase/effect/LayerInstanceNode.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/effect/GroupConnector.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/effect/LayerReferences.h"
#include "fxbase/property/Property.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <climits>

namespace Tessarine::FXBase {

namespace {

const char* const kAttributes = "Attributes";
// Run-time kinds of root-like nodes that are never instanced by default.
constexpr uint32_t kRootKindA = 251;
constexpr uint32_t kRootKindB = 317;

// Type ids are tested by divisibility, so one id can belong to several kinds: 79567 = 251 * 317
// matches both root kinds. The test for 0 comes first because a remainder by zero is undefined.
bool IsKind(RuntimeNode* node, uint32_t typeId)
{
    return node && typeId != 0 && node->GetTypeId() % typeId == 0;
}

bool IsIncludeFlag(const std::string& name)
{
    return name == "Include Root Nodes" || name == "Include Cameras" || name == "Include Lights" ||
           name == "Include Global Material Editors";
}

// Visits node and, depth first, its sub-nodes.
template <typename Visit> void ForEachNode(Node* node, Visit visit)
{
    // The parent is visited before its sub-nodes, and the count is read again on each turn of the
    // loop.
    visit(node);
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i) ForEachNode(node->GetSubNode(i), visit);
}

} // namespace

LayerInstanceNode::LayerInstanceNode()
{
    SetClassId(kLayerInstanceNodeClassId);
    SetName("Layer Instance");
    SetExpanded(true);
    SetColour(0xDCDCDC);
    AddStringProperty(kAttributes, "Instanced Layer", "0", &m_instancedLayer);
    AddStringProperty(kAttributes, "Instanced Group", "0", &m_instancedGroup);
    // The index order in m_include must stay in step with the tests in IsExcluded.
    AddIntProperty(kAttributes, "Include Root Nodes", "0", &m_include[0]);
    AddIntProperty(kAttributes, "Include Cameras", "0", &m_include[1]);
    AddIntProperty(kAttributes, "Include Lights", "0", &m_include[2]);
    AddIntProperty(kAttributes, "Include Global Material Editors", "0", &m_include[3]);
}

LayerInstanceNode::~LayerInstanceNode() = default;

bool LayerInstanceNode::Activate()
{
    // The members have to hold the evaluated property values before Rebuild reads them.
    // m_activated is set only afterwards, so property changes arriving earlier are ignored by
    // OnPropertyChanged.
    EvaluateProperties(0.0f, 0.0f);
    Rebuild();
    m_activated = true;
    return Effect::Activate();
}

Layer* LayerInstanceNode::FindSourceLayer() const
{
    return LayerReferences::FindOtherLayer(this, m_instancedLayer);
}

// Searches only the top-level nodes of the layer. Gives null for a null layer or when no GUID
// matches, which the callers take to mean the whole layer.
Node* LayerInstanceNode::FindInstancedGroup(Layer* source) const
{
    for (int32_t i = 0; source && i < source->GetNumNodes(); ++i)
        if (source->GetNode(i)->GetGuid() == m_instancedGroup) return source->GetNode(i);
    return nullptr;
}

void LayerInstanceNode::RebuildLayerMaps()
{
    if (GetLayer()) GetLayer()->RebuildNodeMaps();
}

void LayerInstanceNode::RemoveAllSubNodes()
{
    while (GetNumSubNodes() > 0) RemoveSubNode(GetSubNode(GetNumSubNodes() - 1));
}

void LayerInstanceNode::Rebuild()
{
    Layer* source = FindSourceLayer();
    // Without a source layer nothing can be mirrored, so the node is emptied and the layer's maps
    // are rebuilt to match.
    if (!source) {
        RemoveAllSubNodes();
        m_reuse.clear();
        RebuildLayerMaps();
        return;
    }
    RebuildFrom(source, source->GetNumNodes() == 0 ? nullptr : FindInstancedGroup(source));
}

// Gathers the instances at any depth below node, but not node itself.
void LayerInstanceNode::CollectInstances(Node* node, std::vector<Instance*>& out) const
{
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i)
        ForEachNode(node->GetSubNode(i), [&](Node* n) {
            if (n->IsInstance())
                if (auto* instance = dynamic_cast<Instance*>(n)) out.push_back(instance);
        });
}

void LayerInstanceNode::RebuildFrom(Layer* source, Node* group)
{
    // The pool starts with the instances already present. Instantiate takes out each one it uses
    // again, so what remains after the loop has no counterpart in the source.
    m_reuse.clear();
    CollectInstances(this, m_reuse);
    for (int32_t i = 0; i < source->GetNumNodes(); ++i) {
        Node* node = source->GetNode(i);
        if (!group || node == group) Instantiate(node, this);
    }
    for (Instance* stale : m_reuse)
        if (stale->GetParent() == this) RemoveSubNode(stale);
    // LayoutInstances fills the same vector for its own lookup, and the maps are rebuilt last,
    // when the tree is final.
    m_reuse.clear();
    LayoutInstances();
    RebuildLayerMaps();
}

bool LayerInstanceNode::IsExcluded(Node* source) const
{
    // Instances and layer instance nodes are left out whatever the flags say, so layers that refer
    // to each other do not nest without end.
    if (source->IsInstance() || source->GetClassId() == kLayerInstanceNodeClassId) return true;
    RuntimeNode* sceneNode = source->GetSceneNode();
    if (m_include[0] == 0 &&
        (source->FindRootNode() || IsKind(sceneNode, kRootKindA) || IsKind(sceneNode, kRootKindB)))
        return true;
    if (m_include[1] == 0 && IsKind(sceneNode, Scenegraph::BaseCameraNode::kTypeId)) return true;
    if (m_include[2] == 0 && IsKind(sceneNode, Scenegraph::LightNode::kTypeId)) return true;
    return m_include[3] == 0 && source->GetClassId() == kGlobalMaterialEditorClassId;
}

void LayerInstanceNode::Instantiate(Node* source, Node* parent)
{
    // Returning here also drops the sub-nodes of an excluded node, even those that would be
    // accepted on their own.
    if (IsExcluded(source)) return;
    // Gives an instance one time segment spanning this node's own start and end.
    auto give = [&](Node* instance) {
        auto* segment = new TimeSegment();
        segment->SetRange(GetTime().GetStart(), GetTime().GetEnd());
        instance->GetTime().AddSegment(segment);
    };
    auto found = std::find_if(m_reuse.begin(), m_reuse.end(),
                              [&](Instance* i) { return i->GetSourceGuid() == source->GetGuid(); });
    Node* instance = nullptr;
    if (found != m_reuse.end()) {
        Instance* reused = *found;
        m_reuse.erase(found);
        reused->SetSource(source);
        // An instance that already has segments keeps them, so its timing survives a rebuild.
        if (reused->GetTime().GetNumSegments() == 0) give(reused);
        reused->SetGraphRect(source->GetOwnGraphRect());
        if (reused->GetParent() != parent) {
            // The extra reference keeps the instance alive between leaving its old parent and
            // joining the new one.
            reused->AddRef();
            if (Node* old = reused->GetParent()) old->RemoveSubNode(reused);
            parent->AddSubNode(reused);
            reused->Release();
        }
        instance = reused;
    } else {
        auto* effect = dynamic_cast<Effect*>(source);
        // A source that is not an Effect, or that yields no instance, is skipped along with its
        // sub-nodes.
        Node* created = effect ? effect->CreateInstance() : nullptr;
        if (!created) return;
        // The source is set only if CreateInstance has not already done so.
        if (auto* sourced = dynamic_cast<Instance*>(created); sourced && sourced->GetSourceNode() != source)
            sourced->SetSource(source);
        created->AssignNewGuid();
        give(created);
        created->SetGraphRect(source->GetOwnGraphRect());
        created->SetExpanded(source->GetExpanded());
        parent->AddSubNode(created);
        // Drops the creation reference; from here the parent keeps the instance alive, and the
        // pointer is still needed for the sub-nodes.
        created->Release();
        instance = created;
    }
    // Runs for reused and new instances alike, so sub-nodes added to the source later are picked
    // up.
    for (uint32_t i = 0; i < source->GetNumSubNodes(); ++i) Instantiate(source->GetSubNode(i), instance);
}

// Shifts all instances by one common offset, which preserves their relative places. With the
// sources' top-left corner at (100, 50) and this node at (300, 200), dx is 100 - 320 = -220 and dy
// is 50 - 240 = -190, so that corner lands at (320, 240).
void LayerInstanceNode::LayoutInstances()
{
    Layer* source = FindSourceLayer();
    if (!source) return;
    Node* group = FindInstancedGroup(source);
    m_reuse.clear();
    CollectInstances(this, m_reuse);
    auto instanceOf = [&](Node* node) -> Instance* {
        for (Instance* instance : m_reuse)
            if (instance->GetSourceGuid() == node->GetGuid()) return instance;
        return nullptr;
    };
    // The bounds start inverted so that the first rectangle replaces all four sides.
    GraphRect bounds{10000000, 10000000, -10000000, -10000000};
    for (int32_t i = 0; i < source->GetNumNodes(); ++i)
        ForEachNode(source->GetNode(i), [&](Node* node) {
            // Nodes without an instance do not count, so a left-out camera far away cannot push
            // the others aside.
            if (!instanceOf(node)) return;
            const GraphRect& r = node->GetOwnGraphRect();
            bounds.m_left = std::min(bounds.m_left, r.m_left);
            bounds.m_top = std::min(bounds.m_top, r.m_top);
            bounds.m_right = std::max(bounds.m_right, r.m_right);
            bounds.m_bottom = std::max(bounds.m_bottom, r.m_bottom);
        });
    const int32_t dx = bounds.m_left - (GetOwnGraphRect().m_left + 20);
    const int32_t dy = bounds.m_top - (GetOwnGraphRect().m_top + 40);
    for (int32_t i = 0; i < source->GetNumNodes(); ++i) {
        if (group && source->GetNode(i) != group) continue;
        ForEachNode(source->GetNode(i), [&](Node* node) {
            if (Instance* instance = instanceOf(node)) {
                GraphRect r = node->GetOwnGraphRect();
                r.m_left -= dx;
                r.m_right -= dx;
                r.m_top -= dy;
                r.m_bottom -= dy;
                instance->SetGraphRect(r);
            }
        });
    }
    m_reuse.clear();
}

void LayerInstanceNode::OnEvent(Event& event)
{
    if (event.GetType() == EVENT_LAYERCHANGE) {
        auto& change = static_cast<LayerChangeEvent&>(event);
        const bool sourceLayer = change.m_layer && change.m_layer->GetGuid() == m_instancedLayer;
        // The fields that are set tell how much changed. Property, node and layer together mean
        // one value, node and layer mean a matter of layout, and a layer alone means its
        // structure. An event without a layer rebuilds whatever the source is.
        if (change.m_property && change.m_node && change.m_layer) {
            if (sourceLayer) {
                std::vector<Instance*> instances;
                CollectInstances(this, instances);
                for (Instance* instance : instances)
                    if (instance->GetSourceNode() == change.m_node) instance->OnPropertyChanged(change.m_property);
            }
        } else if (change.m_node && change.m_layer) {
            if (sourceLayer) LayoutInstances();
        } else if (!change.m_layer || sourceLayer) {
            Rebuild();
        }
    }
    Effect::OnEvent(event);
}

int LayerInstanceNode::OnPropertyChanged(Property* property)
{
    if (!property || !m_activated) return 0;
    EvaluateProperties(0.0f, 0.0f);
    Rebuild();
    if (GetLayer()) {
        if (Document* document = Document::GetCurrentDocument()) {
            // With only the layer filled in, the event makes layer instance nodes that mirror this
            // layer rebuild in their OnEvent.
            LayerChangeEvent change;
            change.m_layer = GetLayer();
            document->SendEvent(change);
        }
    }
    return 0;
}

int32_t LayerInstanceNode::GetHighlight() const
{
    if (m_instancedLayer.empty() || m_instancedGroup.empty()) return 0;
    Layer* source = FindSourceLayer();
    if (!source) return 0;
    // A group GUID that matches no top-level node counts as the whole layer, just as in Rebuild.
    return FindInstancedGroup(source) ? 70 : 255;
}

Node::GraphRect LayerInstanceNode::GetGraphRect() const
{
    GraphRect rect = Effect::GetGraphRect();
    // Only the whole-layer value 255 passes, not 70. A rectangle from 100 to 200 across then
    // reports 92 to 208; the top edge stays. LayoutInstances reads GetOwnGraphRect instead, so
    // this margin does not enter its offsets.
    if (GetHighlight() > 200) {
        rect.m_left -= 8;
        rect.m_right += 8;
        rect.m_bottom += 8;
    }
    return rect;
}

bool LayerInstanceNode::DescribeProperty(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return Effect::DescribeProperty(request);
    const std::string& name = property->GetName();
    if (request.m_code == PropertyRequest::REQUEST_WIDGET_KIND) {
        if (name == "Instanced Layer" || name == "Instanced Group") {
            request.m_widgetKind = PropertyRequest::WIDGET_DROPDOWN;
            return true;
        }
        if (IsIncludeFlag(name)) {
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
            return true;
        }
    }
    if (request.m_code == PropertyRequest::REQUEST_LIST_ENTRIES) {
        if (name == "Instanced Layer") {
            LayerReferences::ListOtherLayers(this, request.m_listEntries);
            return true;
        }
        if (name == "Instanced Group") {
            request.m_listEntries.clear();
            // The first entry stores "0", the property's default, and is the only one offered when
            // there is no source layer.
            request.m_listEntries.push_back({-1, "0", "<None>"});
            Layer* source = FindSourceLayer();
            for (int32_t i = 0; source && i < source->GetNumNodes(); ++i) {
                Node* node = source->GetNode(i);
                // Only top-level groups are listed, matching where FindInstancedGroup looks.
                if (!node->IsInstance() && node->GetClassId() == kGroupNodeClassId)
                    request.m_listEntries.push_back({-1, node->GetGuid(), node->GetName()});
            }
            return true;
        }
    }
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
