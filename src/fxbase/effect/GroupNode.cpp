/*
 * Runs a group node: its own transform, the links between its inner nodes and the layer around it,
 * and the properties of inner nodes that it shows as its own. The first two property groups belong
 * to the group itself; all from index 2 on are exposed ones, rebuilt on activation and on
 * structural layer changes. Exposed properties are the inner nodes' own objects and keep their
 * parent group, which lets description requests and edits find their way to the owner. On loading,
 * ReadDocumentElement refills the connectors that SaveExtra wrote.
 */
#include "fxbase/effect/GroupNode.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "scenegraph/TransformChannelNames.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FXBase {

namespace {

const char* const kSource = "Effect\\GroupNode";
const char* const kTransform = "Transform";
const char* const kInherit = "Inherit Transform Channels";

namespace Channels = Scenegraph::TransformChannelNames;

// Walks from the property through its group and manager to the node, and gives null if a step is
// missing. For an exposed property this leads to the inner node and not to the group showing it.
Node* OwnerOf(Property* property)
{
    PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    PropertyManager* manager = group ? group->GetManager() : nullptr;
    return manager ? manager->GetOwnerNode() : nullptr;
}

std::string RecordId(Node* node, Node::ChildNode* record)
{
    // No record means a link to the node itself, which the link lists store as an empty child id.
    return record ? node->GetChildNodeId(record) : std::string();
}

} // namespace

GroupNode::GroupNode()
{
    SetClassId(kGroupNodeClassId);
    SetName("Group");
    SetColour(0xDCDCDC);
    SetNodeShape(4);
    // The scene node is a member of this object, so the destructor unbinds it before the member is
    // destroyed.
    BindSceneNode(&m_transformNode);
    // Properties in channel order; the stored transform is in editing order
    // (pitch and heading swapped, so the order is its own inverse).
    for (int32_t c = 0; c < Scenegraph::Node::kNumChannels; ++c)
        AddFloatProperty(kTransform, Channels::kByChannel[c], c >= Scenegraph::Node::kScaleX ? "1" : "0",
                         &m_transform[Channels::kEditingOrder[c]]);
    // This creates the second property group after "Transform". RemoveExposedGroups and Save count
    // on exactly these two standing first.
    for (int32_t c = 0; c < Scenegraph::Node::kNumChannels; ++c)
        AddIntProperty(kInherit, Channels::kByChannel[c], "1", &m_inherit[c]);
    AddIntProperty(kInherit, "World Position Only", "0", &m_worldPositionOnly);
    AddIntProperty(kInherit, "Inherit Time", "1", &m_inheritTime);
    for (const char* name : {kTransform, kInherit})
        if (PropertyGroup* group = FindGroup(name)) group->SetExpanded(false);
}

GroupNode::~GroupNode()
{
    RemoveExposedGroups();
    BindSceneNode(nullptr);
}

// --- lifecycle ------------------------------------------------------------------

bool GroupNode::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    if (RuntimeNode* sceneNode = GetSceneNode()) {
        ApplyProperties(sceneNode);
        sceneNode->SetTimeRange(GetTime().GetStart(), GetTime().GetEnd());
    }
    // From here on OnPropertyChanged applies edits to the scene node; before activation it leaves
    // the node untouched.
    m_activated = true;
    RebuildExposedGroups();
    return Effect::Activate();
}

// Each slot is in editing order while the node's envelopes are in channel order, so kEditingOrder
// translates between the two. Property name and envelope must be taken for the same slot, or pitch
// and heading would trade places.
void GroupNode::BindTransformEnvelopes(Scenegraph::Node* node)
{
    for (int32_t slot = 0; slot < Scenegraph::Node::kNumChannels; ++slot)
        BindEnvelope(kTransform, Channels::Editing(slot), 0, node->GetTransformEnvelope(Channels::kEditingOrder[slot]));
}

