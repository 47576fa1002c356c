/*
 * Runs a tree of timed nodes: updates, rendering, events and visitors enter at a node and pass
 * down to its sub-nodes, with visibility and time bars deciding how far some of them go. Nodes
 * refer to each other through links that store GUID strings, so copying a tree copies the old
 * GUIDs and the remap methods must then turn them to the new nodes. Input slots are filled in two
 * stages: activation marks them pending, and a later collection builds them and matches the links.
 * A node holds one reference per sub-node entry and owns its child records. Many methods are plain
 * defaults that answer false, null or empty.
 */
#include "fxbase/application/Node.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/ListUtils.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::FXBase {

static const char* const kNodeSource = "Application\\Node";

Node::Node()
{
    m_time.SetNode(this);
    SetOwnerNode(this);
}

Node::~Node()
{
    ClearChildNodes();
    // The stop event must come before Release, which may destroy the sub-node. A sub-node that
    // someone else still holds lives on, but has been told to stop.
    for (Node* subNode : m_subNodes) {
        StopEvent stop;
        subNode->OnEvent(stop);
        subNode->Release();
    }
    m_subNodes.clear();
    m_inputsPending = false;
    m_inputs.Clear();
}

// --- base behaviour of the node's interface -------------------------------

bool Node::Activate()
{
    // This only marks the input slots as pending; no link is looked up during activation.
    ResolveInputLinks();
    ApplyProperties(nullptr);
    // Zero counts as "not set yet", so the first activation takes the node's colour and later ones
    // leave a non-zero keyframe colour alone.
    if (m_keyframeColour == 0) m_keyframeColour = GetColour();
    return true;
}

void Node::ApplyProperties(RuntimeNode* /*node*/) {}

// Properties are evaluated before the frame is written, so the scene node gets this frame's
// values, and the node itself is finished before its sub-nodes start. The same context is handed
// down, with no shift by a sub-node's start time here.
void Node::Update(UpdateContext& context)
{
    EvaluateProperties(float(context.m_localTime), float(context.m_step));
    WriteFrameToSceneNode();
    m_lastPass = context.m_pass;
    if (context.m_skipSubNodes) return;
    for (Node* subNode : m_subNodes) {
        if (subNode->m_visible) {
            // The parent sets this mark, not the node itself, so a node whose Update is called
            // directly is not marked by this code.
            subNode->m_updatedThisFrame = true;
            subNode->Update(context);
        } else {
            // Update does not go below a hidden sub-node, so the whole branch is cleared here;
            // otherwise its deeper nodes would keep the mark of an earlier frame.
            subNode->SetUpdatedRecursive(false);
        }
    }
}

void Node::WriteFrameToSceneNode()
{
    if (RuntimeNode* sceneNode = GetOutputSceneNode()) {
        sceneNode->SetTimeRange(m_time.GetStart(), m_time.GetEnd());
        sceneNode->SetEnabled(m_visible);
        sceneNode->SetColourValue(GetColour());
    }
}

// The base version draws nothing itself. A hidden sub-node is skipped with everything below it,
// and each PostRender comes straight after its own Render, before the next sibling starts. Time
// bars are not looked at here.
void Node::Render(FrameRenderInfo& info)
{
    m_renderedThisFrame = true;
    for (Node* subNode : m_subNodes) {
        if (!subNode->m_visible) continue;
        subNode->Render(info);
        subNode->PostRender(info);
    }
}

void Node::PostRender(FrameRenderInfo& /*info*/) {}

// Passes the event down with its time turned into each sub-node's local time. With a time of 500
// and a sub-node starting at 200, the sub-node sees 300, and a child of that one starting at 100
// sees 200.
void Node::OnEvent(Event& event)
{
    if (event.GetType() == EVENT_TIME || event.GetType() == EVENT_STATE)
        ReleaseHolds();
    if (!event.PropagatesToSubNodes()) return;
    const bool ignoresTimeBars = event.IgnoresTimeBars();
    const double t = event.m_time;
    for (Node* subNode : m_subNodes) {
        // The activity test uses this node's time, before the shift. Events that ignore time bars
        // also reach hidden sub-nodes, though their time is still shifted.
        if (!ignoresTimeBars && (!subNode->m_visible || !subNode->m_time.IsActiveAt(t))) continue;
        event.m_time = t - double(subNode->m_time.GetStart());
        subNode->OnEvent(event);
        // All siblings share one event object, so the time must be put back; without this the next
        // sibling's start would be taken off an already shifted time, and the caller would get a
        // changed event.
        event.m_time = t;
    }
}

void Node::SetDocumentVersion(int32_t /*version*/) {}

