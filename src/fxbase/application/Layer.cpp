/*
 * Holds a layer's nodes and its editing data, and passes updates, rendering, events, saving and
 * loading on to the nodes in list order. The layer keeps one reference on each node and owns its
 * display groups, selection sets, presets and cue points outright. Two kinds of derived data hang
 * on the node list: the lookups by GUID and name, filled by RebuildNodeMaps and not by AddNode,
 * and the time-query and sound lists, refilled on demand once marked stale. Code that edits
 * m_nodes must therefore call NodesChanged, and lookups answer as of the last rebuild.
 */
#include "fxbase/application/Layer.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/CheckDocumentReferences.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/CuePoint.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/ListUtils.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/application/SelectionSetProperties.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/XmlText.h"
#include "core/system/OwnedPointers.h"
#include "platform/os/Prefetch.h"

#include <algorithm>
#include <climits>

namespace Tessarine::FXBase {

static const char* const kLayerSource = "Application\\Layer";

Layer::Layer()
{
    m_time.SetLayer(this);
}

Layer::~Layer()
{
    Clear();
}

// Empties the layer and is also the destructor's whole work. Each node is stopped first, then
// detached, and released last, because the release may destroy it. Unlike RemoveNode, this does
// not notify the document.
void Layer::Clear()
{
    for (Node* node : m_nodes) {
        StopEvent stop;
        node->OnEvent(stop);
        node->SetLayerRecursive(nullptr, true);
        node->Release();
    }
    m_nodes.clear();
    NodesChanged();
    Core::DeleteOwned(m_displayGroups);
    // DeleteOwned frees the objects; the count is set to 0 so that no dangling pointers stay in
    // the array. The same pairing is used for the lists below.
    m_displayGroups.SetCount(0);
    Core::DeleteOwned(m_selectionSets);
    m_selectionSets.SetCount(0);
    Core::DeleteOwned(m_presets);
    m_presets.SetCount(0);
    Core::DeleteOwned(m_cuePoints);
    m_cuePoints.clear();
    // The lookups hold plain pointers without references, so they must not outlive the nodes
    // released above.
    m_nodesByGuid.clear();
    m_guidsByNode.clear();
    m_nodesByName.clear();
    m_sceneNodes.clear();
}

void Layer::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kLayerSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (Node* node : m_nodes) node->Accept(iterator);
}

// --- nodes -------------------------------------------------------------------

bool Layer::AddNode(Node* node)
{
    if (!node) {
        TESS_LOG(2, kLayerSource, "node != 0") << "invalid node";
        return false;
    }
    // The layer takes its own reference. A caller that made the node still has to release the
    // creation reference, as Clone and LoadEffect do.
    node->AddRef();
    m_nodes.push_back(node);
    NodesChanged();
    node->SetLayerRecursive(this, true);
    if (Document* document = m_scene ? m_scene->GetDocument() : nullptr) document->OnStructureChanged();
    return true;
}

// Takes the node out without releasing it: the layer's reference passes to the caller, who must
// release it or hand it on. DeleteNode is the variant that drops it. A null node or one that is
// not directly in this layer's list gives false and changes nothing; children of nodes are not
// searched.
bool Layer::RemoveNode(Node* node)
{
    if (!node || std::find(m_nodes.begin(), m_nodes.end(), node) == m_nodes.end()) return false;
    StopEvent stop;
    // The stop event goes out while the node is still in the list and attached to its layer.
    node->OnEvent(stop);
    m_nodes.erase(std::find(m_nodes.begin(), m_nodes.end(), node));
    NodesChanged();
    node->SetLayerRecursive(nullptr, true);
    if (Document* document = m_scene ? m_scene->GetDocument() : nullptr) document->OnNodeRemoved(node);
    return true;
}

bool Layer::DeleteNode(Node* node)
{
    if (!RemoveNode(node)) return false;
    node->Release();
    return true;
}

Node* Layer::GetNode(int32_t index) const
{
    if (index < 0 || index >= GetNumNodes()) {
        TESS_LOG(2, kLayerSource, "index < GetNumNodes()") << "index out of bounds";
        return nullptr;
    }
    return m_nodes[size_t(index)];
}