void GroupNode::ApplyProperties(RuntimeNode* node)
{
    EvaluateProperties(0.0f, 0.0f);
    // A null argument stands for the group's own scene node. If there is none either, nothing is
    // applied.
    Scenegraph::BaseNode* target = SceneNodeOf(node ? node : GetSceneNode());
    if (!target) return;
    // Name and envelopes need a full transform node; the inheritance settings below go to any base
    // node.
    if (target->IsKindOf(Scenegraph::Node::kTypeId)) {
        auto* transformNode = static_cast<Scenegraph::Node*>(target);
        transformNode->SetName(GetName().c_str());
        BindTransformEnvelopes(transformNode);
    }
    // Clears the low ten bits and keeps the rest, then sets bits 0 to 8 from the inherit flags. If
    // only flags 0 and 2 are on, this loop adds 1 + 4 = 5.
    uint32_t mask = target->m_inheritMask & ~0x3FFu;
    for (int32_t bit = 0; bit < 9; ++bit)
        if (m_inherit[bit] != 0) mask |= 1u << bit;
    if (m_worldPositionOnly != 0) mask |= Scenegraph::BaseNode::kInheritWorldPositionOnly;
    target->m_inheritMask = mask;
    target->m_inheritTime = m_inheritTime;
}

void GroupNode::Update(UpdateContext& context)
{
    if (RuntimeNode* sceneNode = GetOutputSceneNode()) {
        // Time range and visibility are passed on at every update, so changes to them need no call
        // to ApplyProperties.
        sceneNode->SetTimeRange(GetTime().GetStart(), GetTime().GetEnd());
        sceneNode->SetEnabled(GetVisible());
    }
    for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
        ChildNode* record = GetChildNode(i);
        // Child records follow their own visible flag and not that of the group.
        if (record && record->m_lightwaveNode) record->m_lightwaveNode->SetEnabled(record->m_visible);
    }
    Effect::Update(context);
}

void GroupNode::OnEvent(Event& event)
{
    if (event.GetType() == EVENT_LAYERCHANGE) {
        auto& change = static_cast<LayerChangeEvent&>(event);
        // Rebuilds only for this group's layer, compared by GUID, and only if the event names no
        // property or no node. An event with both reports a changed value, which the exposed
        // groups show anyway because they hold the inner nodes' own properties.
        if (change.m_layer && GetLayer() && change.m_layer->GetGuid() == GetLayer()->GetGuid() &&
            (!change.m_property || !change.m_node))
            RebuildExposedGroups();
    }
    Effect::OnEvent(event);
}

Node::GraphRect GroupNode::GetGraphRect() const
{
    GraphRect rect = Effect::GetGraphRect();
    rect.m_left += 8;
    rect.m_top += 20;
    rect.m_right += 8;
    rect.m_bottom += 8;
    return rect;
}

// --- connectors ------------------------------------------------------------------

GroupConnector* GroupNode::AddConnector()
{
    GroupConnector connector;
    connector.m_id = CreateGuidString();
    m_connectors.push_back(std::move(connector));
    // The pointer leads into the vector, so adding or removing a connector can invalidate it.
    // Callers should keep the id and look the connector up again.
    return &m_connectors.back();
}

void GroupNode::RemoveConnector(const std::string& id)
{
    auto found = std::find_if(m_connectors.begin(), m_connectors.end(),
                              [&](const GroupConnector& c) { return c.m_id == id; });
    if (found != m_connectors.end()) m_connectors.erase(found);
}

GroupConnector* GroupNode::FindConnector(const std::string& id)
{
    for (GroupConnector& connector : m_connectors)
        if (connector.m_id == id) return &connector;
    return nullptr;
}

GroupConnector* GroupNode::GetConnector(int32_t index)
{
    // An index out of range, negative ones included, gives null.
    return index >= 0 && index < GetNumConnectors() ? &m_connectors[size_t(index)] : nullptr;
}