Property* Node::CreateProperty(const std::string& /*groupName*/, const std::string& /*name*/)
{
    return nullptr;
}

std::string Node::ExplainUnknownGroup(const std::vector<std::string>& /*groups*/) const
{
    return std::string();
}

void Node::RebuildGraph() {}

bool Node::QueryAtTime(double /*time*/)
{
    return false;
}

bool Node::AnswersTimeQueries() const
{
    return false;
}

RuntimeNode* Node::GetRootScene()
{
    return nullptr;
}

int32_t Node::GetColour() const
{
    return m_colour;
}

int32_t Node::GetTextColour() const
{
    return 0x0A0A0A;
}

// A collapsed node answers with its own rectangle; an expanded one grows to enclose its sub-nodes,
// with a margin of 40 on the right and 60 at the bottom. With an own right edge of 100, a sub-node
// ending at 120 gives 160, while one ending at 50 gives 90 and changes nothing. Margins add up
// over nested expanded nodes, because each sub-rectangle already contains its own.
Node::GraphRect Node::GetGraphRect() const
{
    GraphRect rect = m_graphRect;
    if (!m_expanded) return rect;
    for (const Node* subNode : m_subNodes) {
        const GraphRect sub = subNode->GetGraphRect();
        rect.m_left = std::min(rect.m_left, sub.m_left);
        rect.m_top = std::min(rect.m_top, sub.m_top);
        rect.m_right = std::max(rect.m_right, sub.m_right + 40);
        rect.m_bottom = std::max(rect.m_bottom, sub.m_bottom + 60);
    }
    return rect;
}

bool Node::ImportFile(const std::string& /*path*/)
{
    return false;
}

std::string Node::GetDescription() const
{
    return std::string();
}

Core::Vector3 Node::GetPosition()
{
    RuntimeNode* sceneNode = GetSceneNode();
    return sceneNode ? sceneNode->GetTranslation() : Core::Vector3(0.0f, 0.0f, 0.0f);
}

bool Node::IsTimeDependent()
{
    RuntimeNode* sceneNode = GetSceneNode();
    // Without a scene node nothing can be known about the flags, so the cautious answer is that
    // the node depends on time. One dependent sub-node makes the parent dependent too.
    if (!sceneNode || (sceneNode->GetFlags() & RuntimeNode::FLAG_TIME_DEPENDENT_MASK) != 0) return true;
    for (Node* subNode : m_subNodes)
        if (subNode->IsTimeDependent()) return true;
    return false;
}

bool Node::IsSourceAvailable() const
{
    return true;
}

bool Node::AcceptsInputType(uint32_t /*runtimeTypeId*/) const
{
    return true;
}

bool Node::CanConnectFrom(Node* other)
{
    RuntimeNode* otherSceneNode = other ? other->GetSceneNode() : nullptr;
    // A missing node, or one that has no scene node yet, is accepted because there is no type to
    // test.
    return !otherSceneNode || AcceptsInputType(otherSceneNode->GetTypeId());
}

bool Node::IsExporter() const
{
    return false;
}

std::string Node::GetName() const
{
    return m_name;
}

Property* Node::FindProperty(const std::string& groupName, const std::string& propertyName)
{
    return PropertyManager::FindProperty(groupName, propertyName);
}

void Node::ListChildNodeInputNames(std::vector<std::string>& /*names*/, ChildNode* /*record*/,
                                   bool /*ownInputsOnly*/)
{
}

void Node::ListInputNames(std::vector<std::string>& /*names*/, bool /*ownInputsOnly*/) {}

void Node::CollectInputSlots(bool /*ownInputsOnly*/) {}

RuntimeEnvelope* Node::GetRuntimeValue(Property* property)
{
    RuntimeNode* sceneNode = GetSceneNode();
    return sceneNode && property ? sceneNode->FindEnvelope(property->GetName()) : nullptr;
}

std::string Node::GetClassId() const
{
    return std::string();
}

bool Node::Load(LoadContext* /*context*/)
{
    return false;
}

Node* Node::GetSourceNode() const
{
    return nullptr;
}

Node* Node::CreateInstanceOfMaster()
{
    return nullptr;
}

// --- property manager -------------------------------------------------------

void Node::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kNodeSource, "iterator != 0") << "invalid iterator";
        return;
    }
    // The visitor sees the node first, then its properties, then the sub-nodes, so a parent comes
    // before anything it contains.
    iterator->Visit(this);
    AcceptPropertyManager(iterator);
    for (Node* subNode : m_subNodes) subNode->Accept(iterator);
}