// Changes only the order of the list, so no reference counts change. The order matters, since
// updating, rendering and events all follow it.
bool Layer::MoveNode(Node* node, Node* target, bool before)
{
    if (!node || !target) {
        TESS_LOG(2, kLayerSource, "false") << "invalid param";
        return false;
    }
    if (!MoveBeside(m_nodes, node, target, before)) {
        // Moving next to a node of another layer would lose the moved one.
        TESS_LOG(2, kLayerSource, "false") << "unable to find node in layer";
        return false;
    }
    NodesChanged();
    return true;
}

void Layer::SetGuid(const std::string& guid)
{
    m_guid = guid;
    // The scene's layer map is rebuilt after the GUID has changed, so that it is built from the
    // new value.
    if (m_scene) m_scene->RebuildLayerMap();
}

void Layer::NewGuid()
{
    SetGuid(CreateGuidString());
}

Node* Layer::FindRootNode() const
{
    for (Node* node : m_nodes)
        if (Node* root = node->FindRootNode()) return root;
    return nullptr;
}

// Rebuilds the lookups from scratch over the nodes that CollectNodes gathers. The GUID and name
// maps keep the first entry for a key, so of two nodes with the same name, FindNodeByName returns
// the one collected first.
void Layer::RebuildNodeMaps()
{
    m_nodesByGuid.clear();
    m_guidsByNode.clear();
    m_nodesByName.clear();
    m_sceneNodes.clear();
    std::vector<Node*> nodes;
    CollectNodes(nodes);
    for (Node* node : nodes) {
        m_nodesByGuid.emplace(node->GetGuid(), node);
        m_guidsByNode.emplace(node, node->GetGuid());
        m_nodesByName.emplace(node->GetName(), node);
        if (node->IsInstance() == 1) {
            // An instance stands in for a source that lives in another layer.
            if (Node* source = node->GetSourceNode()) {
                // Both directions lead to the instance. With instance I (GUID "i") of source S
                // (GUID "s"), GetNodeGuid(S) gives "i" and FindNodeByGuid("s") gives I, unless an
                // entry for "s" was already there.
                m_guidsByNode.emplace(source, node->GetGuid());
                m_nodesByGuid.emplace(source->GetGuid(), node);
            }
        }
        if (node->GetSceneNode()) m_sceneNodes.push_back(node);
    }
    Node* root = FindRootNode();
    if (root && root->GetRootScene()) root->RebuildGraph();
}

template <typename Key>
static Node* FindIn(const std::map<Key, Node*>& map, const Key& key)
{
    auto found = map.find(key);
    return found != map.end() ? found->second : nullptr;
}

Node* Layer::FindNodeByGuid(const std::string& guid) const
{
    return FindIn(m_nodesByGuid, guid);
}

Node* Layer::FindNodeByName(const std::string& name) const
{
    return FindIn(m_nodesByName, name);
}

// Answers from the map, not from the node, so a source node yields the GUID of its instance in
// this layer. A node unknown to the map gives an empty string.
std::string Layer::GetNodeGuid(Node* node) const
{
    auto found = m_guidsByNode.find(node);
    return found != m_guidsByNode.end() ? found->second : std::string();
}

void Layer::CollectNodes(std::vector<Node*>& nodes) const
{
    for (Node* node : m_nodes) node->CollectNodes(nodes);
}

void Layer::CollectNodesAt(double time, std::vector<Node*>& nodes) const
{
    if (!m_visible) return;
    for (Node* node : m_nodes) {
        if (!node->GetVisible() || !node->GetTime().IsActiveAt(time)) continue;
        // Time is made relative to the node's start before going down: at layer time 5000, a node
        // starting at 2000 collects its active nodes at 3000.
        node->CollectActiveNodes(time - double(node->GetTime().GetStart()), nodes);
    }
}

bool Layer::QueryAtTime(double time) const
{
    if (!m_visible) return false;
    RefreshNodeLists();
    for (Node* node : m_timeQueryNodes)
        if (node->GetVisible() && node->GetTime().IsActiveAt(time) && node->QueryAtTime(time)) return true;
    return false;
}

// The result refers to the cached list itself, which is refilled in place after the node list
// changes; copy it if it has to outlast such a change.
const std::vector<Node*>& Layer::GetSoundNodes() const
{
    RefreshNodeLists();
    return m_soundNodes;
}