// Looks through the four node lists only; a node that is joined solely through an input link is
// not reported.
bool GroupNode::IsLinkedToConnector(const std::string& connectorId, Node* node, ChildNode* record)
{
    GroupConnector* connector = FindConnector(connectorId);
    if (!connector || !node) return false;
    const std::string childId = RecordId(node, record);
    for (const auto* list : {&connector->m_innerChildren, &connector->m_innerParents, &connector->m_outerChildren,
                             &connector->m_outerParents})
        if (GroupConnectorLinks::Find(*list, node->GetGuid(), childId) >= 0) return true;
    return false;
}

void GroupNode::AddConnectorLink(const std::string& connectorId, Node* node, ChildNode* record,
                                 const std::string& childId, bool upstream, bool outer)
{
    GroupConnector* connector = FindConnector(connectorId);
    if (!connector || !node) return;
    // Upstream selects a parent list and outer the side: outer and upstream gives mode 3, inner
    // and downstream mode 0. These are always modes 0 to 3, so GetLinkList cannot return null
    // below.
    const int32_t mode = outer ? (upstream ? CONNECTOR_OUTER_PARENTS : CONNECTOR_OUTER_CHILDREN)
                               : (upstream ? CONNECTOR_INNER_PARENTS : CONNECTOR_INNER_CHILDREN);
    // A given record takes precedence over the childId text. Duplicates are not checked for.
    connector->GetLinkList(mode)->push_back({node->GetGuid(), record ? RecordId(node, record) : childId});
}

void GroupNode::AddConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                      const std::string& inputName, bool outer)
{
    GroupConnector* connector = FindConnector(connectorId);
    if (!connector || !node) return;
    auto& list = outer ? connector->m_outerInputs : connector->m_innerInputs;
    list.push_back({node->GetGuid(), RecordId(node, record), std::string(), inputName});
}

void GroupNode::RemoveConnectorLink(const std::string& connectorId, Node* node, const std::string& childId)
{
    GroupConnector* connector = FindConnector(connectorId);
    if (!connector || !node) return;
    // Stops at the first hit, inner lists before outer ones. A node linked in several lists
    // therefore loses one link per call.
    for (auto* list : {&connector->m_innerChildren, &connector->m_innerParents, &connector->m_outerChildren,
                       &connector->m_outerParents})
        if (GroupConnectorLinks::Remove(*list, node->GetGuid(), childId)) return;
}

void GroupNode::RemoveConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                         const std::string& inputName)
{
    GroupConnector* connector = FindConnector(connectorId);
    if (!connector || !node) return;
    const std::string childId = RecordId(node, record);
    // The outer list is searched only when the inner one held no such link.
    if (GroupConnectorLinks::RemoveInput(connector->m_innerInputs, node->GetGuid(), childId, inputName)) return;
    GroupConnectorLinks::RemoveInput(connector->m_outerInputs, node->GetGuid(), childId, inputName);
}

// Replaces the GUID of oldNodes[k] by that of newNodes[k] in all links of the group; child ids
// stay as they are. The result is the number of connectors, not of changed links.
int32_t GroupNode::RemapConnectorNodeIds(Node* source, const std::vector<Node*>& oldNodes,
                                         const std::vector<Node*>& newNodes)
{
    RemapLinks(source, oldNodes, newNodes, false);
    // The two lists are paired by index, so surplus entries of the longer one are ignored, as are
    // pairs with a null.
    const size_t count = std::min(oldNodes.size(), newNodes.size());
    auto remap = [&](std::string& id) {
        for (size_t k = 0; k < count; ++k) {
            if (oldNodes[k] && newNodes[k] && id == oldNodes[k]->GetGuid()) {
                id = newNodes[k]->GetGuid();
                // Leaving after the first match keeps an id from being replaced twice: with A to B
                // and B to C in the lists, a link to A must end at B.
                return;
            }
        }
    };
    for (InternalParentLink& link : m_internalParentLinks) remap(link.m_nodeId);
    for (GroupConnector& connector : m_connectors) {
        for (auto* list : {&connector.m_innerChildren, &connector.m_innerParents, &connector.m_outerChildren,
                           &connector.m_outerParents})
            for (GroupConnectorLink& link : *list) remap(link.m_id);
        for (auto* list : {&connector.m_innerInputs, &connector.m_outerInputs})
            for (GroupConnectorInputLink& link : *list) remap(link.m_id);
    }
    return GetNumConnectors();
}

