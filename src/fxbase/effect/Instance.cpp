/*
 * Makes one node stand in for another. SetSource takes a reference to the source, clones its
 * run-time node and copies its sub-node records; from then on updates, events, property requests
 * and property changes are forwarded to the source. Around those calls BeginOverride hands the
 * source this instance's scene node, and EndOverride takes it away again. Links and properties are
 * looked up in the instance first and then in the source. An instance read from a document knows
 * its source by GUID until ResolveSources finds the node.
 */
#include "fxbase/effect/Instance.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/SubNodeRefresher.h"
#include "fxbase/effect/GroupConnector.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/effect/LayerInstanceNode.h"
#include "scenegraph/BaseNode.h"

#include <strings.h>

namespace Tessarine::FXBase {

namespace {

const char* const kSource = "Application\\Instance";

// The run-time node of a copied sub-node record: the record owns its
// binding, the binding owns the clone.
Scenegraph::BaseNode* CloneOf(RuntimeNode* node)
{
    auto* binding = dynamic_cast<RuntimeNodeBinding*>(node);
    Scenegraph::BaseNode* sceneNode = binding ? binding->GetNode() : nullptr;
    // With a node n, an instance whose clone b points at n, and a second instance cloned from b,
    // the second clone points at n as well and not at b, so chains stay one step long.
    auto* clone = sceneNode ? static_cast<Scenegraph::BaseNode*>(sceneNode->CreateClone()) : nullptr;
    // A record of an instance stands for what its record stands for.
    if (clone) clone->m_instanceSource = sceneNode->m_instanceSource ? sceneNode->m_instanceSource : sceneNode;
    return clone;
}

// The walk begins at the parent, so a layer instance node does not count as being inside itself.
bool InsideLayerInstance(const Node* node)
{
    for (const Node* parent = node->GetParent(); parent; parent = parent->GetParent())
        if (dynamic_cast<const LayerInstanceNode*>(parent)) return true;
    return false;
}

} // namespace

Instance::Instance() = default;

// The clone is unbound before it is deleted, so that the scene node is not left pointing at freed
// memory. The source's reference is given back last.
Instance::~Instance()
{
    ClearChildNodes();
    BindSceneNode(nullptr);
    delete m_clone;
    m_clone = nullptr;
    ReleaseSource();
}

void Instance::ReleaseSource()
{
    if (m_source) m_source->Release();
    m_source = nullptr;
}

// Each call must be paired with EndOverride before control returns to the caller. Left in place,
// the override would make the source's own later work go to this instance's node. Without a clone
// the source gets null, which means no override.
void Instance::BeginOverride()
{
    if (m_source) m_source->SetOverrideSceneNode(m_clone ? GetSceneNode() : nullptr);
}

void Instance::EndOverride()
{
    if (m_source) m_source->SetOverrideSceneNode(nullptr);
}

bool Instance::SetSource(Node* source)
{
    // Follows the whole chain of sources, not just the first step: if B stands for A, giving A the
    // source B reaches A again and is refused. The check comes before any change, so a refused
    // call leaves the present source and clone in place.
    for (Node* n = source; n; n = n->GetSourceNode()) {
        if (n == this) {
            TESS_LOG(2, kSource, "source != this") << "an instance cannot stand for itself";
            return false;
        }
    }
    BindSceneNode(nullptr);
    delete m_clone;
    m_clone = nullptr;
    ReleaseSource();
    ClearChildNodes();
    m_source = source;
    if (!source) {
        // With the GUID cleared, ResolveSources passes over this instance, and Save writes
        // "invalidGuid".
        m_sourceGuid.clear();
        ApplyProperties(nullptr);
        return true;
    }
    source->AddRef();
    // A source that is not an Effect, or has no run-time node yet, leaves m_clone null;
    // ApplyProperties then returns at once, though the GUID and the sub-node records are still
    // taken over.
    if (auto* effect = dynamic_cast<Effect*>(source)) {
        if (Scenegraph::BaseNode* sceneNode = effect->GetRuntimeNode()) {
            m_clone = static_cast<Scenegraph::BaseNode*>(sceneNode->CreateClone());
            NameStoodForNode();
            BindSceneNode(m_clone);
            ApplyProperties(GetSceneNode());
        }
    }
    m_sourceGuid = source->GetGuid();
    // An instance as source has no class id recorded, and Save follows the same rule, writing
    // "invalidClassDesc" in its place.
    m_sourceClassId = source->IsInstance() ? std::string() : source->GetClassId();
    // Records are added in the source's order, so index i means the same sub-node in both. Names,
    // ids and links are copied, while each run-time node is a clone of its own, owned by the new
    // record through its binding.
    for (int32_t i = 0; i < source->GetNumChildNodes(); ++i) {
        const ChildNode* from = source->GetChildNode(i);
        auto* record = new ChildNode();
        record->m_name = from->m_name;
        record->m_uid = from->m_uid;
        record->m_info = from->m_info;
        record->m_rect = from->m_rect;
        record->m_colour = from->m_colour;
        record->m_flag = from->m_flag;
        if (Scenegraph::BaseNode* clone = CloneOf(from->m_lightwaveNode))
            record->m_lightwaveNode = new OwnedRuntimeNodeBinding(clone);
        record->m_childLinks = from->m_childLinks;
        record->m_inputLinks = from->m_inputLinks;
        AddChildNode(record);
    }
    RebuildChildNodeMaps();
    // Applied a second time because the first call came before the sub-node records existed, and a
    // source that refreshes sub-nodes needs them in place.
    ApplyProperties(GetSceneNode());
    return true;
}

void Instance::ApplyProperties(RuntimeNode* node)
{
    if (!m_source || !m_clone) return;
    RuntimeNode* sourceNode = m_source->GetSceneNode();
    RuntimeNode* clone = GetSceneNode();
    m_source->ApplyProperties(sourceNode);
    m_source->ApplyProperties(clone);
    // The source's own node and the clone have been served already; this is for a third node
    // passed in by the caller.
    if (node != sourceNode && node != clone) m_source->ApplyProperties(node);
    RuntimeNode* target = node ? node : clone;
    // Time range and visibility come from the source, not from the instance's own settings, and go
    // to the node passed in, or to the clone when node is null.
    target->SetTimeRange(m_source->GetTime().GetStart(), m_source->GetTime().GetEnd());
    target->SetEnabled(m_source->GetVisible());
    if (auto* refresher = dynamic_cast<SubNodeRefresher*>(m_source)) refresher->RefreshSubNodes(this);
}

void Instance::NameStoodForNode()
{
    if (!m_clone) return;
    // Walks past instances to the first real node. The result is null if the chain ends early or
    // that node is not an Effect.
    Node* stoodFor = m_source;
    while (stoodFor && stoodFor->IsInstance()) stoodFor = stoodFor->GetSourceNode();
    auto* effect = dynamic_cast<Effect*>(stoodFor);
    m_clone->m_instanceSource = effect ? effect->GetRuntimeNode() : nullptr;
}

void Instance::Update(UpdateContext& context)
{
    // Runs before the source check, so an instance without a source still gets its own update. The
    // source's Update then runs once more for each instance that is updated.
    Effect::Update(context);
    // A source further up may have been given another source since.
    NameStoodForNode();
    if (!m_source) return;
    BeginOverride();
    m_source->Update(context);
    EndOverride();
}

void Instance::OnEvent(Event& event)
{
    if (!m_source) return;
    BeginOverride();
    m_source->OnEvent(event);
    EndOverride();
}

bool Instance::DescribeProperty(PropertyRequest& request)
{
    if (!m_source) return false;
    BeginOverride();
    const bool handled = m_source->DescribeProperty(request);
    EndOverride();
    return handled;
}

int Instance::OnPropertyChanged(Property* property)
{
    int result = 0;
    if (m_source) {
        BeginOverride();
        result = m_source->OnPropertyChanged(property);
        EndOverride();
    }
    // Applied after EndOverride, since ApplyProperties asks the source for its own scene node as
    // well as using the clone. It runs even when the source handled the change, to bring the clone
    // up to date.
    ApplyProperties(GetSceneNode());
    return result;
}

int32_t Instance::GetColour() const
{
    return m_source ? m_source->GetColour() : 0x5A5A5A;
}

std::string Instance::GetDescription() const
{
    return m_source ? m_source->GetDescription() : std::string();
}

std::string Instance::GetName() const
{
    // m_name shows through just while there is no source, yet it is the name that Save writes.
    return m_source ? m_source->GetName() : m_name;
}

Property* Instance::FindProperty(const std::string& groupName, const std::string& propertyName)
{
    // An own property hides one of the same group and name in the source.
    if (Property* own = PropertyManager::FindProperty(groupName, propertyName)) return own;
    return m_source ? m_source->FindProperty(groupName, propertyName) : nullptr;
}

void Instance::ListInputNames(std::vector<std::string>& names, bool ownInputsOnly)
{
    if (m_source) m_source->ListInputNames(names, ownInputsOnly);
}

void Instance::ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record, bool ownInputsOnly)
{
    if (m_source) m_source->ListChildNodeInputNames(names, record, ownInputsOnly);
}