// Does nothing while the lists are fresh, so frequent queries cost one test. Only the layer's
// direct nodes are sorted into the lists, not their children, and a node can be in both.
void Layer::RefreshNodeLists() const
{
    if (!m_nodeListsStale) return;
    m_timeQueryNodes.clear();
    m_soundNodes.clear();
    for (Node* node : m_nodes) {
        if (node->AnswersTimeQueries()) m_timeQueryNodes.push_back(node);
        if (node->HasClassId(Scene::PLAY_SOUND_CLASS_ID) || node->HasClassId(Scene::CAPTURE_SOUND_CLASS_ID))
            m_soundNodes.push_back(node);
    }
    m_nodeListsStale = false;
}

// --- the frame ------------------------------------------------------------------

void Layer::SpanRootNode()
{
    Node* root = FindRootNode();
    if (!root || root->GetTime().GetNumSegments() == 0) return;
    // Sums and differences are taken in 64 bits, since an end plus its offset, or the span itself,
    // can exceed 32 bits.
    int64_t hi = -2147483647;
    int64_t lo = INT_MAX;
    for (int32_t i = 0; i < m_time.GetNumSegments(); ++i) {
        const TimeSegment* segment = m_time.GetSegment(i);
        hi = std::max(hi, int64_t(segment->GetEnd()) + segment->GetLocalOffset());
        lo = std::min(lo, int64_t(segment->GetStart()));
    }
    TimeSegment* first = root->GetTime().GetSegment(0);
    first->SetStart(0);
    // Segments 1000 to 4000 and 5000 to 9000 with offset 500 on the second give hi 9500 and lo
    // 1000, so the root runs from 0 to 8500. A layer without segments leaves hi far below lo, and
    // the clamp makes the end 1, keeping it after the start.
    first->SetEnd(int32_t(std::clamp<int64_t>(hi - lo, 1, INT_MAX)));
}

void Layer::Update(UpdateContext& context)
{
    // A hidden layer returns before m_lastUpdateTime is set, so that field keeps the time of the
    // last visible update. With m_skipSubNodes the nodes are passed over but the time is still
    // recorded.
    if (!m_visible) return;
    if (!context.m_skipSubNodes) {
        // Comes before the loop, so the root's time bar already fits the layer when its turn comes
        // to be tested against the local time.
        SpanRootNode();
        // A node's settings lie behind two steps of pointers (node, plan,
        // its words): the lines of nodes further on are asked for in two
        // stages so that their misses overlap this node's work.
        constexpr size_t kWordsAhead = 8;
        // Must stay below kWordsAhead: node 8 gets its first stage at i = 0 and its second at i =
        // 4, when the memory the second stage reads through has had four nodes' time to arrive.
        constexpr size_t kPlanAhead = 4;
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (i + kWordsAhead < m_nodes.size()) {
                const char* words = reinterpret_cast<const char*>(m_nodes[i + kWordsAhead]);
                Platform::Prefetch(words);
                Platform::Prefetch(words + 64);
                m_nodes[i + kWordsAhead]->PrefetchPlanWords();
            }
            if (i + kPlanAhead < m_nodes.size()) m_nodes[i + kPlanAhead]->PrefetchEvaluation();
            Node* node = m_nodes[i];
            if (!node->GetVisible()) {
                // A hidden node gets no Update, so the flags of its whole subtree are cleared
                // here; otherwise they would keep the values of an earlier frame.
                node->SetUpdatedRecursive(false);
                continue;
            }
            const Time& time = node->GetTime();
            // Both ends count as inside. A visible node outside its range is still updated, only
            // with the flag false.
            node->SetUpdatedThisFrame(time.GetStart() <= context.m_localTime &&
                                      context.m_localTime <= time.GetEnd());
            node->Update(context);
        }
    }
    m_lastUpdateTime = context.m_globalTime;
}

void Layer::Render(FrameRenderInfo& info)
{
    if (!m_visible) return;
    // Each pass reads every node's first line: those of nodes further on
    // are asked for while this one renders.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (i + kAhead < m_nodes.size()) Platform::Prefetch(m_nodes[i + kAhead]);
        if (m_nodes[i]->GetVisible()) m_nodes[i]->Render(info);
    }
    // A separate loop, so that no PostRender starts before every visible node has had its Render.
    // Merging the two loops would break that order.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (i + kAhead < m_nodes.size()) Platform::Prefetch(m_nodes[i + kAhead]);
        if (m_nodes[i]->GetVisible()) m_nodes[i]->PostRender(info);
    }
}