void GroupNode::CopyConnectorsFrom(GroupNode* source, bool newIds, bool outerLinks)
{
    // Copying from itself has to be refused, since the clear below would empty the source.
    if (!source || source == this) return;
    m_connectors.clear();
    auto map = [&](std::string& id) {
        // Inner links name sub-nodes of the source, so a copy with new GUIDs has to point them at
        // its own sub-nodes. Without new ids the text is kept.
        if (newIds) id = MapSubNodeGuid(source, id);
    };
    for (const GroupConnector& from : source->m_connectors) {
        GroupConnector* to = AddConnector();
        // AddConnector has already given the copy a fresh id, which stays in place when new ids
        // are wanted.
        if (!newIds) to->m_id = from.m_id;
        to->m_name = from.m_name;
        to->m_x = from.m_x;
        to->m_y = from.m_y;
        to->m_innerChildren = from.m_innerChildren;
        to->m_innerParents = from.m_innerParents;
        to->m_innerInputs = from.m_innerInputs;
        for (auto* list : {&to->m_innerChildren, &to->m_innerParents})
            for (GroupConnectorLink& link : *list) map(link.m_id);
        for (GroupConnectorInputLink& link : to->m_innerInputs) map(link.m_id);
        // Outer links are copied without mapping, because they name nodes outside the group.
        if (outerLinks) {
            to->m_outerChildren = from.m_outerChildren;
            to->m_outerParents = from.m_outerParents;
            to->m_outerInputs = from.m_outerInputs;
        }
    }
    // The link is taken by value so that mapping it leaves the source alone. Links already present
    // here are kept, and AddInternalParentLink skips repeats.
    for (InternalParentLink link : source->m_internalParentLinks) {
        map(link.m_nodeId);
        AddInternalParentLink(link.m_nodeId, link.m_subNodeId);
    }
}

int32_t GroupNode::CopyLinksFrom(Node* source)
{
    Node::CopyLinks(this, source);
    // Points the inner links at this group's own sub-nodes; the outer lists are not touched.
    for (GroupConnector& connector : m_connectors) {
        for (auto* list : {&connector.m_innerChildren, &connector.m_innerParents})
            for (GroupConnectorLink& link : *list) link.m_id = MapSubNodeGuid(source, link.m_id);
        for (GroupConnectorInputLink& link : connector.m_innerInputs) link.m_id = MapSubNodeGuid(source, link.m_id);
    }
    return GetNumConnectors();
}

bool GroupNode::CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive)
{
    if (!Effect::CopyTo(target, newGuids, copyLinks, context, recursive)) return false;
    // Connectors follow only a recursive copy into another group. New GUIDs decide whether ids are
    // mapped, and copyLinks whether the outer lists come along.
    if (recursive && target->GetClassId() == kGroupNodeClassId)
        if (auto* group = dynamic_cast<GroupNode*>(target)) group->CopyConnectorsFrom(this, newGuids, copyLinks);
    return true;
}

// --- internal parent links ----------------------------------------------------------

void GroupNode::AddInternalParentLink(const std::string& nodeId, const std::string& subNodeId)
{
    // Keeps each pair of ids unique, so RemoveInternalParentLink is done after erasing one.
    if (!HasInternalParentLink(nodeId, subNodeId)) m_internalParentLinks.push_back({nodeId, subNodeId});
}

bool GroupNode::HasInternalParentLink(const std::string& nodeId, const std::string& subNodeId) const
{
    return std::find(m_internalParentLinks.begin(), m_internalParentLinks.end(),
                     InternalParentLink{nodeId, subNodeId}) != m_internalParentLinks.end();
}