// Own links come first and the source's follow, in one run of indices. With 2 own links and 3 in
// the source the count is 5, and index 3 is the source's link 1.
int32_t Instance::GetNumChildLinks() const
{
    return int32_t(m_childLinks.size()) + (m_source ? m_source->GetNumChildLinks() : 0);
}

const ChildLink& Instance::GetChildLink(int32_t index) const
{
    return const_cast<Instance*>(this)->GetChildLink(index);
}

ChildLink& Instance::GetChildLink(int32_t index)
{
    const int32_t own = int32_t(m_childLinks.size());
    if (index >= 0 && index < own) return m_childLinks[size_t(index)];
    // This hands out the source's link itself, so writing to it changes the source and whatever
    // else reads its links.
    if (m_source && index >= own && index - own < m_source->GetNumChildLinks())
        return m_source->GetChildLink(index - own);
    TESS_LOG(2, kSource, "0") << "";
    // Reset on each miss, so nothing a caller wrote into the placeholder earlier shows up again.
    m_emptyChildLink = ChildLink();
    return m_emptyChildLink;
}

int32_t Instance::GetNumInputLinks() const
{
    return int32_t(m_inputLinks.size()) + (m_source ? m_source->GetNumInputLinks() : 0);
}

const InputLink& Instance::GetInputLink(int32_t index) const
{
    const int32_t own = int32_t(m_inputLinks.size());
    if (index >= 0 && index < own) return m_inputLinks[size_t(index)];
    if (m_source && index >= own && index - own < m_source->GetNumInputLinks())
        return m_source->GetInputLink(index - own);
    TESS_LOG(2, kSource, "0") << "";
    static const InputLink kEmpty;
    // Unlike GetChildLink, a miss answers the first own link when there is one, so callers must
    // check the index against GetNumInputLinks and not look for an empty result.
    return m_inputLinks.empty() ? kEmpty : m_inputLinks.front();
}