// The return value says whether the request was answered, not what the answer is: an integer
// property returns true for REQUEST_ANIMATABLE while m_animatable is set to false. The common
// handling goes first and, where it answers, the switch is not reached.
bool Node::DescribeProperty(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return false;
    if (DescribeCommonRequest(request)) return true;
    const int kind = property->GetPropertyType();
    // The kind must be tested first, since the cast is valid only for a number property.
    const bool integer = kind == Property::KIND_NUMBER && static_cast<PropertyNumber*>(property)->IsInt();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_ANIMATABLE:
        request.m_animatable = kind == Property::KIND_NUMBER && !integer;
        return true;
    case PropertyRequest::REQUEST_RANGE: {
        // Limits set by the user win for a property of whatever kind, before the colour default is
        // considered.
        if (property->GetUseUserMinMax()) {
            request.m_rangeMin = property->GetUserMin();
            request.m_rangeMax = property->GetUserMax();
            return true;
        }
        if (kind != Property::KIND_NUMBER || property->GetNumChannels() != 4) return false;
        // The range depends on how the property is shown, so a second request asks for the widget
        // kind through this same method. Its code is not REQUEST_RANGE, so it does not come back
        // to this case. Four channels shown as a colour get 0 to 1; four channels shown otherwise
        // have no default range.
        PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, property);
        DescribeProperty(widget);
        if (widget.m_widgetKind != PropertyRequest::WIDGET_COLOUR) return false;
        request.m_rangeMin = 0.0f;
        request.m_rangeMax = 1.0f;
        return true;
    }
    case PropertyRequest::REQUEST_DRAG_STEP:
        if (kind != Property::KIND_NUMBER) return false;
        request.m_dragStep = integer ? 1.0f : 0.01f;
        return true;
    case PropertyRequest::REQUEST_ENABLED:
        request.m_enabled = true;
        return true;
    case PropertyRequest::REQUEST_VISIBLE:
        request.m_visible = true;
        return true;
    case PropertyRequest::REQUEST_FLAG15:
        request.m_flag15 = true;
        return true;
    default:
        return false;
    }
}

int Node::OnPropertyChanged(Property* property)
{
    if (property) property->Evaluate(0.0f, true);
    return 0;
}

// --- sub-nodes ----------------------------------------------------------------

Node* Node::GetSubNode(uint32_t index) const
{
    if (index >= GetNumSubNodes()) {
        TESS_LOG(2, kNodeSource, "index < GetNumSubNodes()") << "index out of bounds";
        return nullptr;
    }
    // The pointer is handed out without AddRef, so a caller that keeps it beyond the sub-node's
    // stay in the list needs its own reference.
    return m_subNodes[index];
}

// The list takes its own reference and the caller keeps the one it had; CopyInto, for instance,
// releases its own after adding. The layer is passed on to the whole branch below the new
// sub-node.
bool Node::AddSubNode(Node* node)
{
    if (!node) {
        TESS_LOG(2, kNodeSource, "node != 0") << "invalid node";
        return false;
    }
    node->AddRef();
    m_subNodes.push_back(node);
    node->m_parent = this;
    node->SetLayerRecursive(m_layer, true);
    return true;
}

// Unlinks the sub-node but does not release the list's reference: that passes to the caller, as
// RemoveSubNode shows by releasing it.
bool Node::DetachSubNode(Node* node)
{
    auto found = std::find(m_subNodes.begin(), m_subNodes.end(), node);
    if (!node || found == m_subNodes.end()) return false;
    StopEvent stop;
    node->OnEvent(stop);
    node->m_parent = nullptr;
    node->SetLayerRecursive(nullptr, true);
    // Handling the stop event may change m_subNodes and make the earlier iterator invalid, so the
    // position is looked up again.
    m_subNodes.erase(std::find(m_subNodes.begin(), m_subNodes.end(), node));
    return true;
}

bool Node::RemoveSubNode(Node* node)
{
    if (!DetachSubNode(node)) return false;
    // This may be the last reference, so the pointer must not be used after the call unless the
    // caller holds one.
    node->Release();
    return true;
}

bool Node::MoveSubNode(Node* node, Node* target, bool before)
{
    if (!node || !target) {
        TESS_LOG(2, kNodeSource, "false") << "invalid param";
        return false;
    }
    if (!MoveBeside(m_subNodes, node, target, before)) {
        TESS_LOG(2, kNodeSource, "false") << "node and target must be sub-nodes";
        return false;
    }
    return true;
}

void Node::SetLayerRecursive(Layer* layer, bool recursive)
{
    m_layer = layer;
    if (!recursive) return;
    for (Node* subNode : m_subNodes) subNode->SetLayerRecursive(layer, true);
}

// --- identity, display ----------------------------------------------------------

void Node::AssignNewGuid()
{
    m_guid = CreateGuidString();
}