void GroupNode::RemoveInternalParentLink(const std::string& nodeId, const std::string& subNodeId)
{
    auto found =
        std::find(m_internalParentLinks.begin(), m_internalParentLinks.end(), InternalParentLink{nodeId, subNodeId});
    if (found != m_internalParentLinks.end()) m_internalParentLinks.erase(found);
}

// --- layout, exposure ----------------------------------------------------------------

void GroupNode::FitGraphRectToSubNodes()
{
    // Sub-node 0 supplies the starting values below, so there has to be one.
    if (GetNumSubNodes() == 0) return;
    GraphRect sub = GetSubNode(0)->GetGraphRect();
    int32_t left = sub.m_left;
    int32_t top = sub.m_top;
    for (uint32_t i = 1; i < GetNumSubNodes(); ++i) {
        sub = GetSubNode(i)->GetGraphRect();
        left = std::min(left, sub.m_left);
        top = std::min(top, sub.m_top);
    }
    GraphRect rect = GetOwnGraphRect();
    if (left < rect.m_left) {
        // Moves the right edge by the same amount, so the width stays. With edges at 100 and 300
        // and a sub-node at 60, the result is 60 and 260. The old left edge is needed for this and
        // is overwritten only afterwards. Top and bottom work alike.
        rect.m_right -= rect.m_left - left;
        rect.m_left = left;
    }
    if (top < rect.m_top) {
        rect.m_bottom -= rect.m_top - top;
        rect.m_top = top;
    }
    SetGraphRect(rect);
}

void GroupNode::RemoveExposedGroups()
{
    // Index 2 is read anew on each pass because removal moves the next group into its place.
    while (GetNumGroups() > 2) {
        PropertyGroup* exposed = GetGroup(2);
        // Drops the references to the inner nodes' properties; their parent
        // groups stay the inner nodes' own.
        exposed->Clear(false);
        RemoveAndReleaseGroup(exposed);
    }
}

void GroupNode::RebuildExposedGroups()
{
    RemoveExposedGroups();
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        Node* inner = GetSubNode(i);
        std::vector<Property*> properties;
        inner->CollectProperties(properties);
        PropertyGroup* exposed = nullptr;
        for (Property* property : properties) {
            // Only properties of visible groups are exposed. The new group is created at the first
            // of them, so an inner node with none adds no empty group.
            if (!property->GetGroupVisible()) continue;
            if (!exposed) {
                exposed = new PropertyGroup();
                exposed->SetName(inner->GetName());
            }
            PropertyGroup* parent = property->GetParentGroup();
            // The exposed group gets a reference of its own, which Clear(false) gives up later.
            property->AddRef();
            exposed->AddProperty(property);
            // Restores the parent group read before AddProperty. OwnerOf depends on it, as
            // otherwise edits and requests would no longer reach the inner node.
            property->SetParentGroup(parent);
        }
        if (exposed) {
            AddGroup(exposed);
            // The node holds the group now, so the creator's reference is dropped.
            exposed->Release();
        }
    }
}

void GroupNode::ListInputNames(std::vector<std::string>& names, bool /*ownInputsOnly*/)
{
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        Node* inner = GetSubNode(i);
        // Inner inputs carry their node's name: input "Colour" of a node "Lamp" is listed as
        // "Lamp::Colour". FindInnerInputSources builds the same prefix to recognise them.
        const std::string prefix = inner->GetName() + "::";
        std::vector<std::string> all;
        inner->ListInputNames(all, false);
        std::vector<Property*> properties;
        inner->CollectProperties(properties);
        for (Property* property : properties) {
            // Inputs that belong to a property are listed only if its group is visible, in line
            // with the exposed groups.
            if (!property->GetGroupVisible()) continue;
            auto found = std::find(all.begin(), all.end(), property->GetName());
            if (found != all.end()) names.push_back(prefix + *found);
        }
        std::vector<std::string> plain;
        // The names from the second query are added without that filter.
        inner->ListInputNames(plain, true);
        for (const std::string& name : plain) names.push_back(prefix + name);
    }
    Effect::ListInputNames(names, false);
}