// Delivers the event to the direct nodes in list order and returns true even when nobody received
// it. The walk goes by index and reads the size anew each time, because a handler may change the
// list.
bool Layer::SendEvent(Event& event)
{
    if (!m_visible && !event.ReachesHiddenLayers()) return true;
    const bool ignoresTimeBars = event.IgnoresTimeBars();
    const double t = event.m_time;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node* node = m_nodes[i];
        if (!node) continue;
        // An event that ignores time bars also reaches hidden nodes, as the visibility test is
        // skipped along with the time test.
        if (!ignoresTimeBars && (!node->GetVisible() || !node->GetTime().IsActiveAt(t))) continue;
        // The one event object is shared by all receivers, so its time is shifted for each node
        // and put back afterwards. With t = 5000 and a node starting at 2000 the handler sees
        // 3000, and the next node is again tested and shifted from 5000.
        event.m_time = t - double(node->GetTime().GetStart());
        node->OnEvent(event);
        event.m_time = t;
    }
    return true;
}

// --- copies -------------------------------------------------------------------------

Layer* Layer::Clone(bool newGuids)
{
    Layer* copy = new Layer();
    copy->m_name = m_name;
    copy->m_visible = m_visible;
    copy->m_expanded = m_expanded;
    copy->m_solo = m_solo;
    copy->m_colour = m_colour;
    for (int32_t i = 0; i < m_time.GetNumSegments(); ++i) copy->m_time.AddSegment(m_time.GetSegment(i)->Clone());
    for (Node* node : m_nodes) {
        Node* duplicate = node->Duplicate(newGuids, true, nullptr, true);
        if (!duplicate) continue;
        copy->AddNode(duplicate);
        // AddNode took its own reference, so dropping the creation reference leaves the copy as
        // the holder.
        duplicate->Release();
    }
    for (const SelectionSet* set : m_selectionSets) copy->AddSelectionSet(set->Clone());
    for (const SelectionSetProperties* preset : m_presets) copy->AddPreset(preset->Clone());
    for (const CuePoint* cuePoint : m_cuePoints) copy->AppendCuePoint(new CuePoint(*cuePoint));

    // With the GUIDs kept, references by GUID in the sets and presets already fit the copied
    // nodes, so no remapping is needed.
    if (!newGuids) {
        copy->m_guid = m_guid;
        return copy;
    }
    copy->NewGuid();
    std::vector<Node*> nodes;
    std::vector<Node*> cloneNodes;
    // Old and new nodes are paired by position, which relies on both layers collecting in the same
    // order. If the sizes differ, only the common length is paired.
    CollectNodes(nodes);
    copy->CollectNodes(cloneNodes);
    if (nodes.size() != cloneNodes.size())
        TESS_LOG(2, kLayerSource, "nodes.size() == cloneNodes.size()") << "Error: size mismatch after copy.";
    const size_t count = std::min(nodes.size(), cloneNodes.size());
    std::map<std::string, std::string> guidMap;
    for (size_t k = 0; k < count; ++k) guidMap.emplace(nodes[k]->GetGuid(), cloneNodes[k]->GetGuid());
    // Runs after the copy is complete, because each node is handed both full lists, in matching
    // order.
    for (size_t k = 0; k < count; ++k) cloneNodes[k]->RemapLinks(nodes[k], nodes, cloneNodes, false);

    // A GUID without an entry stays as it is. If node "a" was copied as "x", a selection naming
    // "a" now names "x", while one naming a node of another layer is left alone.
    auto remap = [&guidMap](std::string& guid) {
        auto found = guidMap.find(guid);
        if (found != guidMap.end()) guid = found->second;
    };
    for (SelectionSet* set : copy->m_selectionSets) {
        for (std::string& guid : set->m_nodes) remap(guid);
        for (SelectionSet::SelectedProperty& property : set->m_properties) remap(property.m_nodeGuid);
    }
    for (SelectionSetProperties* preset : copy->m_presets)
        for (SelectionSetProperties::Entry& entry : preset->m_entries) remap(entry.m_nodeGuid);
    return copy;
}

// --- saving --------------------------------------------------------------------------

template <typename Item>
static bool SaveEach(const Item& items, SaveContext* context, const char* failure)
{
    for (const auto* item : items) {
        if (!item->Save(context)) {
            TESS_LOG(2, kLayerSource, "false") << failure;
            return false;
        }
    }
    return true;
}