const std::string& Node::GetExdesc() const
{
    // The method returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return m_exdesc ? *m_exdesc : none;
}

void Node::SetExdesc(const std::string& exdesc)
{
    // An empty text allocates nothing on a node that has none, but once the string exists an empty
    // text is written into it and the allocation stays.
    if (m_exdesc)
        *m_exdesc = exdesc;
    else if (!exdesc.empty())
        m_exdesc = std::make_unique<std::string>(exdesc);
}

int32_t Node::GetThumbnailStyle() const
{
    // The stored style stays as it is; only the returned value is swapped while the thumbnail is
    // expanded. Styles 0, 6 and 7 all give 10, and a style without a case, such as 4, is returned
    // unchanged.
    if (!m_thumbExpanded) return m_graphStyle;
    switch (m_graphStyle) {
    case 0:
    case 6:
    case 7: return 10;
    case 5: return 9;
    case 8: return 3;
    case 13: return 12;
    default: return m_graphStyle;
    }
}

void Node::SetDisplayGroup(DisplayGroup* group)
{
    // The group is remembered by key rather than by pointer, with 0 for none. GetDisplayGroup
    // looks the key up in the node's current layer on each call, so a node without a layer has no
    // group.
    m_displayGroupKey = group ? group->GetKey() : 0;
}

DisplayGroup* Node::GetDisplayGroup() const
{
    return m_layer ? m_layer->FindDisplayGroup(m_displayGroupKey) : nullptr;
}

RuntimeNode* Node::GetOutputSceneNode()
{
    return m_overrideSceneNode ? m_overrideSceneNode : GetSceneNode();
}

RuntimeNodeInput* Node::FindNodeInput(const std::string& name)
{
    RuntimeNode* sceneNode = GetSceneNode();
    return sceneNode ? sceneNode->FindNodeInput(name) : nullptr;
}

// Searches depth first and starts with this node, so a node that has a root scene itself hides
// those further down.
Node* Node::FindRootNode()
{
    if (GetRootScene()) return this;
    for (Node* subNode : m_subNodes)
        if (Node* root = subNode->FindRootNode()) return root;
    return nullptr;
}

// Parents come before their sub-nodes and siblings keep their order, so two trees of the same
// shape give lists that match index by index, which is how RemapLinks pairs old and new nodes. No
// references are taken.
void Node::CollectNodes(std::vector<Node*>& nodes)
{
    nodes.push_back(this);
    for (Node* subNode : m_subNodes) subNode->CollectNodes(nodes);
}

// The time is local to this node, which is added without a test; only sub-nodes are checked. At
// time 1000, a sub-node starting at 400 is searched with 600.
void Node::CollectActiveNodes(double time, std::vector<Node*>& nodes)
{
    nodes.push_back(this);
    for (Node* subNode : m_subNodes) {
        if (!subNode->m_visible || !subNode->m_time.IsActiveAt(time)) continue;
        subNode->CollectActiveNodes(time - double(subNode->m_time.GetStart()), nodes);
    }
}

// --- the frame cycle --------------------------------------------------------------

void Node::BeginFrame()
{
    // The order matters: the mark is saved before it is cleared. The call belongs before the
    // frame's Render, which sets the mark again.
    m_renderedLastFrame = m_renderedThisFrame;
    m_renderedThisFrame = false;
}

void Node::PrepareRender()
{
    // Instances skip their own preparing pass, but their sub-nodes are still visited. Render
    // already goes down through visible sub-nodes; the loop below also reaches the hidden ones, so
    // a visible sub-node can be prepared more than once.
    if (IsInstance() == 0) {
        FrameRenderInfo info;
        info.m_prepareOnly = true;
        Render(info);
        PostRender(info);
    }
    for (Node* subNode : m_subNodes) subNode->PrepareRender();
}

void Node::SetUpdatedRecursive(bool updated)
{
    m_updatedThisFrame = updated;
    for (Node* subNode : m_subNodes) subNode->SetUpdatedRecursive(updated);
}

// The loop stops at the topmost node, whose start and layer are added after it; layers of nodes
// further down are not counted. A node at 100 under a parent at 250, in a layer at 1000, gives
// 1350. The sum is unsigned because overflow then wraps, where signed overflow would be undefined.
int32_t Node::GetGlobalStart() const
{
    // Up the parents without recursion: a chain of any length is summed.
    uint32_t start = 0;
    const Node* node = this;
    for (; node->m_parent; node = node->m_parent)
        start += uint32_t(node->m_time.GetStart());
    start += uint32_t(node->m_time.GetStart());
    if (node->m_layer)
        start += uint32_t(node->m_layer->GetTime().GetStart());
    return int32_t(start);
}