// Finds the nodes that feed inputs of an inner node through links stored at the group. Sources and
// names are appended in step, without clearing what the vectors held, and the result counts the
// new pairs.
int32_t GroupNode::FindInnerInputSources(Node* innerNode, const std::vector<std::string>& inputNames,
                                         std::vector<Node*>& sources, std::vector<std::string>& names)
{
    Layer* layer = GetLayer();
    if (!layer || !innerNode) return 0;
    const std::string prefix = innerNode->GetName() + "::";
    int32_t count = 0;
    for (int32_t i = 0; i < Node::GetNumInputLinks(); ++i) {
        const InputLink& link = Node::GetInputLink(i);
        for (const std::string& name : inputNames) {
            if (link.m_inputName != prefix + name) continue;
            // A link to a node that the layer does not know is passed over and not counted.
            if (Node* found = layer->FindNodeByGuid(link.m_guid)) {
                sources.push_back(found);
                // The name goes out without its prefix, as the inner node knows it.
                names.push_back(name);
                ++count;
            }
        }
    }
    return count;
}

// --- document ---------------------------------------------------------------------------

bool GroupNode::SaveExtra(SaveContext* context)
{
    // Without a stream nothing is written and the answer is false.
    Core::Stream* stream = GetSaveStream(context, kSource);
    if (!stream) return false;
    for (const InternalParentLink& link : m_internalParentLinks)
        stream->Printf("<IntPLink nodeId=\"%s\" subNodeId=\"%s\"/>\n", XmlFormat::Escape(link.m_nodeId).c_str(),
                       XmlFormat::Escape(link.m_subNodeId).c_str());
    for (const GroupConnector& connector : m_connectors) connector.Save(*stream);
    return true;
}

bool GroupNode::Save(SaveContext* context)
{
    // Exposed groups hold the inner nodes' properties, which the inner nodes
    // save themselves; written here they would overwrite the group's own
    // values on load.
    std::vector<PropertyGroup*> exposed;
    // Takes the groups out from front to back, so adding them in the same order below restores the
    // old sequence.
    while (GetNumGroups() > 2) {
        exposed.push_back(GetGroup(2));
        RemoveGroup(exposed.back()); // the reference stays with us
    }
    const bool saved = Effect::Save(context);
    // Runs whether or not saving succeeded. AddGroup gives the node its reference again, after
    // which the one held here is released.
    for (PropertyGroup* group : exposed) {
        AddGroup(group);
        group->Release();
    }
    return saved;
}

bool GroupNode::DescribeProperty(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return false;
    Node* owner = OwnerOf(property);
    // An exposed property is described by its inner node, which knows its ranges and widgets. A
    // property without an owner is treated as one of the group's own.
    if (owner && owner != this) return owner->DescribeProperty(request);
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_CHANNEL_NAMES:
        if (name == "Position" || name == "Scale") request.m_channelNames = {"X", "Y", "Z"};
        else if (name == "Rotation") request.m_channelNames = {"Pitch", "Heading", "Bank"};
        else return false;
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND: {
        PropertyGroup* parent = property->GetParentGroup();
        // All of the inherit group is shown as check boxes, found by the parent group's name.
        if (name == "Inherit Position Only" || name == "World Position Only" || name == "Inherit Time" ||
            (parent && parent->GetName() == kInherit)) {
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
            return true;
        }
        return false;
    }
    case PropertyRequest::REQUEST_DRAG_STEP: request.m_dragStep = 0.01f; return true;
    case PropertyRequest::REQUEST_ANGLE:
        if (Channels::IsRotation(name)) {
            request.m_angle = true;
            return true;
        }
        return false;
    default: return false;
    }
}

int GroupNode::OnPropertyChanged(Property* property)
{
    Node* owner = OwnerOf(property);
    // The inner node hears of an edit made through the group first; the group then applies its own
    // properties in any case once activated.
    if (owner && owner != this) owner->OnPropertyChanged(property);
    if (m_activated) ApplyProperties(GetSceneNode());
    return 0;
}