// Stops at the first part that cannot be saved and returns false, leaving what was already written
// in the stream, including an unclosed Layer element. The caller has to discard that output. Of
// the attributes, Load insists on name, expanded and visible.
bool Layer::Save(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kLayerSource, "invalid saveCtx");
    if (!stream) return false;
    stream->Printf("\t\t<Layer name=\"%s\" expanded=\"%d\" visible=\"%d\" solo=\"%d\" guid=\"%s\" colour=\"%d\">\n",
                   EscapeXmlAttribute(m_name).c_str(), m_expanded ? 1 : 0, m_visible ? 1 : 0, m_solo ? 1 : 0,
                   EscapeXmlAttribute(m_guid).c_str(), m_colour);
    if (!m_time.Save(context)) {
        TESS_LOG(2, kLayerSource, "false") << "unable to save time";
        return false;
    }
    if (!SaveEach(m_displayGroups, context, "unable to save display group")) return false;
    for (Node* node : m_nodes) {
        if (!node->Save(context)) {
            TESS_LOG(2, kLayerSource, "false") << "unable to save node";
            return false;
        }
    }
    if (!SaveEach(m_selectionSets, context, "unable to save selection set") ||
        !SaveEach(m_presets, context, "unable to save preset") ||
        !SaveEach(m_cuePoints, context, "unable to save cue point"))
        return false;
    stream->Printf("\t\t</Layer>\n");
    return true;
}

// --- display groups, selection sets, presets, cue points ------------------------------

bool Layer::AddDisplayGroup(DisplayGroup* group)
{
    if (!group) return false;
    // The layer owns the group from here on: Clear deletes it.
    m_displayGroups.PushBack(group);
    return true;
}

template <typename T>
static bool RemoveFrom(DynamicArray<T*>& array, T* item)
{
    // Closes the gap by moving later items down, which keeps their order: A, B, C, D without B
    // becomes A, C, D with count 3. The item is not deleted, so ownership goes back to the caller.
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (array[i] != item) continue;
        for (int32_t j = i + 1; j < count; ++j) array[j - 1] = array[j];
        array.SetCount(count - 1);
        return true;
    }
    return false;
}

bool Layer::RemoveDisplayGroup(DisplayGroup* group)
{
    if (!group || !RemoveFrom(m_displayGroups, group)) return false;
    std::vector<Node*> nodes;
    CollectNodes(nodes);
    // Nodes refer to their group by key, so after the removal those at any depth that CollectNodes
    // reaches and that carry this key are reset to no group.
    for (Node* node : nodes)
        if (node->GetDisplayGroupKey() == group->GetKey()) node->SetDisplayGroup(nullptr);
    return true;
}

DisplayGroup* Layer::FindDisplayGroup(int32_t key) const
{
    for (DisplayGroup* group : m_displayGroups)
        if (group->GetKey() == key) return group;
    return nullptr;
}

template <typename T>
static T* FindByName(const DynamicArray<T*>& array, const std::string& name)
{
    // Exact, case-sensitive comparison; among equal names the earliest added wins.
    for (T* item : array)
        if (item->GetName() == name) return item;
    return nullptr;
}

void Layer::AddSelectionSet(SelectionSet* set)
{
    if (set) m_selectionSets.PushBack(set);
}

// The set is not deleted, and one that is not in the layer is ignored without a log record.
// RemovePreset behaves the same way; RemoveCuePoint, by contrast, deletes.
void Layer::RemoveSelectionSet(SelectionSet* set)
{
    RemoveFrom(m_selectionSets, set);
}

SelectionSet* Layer::FindSelectionSet(const std::string& name) const
{
    return FindByName(m_selectionSets, name);
}

void Layer::AddPreset(SelectionSetProperties* preset)
{
    if (preset) m_presets.PushBack(preset);
}

void Layer::RemovePreset(SelectionSetProperties* preset)
{
    RemoveFrom(m_presets, preset);
}

SelectionSetProperties* Layer::FindPreset(const std::string& name) const
{
    return FindByName(m_presets, name);
}

// The returned cue point belongs to the layer and is valid until RemoveCuePoint or Clear deletes
// it.
CuePoint* Layer::AddCuePoint()
{
    CuePoint* cuePoint = new CuePoint();
    m_cuePoints.push_back(cuePoint);
    return cuePoint;
}

void Layer::AppendCuePoint(CuePoint* cuePoint)
{
    if (cuePoint) m_cuePoints.push_back(cuePoint);
}