// Goes through the layer's time first and then the node's own; LocalTimeToLayer undoes the steps
// in the opposite order, and the two must stay mirrored. Parent nodes take no part in either.
int32_t Node::LayerTimeToLocal(int32_t time) const
{
    if (m_layer) time = m_layer->GetTime().GlobalToLocal(time, false, nullptr);
    return m_time.GlobalToLocal(time, false, nullptr);
}

int32_t Node::LocalTimeToLayer(int32_t time) const
{
    time = m_time.LocalToGlobal(time, 0, nullptr);
    if (m_layer) time = m_layer->GetTime().LocalToGlobal(time, 0, nullptr);
    return time;
}

// --- links ----------------------------------------------------------------------

int32_t Node::GetNumChildLinks() const
{
    return int32_t(m_childLinks.size());
}

const ChildLink& Node::GetChildLink(int32_t index) const
{
    // The index is not checked, so callers must stay between 0 and GetNumChildLinks() - 1.
    return m_childLinks[size_t(index)];
}

ChildLink& Node::GetChildLink(int32_t index)
{
    return m_childLinks[size_t(index)];
}

int32_t Node::GetNumInputLinks() const
{
    return int32_t(m_inputLinks.size());
}

const InputLink& Node::GetInputLink(int32_t index) const
{
    return m_inputLinks[size_t(index)];
}

void Node::AddChildLink(const std::string& guid)
{
    AddChildLink(guid, std::string());
}

void Node::AddChildLink(Node* node)
{
    if (node) AddChildLink(node->m_guid, std::string());
}

void Node::AddChildLink(const std::string& guid, const std::string& subNodeId)
{
    // Links without a GUID are dropped, but repeated ones are kept, unlike in AddInputLink.
    // AppendChildLink stores its record without either test.
    if (!guid.empty()) m_childLinks.push_back({guid, subNodeId});
}

void Node::AddChildLink(Node* node, const std::string& subNodeId)
{
    if (node) AddChildLink(node->m_guid, subNodeId);
}

void Node::AppendChildLink(const ChildLink& link)
{
    m_childLinks.push_back(link);
}

void Node::RemoveChildLink(const std::string& guid, const std::string& subNodeId)
{
    if (guid.empty()) return;
    // Removes every link that matches in both GUID and sub-node id. The overloads without an id
    // pass an empty one, so with links (A, "") and (A, "3"), removing A leaves (A, "3") in place.
    std::erase_if(m_childLinks, [&](const ChildLink& link) {
        return link.m_guid == guid && link.m_subNodeId == subNodeId;
    });
}

void Node::RemoveChildLink(const std::string& guid)
{
    RemoveChildLink(guid, std::string());
}

void Node::RemoveChildLink(Node* node)
{
    if (node) RemoveChildLink(node->m_guid, std::string());
}

void Node::RemoveChildLink(Node* node, const std::string& subNodeId)
{
    if (node) RemoveChildLink(node->m_guid, subNodeId);
}

void Node::RemoveChildLink(const ChildLink& link)
{
    // Copies first: the record may be one of the list's own entries.
    const ChildLink copy = link;
    RemoveChildLink(copy.m_guid, copy.m_subNodeId);
}

// Two links count as the same only if all four strings agree, so one source may feed several
// inputs. The port is marked even when the link was already there.
void Node::AddInputLinkRecord(const InputLink& link)
{
    const bool present = std::any_of(m_inputLinks.begin(), m_inputLinks.end(), [&](const InputLink& l) {
        return l.m_guid == link.m_guid && l.m_childId == link.m_childId && l.m_inputName == link.m_inputName &&
               l.m_nodeInputName == link.m_nodeInputName;
    });
    if (!present) m_inputLinks.push_back(link);
    // Slots still to be collected take their ports from the links then.
    if (!m_inputsPending) m_inputs.MarkPort(link.m_inputName);
}

void Node::RebuildInputLinks(std::vector<InputLink> kept)
{
    // The list arrives by value, so clearing the member cannot touch it. Adding the links one by
    // one drops duplicates and marks their ports again.
    m_inputLinks.clear();
    for (const InputLink& link : kept) AddInputLinkRecord(link);
}

void Node::AddInputLink(const InputLink& link)
{
    if (link.m_guid.empty()) return;
    AddInputLinkRecord(link);
}

void Node::AddInputLink(const std::string& guid, const std::string& inputName)
{
    AddInputLink(InputLink{guid, std::string(), std::string(), inputName});
}

void Node::AddInputLink(const std::string& guid, const std::string& childId, const std::string& inputName)
{
    AddInputLink(InputLink{guid, childId, std::string(), inputName});
}

void Node::AddInputLink(Node* node, const std::string& inputName)
{
    if (node) AddInputLink(node->m_guid, inputName);
}