Node* Instance::CreateInstanceOfMaster()
{
    if (auto* effect = dynamic_cast<Effect*>(m_source)) return effect->CreateInstance();
    return nullptr;
}

// Works on the instance's own lists and not through GetChildLink, which would write the source's
// links a second time under this instance. Child links without a GUID are left out.
bool Instance::SaveLinks(Core::Stream& s) const
{
    using XmlFormat::Escape;
    if (!m_childLinks.empty()) {
        s.Printf("\t<ChildLinks>\n");
        for (const ChildLink& link : m_childLinks) {
            if (link.m_guid.empty()) continue;
            s.Printf("\t\t<ChildLink guid=\"%s\" subNodeId=\"%s\"/>\n", Escape(link.m_guid).c_str(),
                     Escape(link.m_subNodeId).c_str());
        }
        s.Printf("\t</ChildLinks>\n");
    }
    if (!m_inputLinks.empty()) {
        s.Printf("\t<InputLinks>\n");
        for (const InputLink& link : m_inputLinks) {
            const std::string guid = Escape(link.m_guid);
            const std::string input = Escape(link.m_inputName);
            // The optional attributes are written just when they have a value: a link with a child
            // id but no node input name gets guid, childId and inputName.
            if (!link.m_nodeInputName.empty() && !link.m_childId.empty())
                s.Printf("\t\t<InputLink guid=\"%s\" childId=\"%s\" nodeInputName=\"%s\" inputName=\"%s\"/>\n",
                         guid.c_str(), Escape(link.m_childId).c_str(), Escape(link.m_nodeInputName).c_str(),
                         input.c_str());
            else if (!link.m_nodeInputName.empty())
                s.Printf("\t\t<InputLink guid=\"%s\" nodeInputName=\"%s\" inputName=\"%s\"/>\n", guid.c_str(),
                         Escape(link.m_nodeInputName).c_str(), input.c_str());
            else if (!link.m_childId.empty())
                s.Printf("\t\t<InputLink guid=\"%s\" childId=\"%s\" inputName=\"%s\"/>\n", guid.c_str(),
                         Escape(link.m_childId).c_str(), input.c_str());
            else
                s.Printf("\t\t<InputLink guid=\"%s\" inputName=\"%s\"/>\n", guid.c_str(), input.c_str());
        }
        s.Printf("\t</InputLinks>\n");
    }
    return true;
}