// Answers true for the three element names of groups even when the element is ignored, and false
// only for other names. A null or unrelated current node thus swallows the element without effect.
bool GroupNode::ReadDocumentElement(Node* current, const char* name, int32_t argc, const char** argv)
{
    using XmlFormat::FindAttribute;
    const bool connectorElement = strcmp(name, "GroupConnector") == 0;
    const bool linkElement = strcmp(name, "GCLink") == 0;
    const bool parentLinkElement = strcmp(name, "IntPLink") == 0;
    if (!connectorElement && !linkElement && !parentLinkElement) return false;
    auto text = [&](const char* attribute) -> const char* { return FindAttribute(argc, argv, attribute); };
    // The instance is tested first and rules out the group, so just one of the two pointers is set
    // after the check below.
    auto* instance = dynamic_cast<GroupNodeInstance*>(current);
    auto* group = instance ? nullptr : dynamic_cast<GroupNode*>(current);
    if (!instance && !group) return true;
    if (connectorElement) {
        if (instance) {
            instance->AddConnectorInstance()->m_id = text("id") ? text("id") : "";
            return true;
        }
        GroupConnector* connector = group->AddConnector();
        // The stored id replaces the one AddConnector made up; an absent attribute leaves the
        // default in place.
        if (const char* v = text("id")) connector->m_id = v;
        if (const char* v = text("name")) connector->m_name = v;
        if (const char* v = text("x")) connector->m_x = XmlFormat::ReadInt(v);
        if (const char* v = text("y")) connector->m_y = XmlFormat::ReadInt(v);
        return true;
    }
    if (parentLinkElement) {
        // Internal parent links are read for groups only; an instance skips them.
        if (group && text("nodeId")) group->AddInternalParentLink(text("nodeId"), text("subNodeId") ? text("subNodeId") : "");
        return true;
    }
    if (!text("mode") || !text("id")) return true;
    // A mode outside 0 to 5, such as -1, matches no list and is dropped by AddLink and
    // AddOuterLink.
    const int32_t mode = XmlFormat::ReadInt(text("mode"), -1);
    const std::string id = text("id");
    const std::string childId = text("childId") ? text("childId") : "";
    std::string inputName;
    // Stays null if the attribute is absent, which lets the link functions tell a missing input
    // name from an empty one.
    const std::string* input = nullptr;
    if (const char* v = text("inputName")) {
        inputName = v;
        input = &inputName;
    }
    if (instance) {
        // Links belong to the connector read last, so their order in the document counts. One that
        // comes before any connector is dropped here without a message.
        if (instance->GetNumConnectorInstances() > 0)
            instance->GetConnectorInstance(instance->GetNumConnectorInstances() - 1)->AddOuterLink(mode, id, childId, input);
        return true;
    }
    if (group->GetNumConnectors() == 0) {
        TESS_LOG(2, "Application\\DocumentLoader", "groupNode->GetNumConnectors()") << "";
        return true;
    }
    group->GetConnector(group->GetNumConnectors() - 1)->AddLink(mode, id, childId, input);
    return true;
}

// Gives the group behind a node, be it the group itself or the source of an instance, and null for
// everything else.
GroupNode* FindGroupOf(Node* node, GroupNodeInstance** instance)
{
    // Cleared first, so no early return leaves an old pointer with the caller. It is set only for
    // an instance whose source is a group.
    if (instance) *instance = nullptr;
    if (!node) return nullptr;
    if (node->IsInstance()) {
        auto* groupInstance = dynamic_cast<GroupNodeInstance*>(node);
        Node* source = node->GetSourceNode();
        if (!source || source->GetClassId() != kGroupNodeClassId) return nullptr;
        if (instance) *instance = groupInstance;
        return dynamic_cast<GroupNode*>(source);
    }
    return node->GetClassId() == kGroupNodeClassId ? dynamic_cast<GroupNode*>(node) : nullptr;
}

} // namespace Tessarine::FXBase