void Node::AddInputLink(Node* node, const std::string& childId, const std::string& inputName)
{
    if (node) AddInputLink(node->m_guid, childId, inputName);
}

void Node::AppendInputLink(const std::string& guid, const std::string& childId, const std::string& nodeInputName,
                           const std::string& inputName)
{
    // This path stores the link directly: duplicates are kept and no port is marked. The slots
    // learn of it when the links are next resolved.
    if (!guid.empty()) m_inputLinks.push_back({guid, childId, nodeInputName, inputName});
}

void Node::AppendInputLink(Node* node, const std::string& nodeInputName, const std::string& inputName)
{
    if (node) AppendInputLink(node->m_guid, std::string(), nodeInputName, inputName);
}

void Node::RemoveInputLink(const InputLink& link)
{
    if (link.m_guid.empty() || link.m_inputName.empty()) return;
    std::vector<InputLink> kept;
    // m_nodeInputName is left out of the comparison, so links that differ only there go together.
    // The kept list is built before the member is cleared, so the argument may be an entry of
    // m_inputLinks itself.
    for (const InputLink& l : m_inputLinks)
        if (!(l.m_guid == link.m_guid && l.m_childId == link.m_childId && l.m_inputName == link.m_inputName))
            kept.push_back(l);
    RebuildInputLinks(std::move(kept));
}

void Node::RemoveInputLink(Node* node, const std::string& inputName)
{
    if (node) RemoveInputLink(InputLink{node->m_guid, std::string(), std::string(), inputName});
}

void Node::RemoveInputLinksToInput(const std::string& inputName)
{
    if (inputName.empty()) return;
    std::vector<InputLink> kept;
    // Only links without a child id are removed; a link to the same input that names a child
    // stays.
    for (const InputLink& l : m_inputLinks)
        if (!(l.m_inputName == inputName && l.m_childId.empty())) kept.push_back(l);
    RebuildInputLinks(std::move(kept));
}

// --- sub-node records --------------------------------------------------------------

void Node::AddChildNode(ChildNode* record)
{
    if (!record) return;
    record->SetOwnerNode(this);
    m_childNodes.push_back(record);
}

Node::ChildNode* Node::GetChildNode(int32_t index) const
{
    if (index < 0 || index >= GetNumChildNodes()) {
        TESS_LOG(2, kNodeSource, "index < GetNumChildNodes()") << "index out of bounds";
        return nullptr;
    }
    return m_childNodes[size_t(index)];
}

void Node::ClearChildNodes()
{
    Core::DeleteOwned(m_childNodes);
    m_childNodes.clear();
    // The index holds raw pointers to the records, so it must go when they do.
    m_childNodeIndex.reset();
}

void Node::RebuildChildNodeMaps()
{
    if (m_childNodes.empty()) {
        m_childNodeIndex.reset();
        return;
    }
    if (!m_childNodeIndex)
        m_childNodeIndex = std::make_unique<ChildNodeIndex>();
    m_childNodeIndex->byId.clear();
    m_childNodeIndex->idByNode.clear();
    for (ChildNode* record : m_childNodes) {
        // The first record with a given uid keeps its place, so FindChildNode returns the earliest
        // of several that share one. The reverse map still has an entry for each record.
        m_childNodeIndex->byId.emplace(record->m_uid, record);
        m_childNodeIndex->idByNode.emplace(record, record->m_uid);
    }
}

Node::ChildNode* Node::FindChildNode(const std::string& uid) const
{
    if (!m_childNodeIndex)
        return nullptr;
    auto found = m_childNodeIndex->byId.find(uid);
    return found != m_childNodeIndex->byId.end() ? found->second : nullptr;
}

// Answers from the map, so the id is the one the record had at the last rebuild, even if its m_uid
// has changed since.
std::string Node::GetChildNodeId(ChildNode* record) const
{
    if (!m_childNodeIndex)
        return std::string();
    auto found = m_childNodeIndex->idByNode.find(record);
    return found != m_childNodeIndex->idByNode.end() ? found->second : std::string();
}

// Empties the slots and leaves the work to CollectPendingInputs, so repeated calls cost little.
void Node::ResolveInputLinks()
{
    m_inputs.Clear();
    m_inputsPending = true;
}

void Node::CollectPendingInputs()
{
    // The flag goes down before the collection starts, so a link added meanwhile marks its port
    // directly. The slots must be collected before Resolve can match the links to them.
    m_inputsPending = false;
    m_inputs.Clear();
    CollectInputSlots(false);
    m_inputs.Resolve(m_inputLinks);
}

// --- copies ----------------------------------------------------------------------

