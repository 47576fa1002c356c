/*
 * Keeps the outer children, outer parents and outer inputs that belong to this instance alone, in
 * records matched to the source group's connectors by id. A link call first looks up the source
 * group and does nothing when there is none. Adding sends inner links on to the group and stores
 * outer ones here; removing and asking try the instance's own lists first and fall back to the
 * group. The records travel with the node through CopyTo and SaveExtra.
 */
#include "fxbase/effect/GroupNodeInstance.h"

#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/effect/GroupNode.h"

namespace Tessarine::FXBase {

namespace {

const char* const kGroupNodeInstanceSource = "Effect\\GroupNodeInstance";

// A null record gives an empty id, which is how a link to the node itself, rather than to one of
// its sub-node records, is stored.
std::string GroupNodeInstanceRecordId(Node* node, Node::ChildNode* record)
{
    return record ? node->GetChildNodeId(record) : std::string();
}

} // namespace

// Null when there is no source or the source is not itself a group, for example when it is another
// group instance; the link calls then change nothing.
GroupNode* GroupNodeInstance::GetSourceGroup() const
{
    return dynamic_cast<GroupNode*>(GetSourceNode());
}

Node::GraphRect GroupNodeInstance::GetGraphRect() const
{
    GraphRect rect = Node::GetGraphRect();
    rect.m_left -= 8;
    rect.m_right += 8;
    rect.m_bottom += 8;
    return rect;
}

GroupConnectorInstance* GroupNodeInstance::FindConnectorInstance(const std::string& id)
{
    for (GroupConnectorInstance& record : m_connectors)
        if (record.m_id == id) return &record;
    return nullptr;
}

// The new record has no id until the caller sets one. Growing the vector may move the records, so
// pointers and references taken earlier can become invalid.
GroupConnectorInstance* GroupNodeInstance::AddConnectorInstance()
{
    m_connectors.emplace_back();
    return &m_connectors.back();
}

GroupConnectorInstance* GroupNodeInstance::GetConnectorInstance(int32_t index)
{
    return index >= 0 && index < GetNumConnectorInstances() ? &m_connectors[size_t(index)] : nullptr;
}

GroupConnectorInstance& GroupNodeInstance::FindOrAddConnectorInstance(const std::string& id)
{
    if (GroupConnectorInstance* found = FindConnectorInstance(id)) return *found;
    GroupConnectorInstance* record = AddConnectorInstance();
    record->m_id = id;
    return *record;
}

void GroupNodeInstance::CopyConnectorInstancesFrom(const GroupNodeInstance& source)
{
    if (&source != this) m_connectors = source.m_connectors;
}

bool GroupNodeInstance::IsLinkedToConnector(const std::string& connectorId, Node* node, ChildNode* record)
{
    GroupNode* group = GetSourceGroup();
    if (!group) return false;
    // The own lists are matched by the node's GUID, so they are skipped for a null node.
    if (GroupConnectorInstance* own = node ? FindConnectorInstance(connectorId) : nullptr) {
        const std::string childId = GroupNodeInstanceRecordId(node, record);
        if (GroupConnectorLinks::Find(own->m_outerChildren, node->GetGuid(), childId) >= 0 ||
            GroupConnectorLinks::Find(own->m_outerParents, node->GetGuid(), childId) >= 0)
            return true;
    }
    return group->IsLinkedToConnector(connectorId, node, record);
}

void GroupNodeInstance::AddConnectorLink(const std::string& connectorId, Node* node, ChildNode* record,
                                         const std::string& childId, bool upstream, bool outer)
{
    GroupNode* group = GetSourceGroup();
    // The connector must exist in the group before a record is made; otherwise the instance would
    // gather links under an id that no connector has.
    if (!group || !node || !group->FindConnector(connectorId)) return;
    if (!outer) {
        group->AddConnectorLink(connectorId, node, record, childId, upstream, false);
        return;
    }
    GroupConnectorInstance& own = FindOrAddConnectorInstance(connectorId);
    auto& list = upstream ? own.m_outerParents : own.m_outerChildren;
    // A given record decides the child id; childId counts when record is null.
    list.push_back({node->GetGuid(), record ? GroupNodeInstanceRecordId(node, record) : childId});
}

void GroupNodeInstance::AddConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                              const std::string& inputName, bool outer)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node || !group->FindConnector(connectorId)) return;
    if (!outer) {
        group->AddConnectorInputLink(connectorId, node, record, inputName, false);
        return;
    }
    FindOrAddConnectorInstance(connectorId)
        .m_outerInputs.push_back({node->GetGuid(), GroupNodeInstanceRecordId(node, record), std::string(), inputName});
}

void GroupNodeInstance::RemoveConnectorLink(const std::string& connectorId, Node* node, const std::string& childId)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node) return;
    if (GroupConnectorInstance* own = FindConnectorInstance(connectorId)) {
        // The search stops at the first own list that reports a removal, so the group's lists,
        // which other instances share, stay as they are when the link was this instance's own.
        if (GroupConnectorLinks::Remove(own->m_outerChildren, node->GetGuid(), childId) ||
            GroupConnectorLinks::Remove(own->m_outerParents, node->GetGuid(), childId))
            return;
    }
    group->RemoveConnectorLink(connectorId, node, childId);
}

void GroupNodeInstance::RemoveConnectorInputLink(const std::string& connectorId, Node* node, ChildNode* record,
                                                 const std::string& inputName)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node) return;
    if (GroupConnectorInstance* own = FindConnectorInstance(connectorId)) {
        if (GroupConnectorLinks::RemoveInput(own->m_outerInputs, node->GetGuid(), GroupNodeInstanceRecordId(node, record), inputName))
            return;
    }
    group->RemoveConnectorInputLink(connectorId, node, record, inputName);
}

bool GroupNodeInstance::CopyTo(Node* target, bool newGuids, bool copyLinks, void* context, bool recursive)
{
    if (!Instance::CopyTo(target, newGuids, copyLinks, context, recursive)) return false;
    // A target of another type still counts as copied; it just receives no connector records.
    if (auto* other = dynamic_cast<GroupNodeInstance*>(target)) other->CopyConnectorInstancesFrom(*this);
    return true;
}

bool GroupNodeInstance::SaveExtra(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kGroupNodeInstanceSource);
    if (!stream) return false;
    for (const GroupConnectorInstance& record : m_connectors) record.Save(*stream);
    return true;
}

} // namespace Tessarine::FXBase