void Layer::RemoveCuePoint(CuePoint* cuePoint)
{
    auto found = std::find(m_cuePoints.begin(), m_cuePoints.end(), cuePoint);
    // A pointer that is not in this layer is neither erased nor deleted.
    if (found == m_cuePoints.end()) return;
    m_cuePoints.erase(found);
    delete cuePoint;
}

void Layer::SortCuePoints()
{
    // Sorts by time, then by name without regard to case. The sort is stable, so "Intro" and
    // "intro" at the same time keep their current order.
    std::stable_sort(m_cuePoints.begin(), m_cuePoints.end(), [](const CuePoint* a, const CuePoint* b) {
        if (a->GetTime() != b->GetTime()) return a->GetTime() < b->GetTime();
        return Core::ToLower(a->GetName()) < Core::ToLower(b->GetName());
    });
}

// --- reading from a parsed document tree ------------------------------------------

// Reads one "Effect" element; a node type that cannot be made, read or
// activated is passed over with a warning and the layer reads on.
void Layer::LoadEffect(LoadContext* context)
{
    Node* node = context->CreateEffectFromCurrentNode();
    if (!node) {
        TESS_LOG(1, kLayerSource, "false") << "unable to create effect";
        return;
    }
    if (!node->Load(context)) {
        TESS_LOG(1, kLayerSource, "false") << "unable to load effect";
        node->Release();
        return;
    }
    // The properties are evaluated once at zero before Activate, so activation follows the
    // evaluation of what was just loaded.
    node->EvaluateProperties(0.0f, 0.0f);
    if (node->Activate())
        AddNode(node);
    else
        TESS_LOG(1, kLayerSource, "false") << "unable to create/initialise effect";
    // Drops the creation reference in both outcomes: an added node lives on through the layer's
    // reference, and one that failed to activate is let go.
    node->Release();
}

// Reads the layer from the context's current element. Nodes are added to those already present,
// and a failure part-way leaves the ones read so far in place. The context's current node is moved
// on to the children and not set back to the layer's element.
bool Layer::Load(LoadContext* context)
{
    if (!context) {
        TESS_LOG(2, kLayerSource, "false") << "invalid loadContext";
        return false;
    }
    const Core::XmlNode* element = context->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kLayerSource, "false") << "invalid xmlNode";
        return false;
    }
    // The required attributes go into locals first, so an element lacking one of them leaves the
    // layer's members unchanged.
    std::string name;
    int32_t expanded = 0;
    int32_t visible = 0;
    if (!LoadContext::GetAttribute(element, "name", name) ||
        !LoadContext::GetIntAttribute(element, "expanded", expanded) ||
        !LoadContext::GetIntAttribute(element, "visible", visible)) {
        TESS_LOG(2, kLayerSource, "false") << "invalid layer node";
        return false;
    }
    m_name = name;
    m_expanded = expanded != 0;
    m_visible = visible != 0;
    int32_t value = 0;
    if (LoadContext::GetIntAttribute(element, "solo", value)) m_solo = value != 0;
    LoadContext::GetIntAttribute(element, "colour", m_colour);
    std::string guid;
    // A layer stored without a GUID gets a fresh one, so it can still be told apart from others.
    if (LoadContext::GetAttribute(element, "guid", guid))
        SetGuid(guid);
    else
        NewGuid();

    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        // The loaders below take their element from the context, so it has to point at the child
        // before they are called.
        context->SetCurrentNode(child);
        if (!child) {
            TESS_LOG(2, kLayerSource, "false") << "invalid childNode";
            return false;
        }
        if (LoadContext::IsNamed(child, "Time")) {
            // Unreadable time data fails the whole layer, whereas an unreadable effect costs only
            // that node.
            if (!m_time.Load(context)) {
                TESS_LOG(2, kLayerSource, "false") << "unable to load time";
                return false;
            }
        } else if (LoadContext::IsNamed(child, "Instance")) {
            // Instances are made by the node-type library, which registers
            // no maker with this reader yet: pass over it and read on.
            TESS_LOG(1, kLayerSource, "false") << "unable to load instance";
        } else if (LoadContext::IsNamed(child, "Effect")) {
            LoadEffect(context);
        }
    }
    // Loops of input links go before the maps build the run-time graph.
    DropInputLinkLoops(this);
    // Done once after the last child, so that the lookups cover all nodes read, whatever their
    // order in the document.
    RebuildNodeMaps();
    return true;
}

} // namespace Tessarine::FXBase