Node* Node::Duplicate(bool newGuids, bool copyLinks, void* context, bool recursive)
{
    if (!Document::GetCurrentDocument()) {
        TESS_LOG(2, kNodeSource, "false") << "invalid fxDocument";
        return nullptr;
    }
    Node* copy = nullptr;
    switch (IsInstance()) {
    case 0: {
        FactoryManager* factories = FactoryManager::GetInstance();
        copy = factories ? factories->CreateEffect(GetClassId()) : nullptr;
        if (!copy) {
            TESS_LOG(2, kNodeSource, "false") << "unable to duplicate effect";
            return nullptr;
        }
        break;
    }
    case 1:
        copy = CreateInstanceOfMaster();
        if (!copy) {
            TESS_LOG(1, kNodeSource, "") << "Null / invalid instance created!";
            return nullptr;
        }
        break;
    default:
        return nullptr;
    }
    if (!CopyTo(copy, newGuids, copyLinks, context, recursive)) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

bool Node::CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive)
{
    return CopyInto(target, newGuids, copyLinks, context, recursive, false);
}

bool Node::CopyAsInstanceTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive)
{
    return CopyInto(target, newGuids, copyLinks, context, recursive, true);
}

// Does the work for both copy methods. An instance copy keeps the target's own name and transfers
// property groups by name instead of by index. The target may be this node itself, which is why
// several steps test for it or take a snapshot first.
bool Node::CopyInto(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive, bool asInstance)
{
    if (!Document::GetCurrentDocument()) {
        TESS_LOG(2, kNodeSource, "false") << "invalid fxDocument";
        return false;
    }
    if (!target) {
        TESS_LOG(2, kNodeSource, "false") << "invalid param";
        return false;
    }
    target->m_expanded = m_expanded;
    target->m_visible = m_visible;
    target->m_graphRect = m_graphRect;
    if (target != this) {
        target->SetExdesc(GetExdesc());
        if (!asInstance) target->m_name = m_name;
    }
    // Without new GUIDs the copy bears the same GUID as its source, so a lookup by GUID cannot
    // tell the two apart.
    if (newGuids)
        target->AssignNewGuid();
    else if (target != this)
        target->m_guid = m_guid;
    // The copied links still carry the GUIDs of the source's partners; RemapLinks has to run
    // afterwards if they should lead to copied nodes.
    if (copyLinks) CopyLinks(target, this);

    // Cloned first: copying into this node itself would otherwise see its
    // own new segments.
    std::vector<TimeSegment*> segments;
    for (int32_t i = 0; i < m_time.GetNumSegments(); ++i) segments.push_back(m_time.GetSegment(i)->Clone());
    for (TimeSegment* segment : segments) target->m_time.AddSegment(segment);

    for (int32_t i = 0; i < GetNumGroups(); ++i) {
        if (asInstance)
            GetGroup(i)->CopyToNodeByName(nullptr, this, target, true, nullptr);
        else
            GetGroup(i)->CopyToNodeByIndex(this, target, true, nullptr);
    }
    // The copied properties are evaluated before activation, because Activate applies them.
    target->EvaluateProperties(0.0f, 0.0f);
    target->Activate();

    if (recursive) {
        // When the target is this node, AddSubNode grows the very list being copied, so the loop
        // runs over a snapshot. Two sub-nodes then become four and the loop ends.
        const std::vector<Node*> subNodes = m_subNodes;
        for (Node* subNode : subNodes) {
            // Links are copied for sub-nodes whatever copyLinks says. A sub-node that cannot be
            // duplicated is left out and the copy goes on, so the target may end up with fewer
            // sub-nodes.
            Node* copy = subNode->Duplicate(newGuids, true, context, true);
            if (!copy) continue;
            target->AddSubNode(copy);
            // AddSubNode took its own reference, so the one from Duplicate is given back.
            copy->Release();
        }
    }
    return true;
}

void Node::CopyLinks(Node* target, Node* source)
{
    if (!target || !source) return;
    // The lists are copied first because source and target may be the same node, where adding
    // would invalidate the iteration.
    const std::vector<ChildLink> childLinks = source->m_childLinks;
    for (const ChildLink& link : childLinks) target->AddChildLink(link.m_guid, link.m_subNodeId);
    const std::vector<InputLink> inputLinks = source->m_inputLinks;
    for (const InputLink& link : inputLinks) target->AddInputLink(link);
    const std::vector<ChildNode*> records = source->m_childNodes;
    for (const ChildNode* record : records) {
        ChildNode* copy = new ChildNode();
        copy->m_name = record->m_name;
        copy->m_uid = record->m_uid;
        copy->m_rect = record->m_rect;
        for (const ChildLink& link : record->m_childLinks) copy->m_childLinks.push_back(link);
        for (const InputLink& link : record->m_inputLinks) copy->m_inputLinks.push_back(link);
        for (const ChildLink& link : record->m_sceneChildLinks) copy->m_sceneChildLinks.push_back(link);
        target->AddChildNode(copy);
    }
}