bool Instance::Save(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kSource);
    if (!stream) return false;
    Core::Stream& s = *stream;
    // An instance whose source was never found keeps what the document named.
    std::string originalGuid = m_source ? m_source->GetGuid() : m_sourceGuid;
    if (originalGuid.empty()) originalGuid = "invalidGuid";
    std::string originalClassId;
    if (m_source) originalClassId = m_source->IsInstance() ? std::string() : m_source->GetClassId();
    else originalClassId = m_sourceClassId;
    if (originalClassId.empty()) originalClassId = "invalidClassDesc";
    const GraphRect& rect = GetOwnGraphRect();
    using XmlFormat::Escape;
    s.Printf("\t\t<Instance origClassId=\"%s\" expanded=\"%d\" visible=\"%d\" name=\"%s\" guid=\"%s\" "
             "origGuid=\"%s\" displayGroupKey=\"%d\" rect=\"%d %d %d %d\">\n",
             Escape(originalClassId).c_str(), int(GetExpanded()), int(GetVisible()), Escape(m_name).c_str(),
             Escape(GetGuid()).c_str(), Escape(originalGuid).c_str(), GetDisplayGroupKey(), rect.m_left,
             rect.m_top, rect.m_right, rect.m_bottom);
    if (!GetTime().Save(context)) {
        TESS_LOG(2, kSource, "false") << "unable to save time";
        return false;
    }
    SaveLinks(s);
    PropertyManager::Save(context);
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        if (!GetSubNode(i)->Save(context)) {
            TESS_LOG(2, kSource, "false") << "unable to save node";
            return false;
        }
    }
    if (!SaveExtra(context)) {
        TESS_LOG(2, kSource, "false") << "unable to save node content";
        return false;
    }
    s.Printf("\t\t</Instance>\n");
    return true;
}

// Expects the layers and their nodes to be loaded. Instances that already have a source are passed
// over, so calling it again tries those still open. The answer counts just the sources that
// SetSource accepted.
int32_t Instance::ResolveSources(Document* document)
{
    if (!document) return 0;
    std::vector<Layer*> layers;
    for (int32_t s = 0; s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (int32_t l = 0; scene && l < scene->GetNumLayers(); ++l) layers.push_back(scene->GetLayer(l));
    }
    int32_t resolved = 0;
    for (Layer* layer : layers) {
        const int32_t before = resolved;
        std::vector<Node*> nodes;
        layer->CollectNodes(nodes);
        for (Node* node : nodes) {
            auto* instance = dynamic_cast<Instance*>(node);
            if (!instance || instance->m_source || instance->m_sourceGuid.empty() || InsideLayerInstance(instance))
                continue;
            // The instance's own layer is searched first, then the layers in document order, so
            // when a GUID occurs in several layers the nearest match wins.
            Node* source = layer->FindNodeByGuid(instance->m_sourceGuid);
            for (size_t i = 0; !source && i < layers.size(); ++i) source = layers[i]->FindNodeByGuid(instance->m_sourceGuid);
            if (source && instance->SetSource(source)) ++resolved;
        }
        // Resolved instances now carry run-time nodes of their own.
        if (resolved != before) layer->RebuildNodeMaps();
    }
    return resolved;
}

void Instance::Register()
{
    NodeClassRegistry::GetInstance().RegisterInstance(
        [](const std::string& originalClassId, const std::string& originalGuid) -> Node* {
            // The type is settled here, from the class id in the document, because the source is
            // not known yet. A group's id, in any letter case, gives an instance that can hold
            // outer connector links.
            Instance* instance = strcasecmp(originalClassId.c_str(), kGroupNodeClassId) == 0
                                     ? new GroupNodeInstance()
                                     : new Instance();
            instance->SetSourceGuid(originalGuid);
            // The placeholder written by Save is turned back into an empty class id.
            if (originalClassId != "invalidClassDesc") instance->SetSourceClassId(originalClassId);
            return instance;
        });
}

} // namespace Tessarine::FXBase