// Maps a GUID through the first old node that bears it; false when none does.
static bool MapGuid(std::string& guid, const std::vector<Node*>& oldNodes, const std::vector<Node*>& newNodes)
{
    const size_t m = std::min(oldNodes.size(), newNodes.size());
    // Nodes are paired by index, and entries beyond the shorter list are ignored. Returning at the
    // first match keeps a GUID from being mapped twice in one call: with old {A, B} and new {B,
    // C}, A becomes B and not C.
    for (size_t k = 0; k < m; ++k) {
        if (oldNodes[k] && newNodes[k] && oldNodes[k]->GetGuid() == guid) {
            guid = newNodes[k]->GetGuid();
            return true;
        }
    }
    return false;
}

static void ClearLink(ChildLink& link)
{
    link.m_guid.clear();
    link.m_subNodeId.clear();
}

static void ClearLink(InputLink& link)
{
    // The input names stay, so the blanked entry still shows which input it belonged to.
    link.m_guid.clear();
    link.m_childId.clear();
}

template <typename Link>
static void RemapList(std::vector<Link>& links, const std::vector<Node*>& oldNodes,
                      const std::vector<Node*>& newNodes, bool clearUnmatched)
{
    for (Link& link : links) {
        // MapGuid rewrites the link in place. An unmatched link is blanked only on request;
        // otherwise it keeps its GUID and goes on pointing at a node outside the set.
        if (MapGuid(link.m_guid, oldNodes, newNodes) || !clearUnmatched) continue;
        ClearLink(link);
    }
}

void Node::RemapLinks(Node* source, const std::vector<Node*>& oldNodes, const std::vector<Node*>& newNodes,
                      bool clearUnmatched)
{
    RemapList(m_childLinks, oldNodes, newNodes, clearUnmatched);
    RemapList(m_inputLinks, oldNodes, newNodes, clearUnmatched);
    for (ChildNode* record : m_childNodes) {
        RemapList(record->m_childLinks, oldNodes, newNodes, clearUnmatched);
        RemapList(record->m_inputLinks, oldNodes, newNodes, clearUnmatched);
    }
    // Only the node's own lists drop their blanked links; those in the child records stay as empty
    // entries and so keep their positions.
    if (clearUnmatched) {
        std::erase_if(m_childLinks, [](const ChildLink& link) { return link.m_guid.empty(); });
        std::erase_if(m_inputLinks, [](const InputLink& link) { return link.m_guid.empty(); });
    }
    RemapSubNodeLinks(source);
}

void Node::RemapSubNodeLinks(Node* source)
{
    if (!source) return;
    if (source->GetNumSubNodes() != GetNumSubNodes())
        TESS_LOG(2, kNodeSource, "srcNode->GetNumSubNodes() == GetNumSubNodes()");
    // Sub-nodes of source and copy are paired by position, so both lists must have the same order.
    // A difference in number is only logged, and the pairs that exist are still mapped.
    const std::vector<Node*>& oldNodes = source->m_subNodes;
    RemapList(m_childLinks, oldNodes, m_subNodes, false);
    RemapList(m_inputLinks, oldNodes, m_subNodes, false);
    for (ChildNode* record : m_childNodes) {
        RemapList(record->m_childLinks, oldNodes, m_subNodes, false);
        RemapList(record->m_inputLinks, oldNodes, m_subNodes, false);
    }
    const size_t m = std::min(oldNodes.size(), m_subNodes.size());
    // Each sub-node is first mapped against its siblings and then, through RemapLinks, handles its
    // own sub-nodes. Nothing is cleared on the way down, because a GUID not found among these
    // siblings may belong to another level.
    for (size_t k = 0; k < m; ++k) m_subNodes[k]->RemapLinks(oldNodes[k], oldNodes, m_subNodes, false);
}

// Searches only the direct sub-nodes. A GUID that matches none of them, or a null source, gives
// the GUID back unchanged.
std::string Node::MapSubNodeGuid(Node* source, const std::string& guid) const
{
    if (!source) return guid;
    if (source->GetNumSubNodes() != GetNumSubNodes())
        TESS_LOG(2, kNodeSource, "srcNode->GetNumSubNodes() == GetNumSubNodes()");
    std::string mapped = guid;
    MapGuid(mapped, source->m_subNodes, m_subNodes);
    return mapped;
}

} // namespace Tessarine::FXBase
