// Objects: construction, class data, preserved raw data, hierarchy, tags,
// caches, copying and cloning, and the object list.
#include "sdk/c4dfile/BaseObject.h"

#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Host.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{
constexpr const char* kObjectSource = "source\\c4d_file";
} // namespace

// ---------------------------------------------------------------- RootObject

void RootObject::SetOwnerObject(BaseObject* owner)
{
    // The owner is stored twice on purpose: m_ownerObject keeps the object's own type for
    // GetOwnerObject, which BaseObject::GetUp uses to find a parent, while SetOwner informs the
    // base list. Setting just one would let the two answers drift apart.
    m_ownerObject = owner;
    SetOwner(owner);
}

BaseObject* RootObject::GetFirstObject() const
{
    return dynamic_cast<BaseObject*>(GetFirst());
}

BaseList2D* RootObject::AllocElement(int32_t type)
{
    GeListNode* node = GetHost().AllocElement(type);
    if (node == nullptr) return nullptr;
    // The host may build a node that is not a list element. It is deleted here because the caller
    // gets only the null, and the check is also what makes the static_cast below valid.
    if (!node->IsBaseList()) {
        delete node;
        return nullptr;
    }
    return static_cast<BaseList2D*>(node);
}

// Handles one chunk of an object list. Ids other than the three fixed ones are taken as element
// types, so the chunk id itself selects the class to build. False for an id without an element
// class means that nothing of the chunk has been read here.
bool RootObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr) return false;
    switch (chunkId) {
    case kChunkRootList: return RootList2D::Read(file, chunkId, level);
    case kChunkObjectListContents:
        ReadObject(file, false);
        return true;
    case kChunkNodeRecord: return file->SkipToChunkEnd();
    default: break;
    }
    BaseList2D* member = AllocElement(chunkId);
    if (member == nullptr) return false;
    if (!member->ReadObject(file, false)) {
        delete member;
        // The member's chunk was read to its end or the file failed:
        // nothing is left to skip.
        return true;
    }
    // The member is linked in only after its read succeeded, so a half-read element never enters
    // the list. From here on the list holds it, and it learns its document from the file.
    InsertLast(member);
    member->SetDocument(file->GetDocument());
    return true;
}

// ---------------------------------------------------------------- BaseObject

BaseObject::BaseObject()
    : BaseObject(5154)
{
}

// The tag list and child list are both tied to this object at once. A child finds its parent
// through its list's owner object, so without SetOwnerObject GetUp would answer null for every
// child.
BaseObject::BaseObject(int32_t type)
    : BaseList4D(type)
{
    m_tags.SetOwner(this);
    if (RootObject* children = GetHost().NewRootObject()) {
        m_children = children;
        children->SetOwnerObject(this);
    }
}

BaseObject::~BaseObject()
{
    FreeUnknownData();
    // The cache lists and the class data are held by raw pointers and belong to this object. Each
    // pointer is cleared right after its delete, so that code reached during the rest of the
    // teardown finds null and not a dead object.
    delete m_primaryCache;
    m_primaryCache = nullptr;
    delete m_secondaryCache;
    m_secondaryCache = nullptr;
    delete m_nodeData;
    m_nodeData = nullptr;
    m_document = nullptr;
    m_owner = nullptr;
    m_tags.FlushAll();
}

int32_t BaseObject::GetStoredType() const
{
    return m_nodeData != nullptr ? m_nodeData->GetStoredType() : 5154;
}

bool BaseObject::Execute()
{
    return m_nodeData != nullptr && m_nodeData->Execute();
}

void BaseObject::SetNodeData(NodeData* data)
{
    // Passing the data object already held must not delete it, since the same pointer is stored
    // again on the next line. Passing null simply drops the current one.
    if (m_nodeData != data) delete m_nodeData;
    m_nodeData = data;
}

bool BaseObject::AttachNodeData(NodeData* data)
{
    if (data == nullptr) return false;
    SetNodeData(data);
    // The back link is set before Init runs, so Init can already reach its object. When Init
    // refuses, both the new data and any earlier data are gone, and the caller must not touch or
    // delete the pointer it passed. A null argument is different: it returns false and keeps the
    // existing data.
    data->SetNode(this);
    if (data->Init()) return true;
    delete m_nodeData;
    m_nodeData = nullptr;
    return false;
}

NodeData* BaseObject::NewNodeData(int32_t type, int32_t& known)
{
    return DefaultNodeData(type, known);
}

void BaseObject::FreeUnknownData()
{
    HostFree(m_unknownData);
    m_unknownDataSize = 0;
}

bool BaseObject::SetUnknownData(const void* bytes, int32_t size, int32_t level)
{
    FreeUnknownData();
    m_unknownDataLevel = level;
    if (bytes == nullptr || size <= 0) return true;
    m_unknownData = HostAlloc(size);
    if (m_unknownData == nullptr) return false;
    std::memcpy(m_unknownData, bytes, static_cast<size_t>(size));
    m_unknownDataSize = size;
    return true;
}

// The parent is not stored in the object; it is derived from the list that holds it. The result is
// null for an object in no list, in a list that is not a RootObject, or in one without an owner
// object.
BaseObject* BaseObject::GetUp() const
{
    const auto* list = dynamic_cast<const RootObject*>(GetOwnerList());
    return list != nullptr ? list->GetOwnerObject() : nullptr;
}

RootObject* BaseObject::GetChildObjects() const
{
    return dynamic_cast<RootObject*>(m_children);
}

BaseObject* BaseObject::GetDown() const
{
    return dynamic_cast<BaseObject*>(GetFirstChild());
}

// Null marks the end of the siblings, but also a sibling that is not a BaseObject, so a loop built
// on this call stops at such a node.
BaseObject* BaseObject::GetNextObject() const
{
    return dynamic_cast<BaseObject*>(GetNext());
}

// On false the child has not been linked and still belongs to the caller, which is why Clone
// deletes its child copy in that case.
bool BaseObject::InsertChildLast(BaseObject* child)
{
    if (child == nullptr) return false;
    RootObject* children = GetChildObjects();
    if (children == nullptr) {
        children = GetHost().NewRootObject();
        if (children == nullptr) return false;
        SetChildren(children);
        children->SetOwnerObject(this);
    }
    children->InsertLast(child);
    child->SetDocument(m_document);
    return true;
}

BaseList2D* BaseObject::GetFirstTag() const
{
    return m_tags.GetFirst();
}

BaseList2D* BaseObject::FindTag(int32_t type) const
{
    // List order decides: a plug-in tag that answers for the type is returned ahead of a later tag
    // whose own type matches exactly.
    for (BaseList2D* tag = m_tags.GetFirst(); tag != nullptr; tag = tag->GetNext()) {
        const int32_t tagType = tag->GetType();
        if (tagType == type) return tag;
        if (tagType == 5691 && tag->IsInstanceOf(type)) return tag;
    }
    return nullptr;
}

bool BaseObject::IsProtected() const
{
    return FindTag(kProtectionTagType) != nullptr;
}

BaseObject* BaseObject::GetPrimaryCache() const
{
    return m_primaryCache != nullptr ? m_primaryCache->GetFirstObject() : nullptr;
}

BaseObject* BaseObject::GetSecondaryCache() const
{
    return m_secondaryCache != nullptr ? m_secondaryCache->GetFirstObject() : nullptr;
}

void BaseObject::SetPrimaryCacheList(RootObject* list)
{
    // Setting the list already held has to be a no-op, because the delete below would otherwise
    // destroy the list about to be stored.
    if (list == m_primaryCache) return;
    delete m_primaryCache;
    m_primaryCache = list;
    if (list != nullptr) list->SetOwnerObject(this);
}

void BaseObject::SetSecondaryCacheList(RootObject* list)
{
    if (list == m_secondaryCache) return;
    delete m_secondaryCache;
    m_secondaryCache = list;
    if (list != nullptr) list->SetOwnerObject(this);
}

// Copies in stages: class data or preserved raw bytes, then the base element, then tags, then the
// plain fields. A failure part way returns false and leaves the destination partly changed, so the
// caller should discard it, as Clone does. Differing types are reported but do not stop the copy.
bool BaseObject::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* dest = dynamic_cast<BaseObject*>(destination);
    if (dest == nullptr) return false;
    if (dest == this) return true;
    if (dest->m_type != m_type) ReportFailure(11524, kObjectSource);
    if (m_nodeData != nullptr) {
        if (dest->m_type != m_type) {
            ReportFailure(11531, kObjectSource);
            // The class data built below is chosen by this object's type, so the destination takes
            // that type over first and stays in agreement with its data.
            dest->m_type = GetType();
        }
        delete dest->m_nodeData;
        dest->m_nodeData = nullptr;
        int32_t known = 0;
        // The destination gets a newly built data object, linked and initialised before the values
        // are copied into it, so that Init cannot overwrite copied values. For a type without
        // known class data, the destination ends up with none.
        NodeData* fresh = NewNodeData(GetType(), known);
        if (fresh != nullptr && known != 0) {
            fresh->SetNode(dest);
            dest->SetNodeData(fresh);
            if (!fresh->Init()) {
                // SetNodeData(nullptr) also deletes the refused data object, which the destination
                // already owns at this point.
                dest->SetNodeData(nullptr);
                return false;
            }
            m_nodeData->CopyTo(fresh, flags, table);
        } else {
            delete fresh;
        }
    } else {
        dest->FreeUnknownData();
        dest->m_unknownDataLevel = m_unknownDataLevel;
        if (m_unknownDataSize > 0 && m_unknownData != nullptr) {
            dest->m_unknownData = HostAlloc(m_unknownDataSize);
            if (dest->m_unknownData == nullptr) return false;
            std::memcpy(dest->m_unknownData, m_unknownData, static_cast<size_t>(m_unknownDataSize));
            dest->m_unknownDataSize = m_unknownDataSize;
        }
    }
    if (!BaseList2D::CopyTo(destination, flags, table)) return false;
    if (!m_tags.CopyWithTranslation(&dest->m_tags, flags, table)) return false;
    if (dest->GetType() != GetType() && (flags & kCopyNoShaders) == 0) ReportFailure(11579, kObjectSource);

    dest->m_displayColor = m_displayColor;
    dest->m_displayColorMode = m_displayColorMode;
    dest->m_setting909 = m_setting909;
    dest->m_vector912 = m_vector912;
    dest->m_setting913 = m_setting913;
    dest->m_setting901 = m_setting901;
    dest->m_setting902 = m_setting902;
    dest->m_setting906 = m_setting906;
    dest->m_auxMatrix = m_auxMatrix;
    dest->m_frozenFlags = m_frozenFlags;
    dest->m_rotationMatrix = m_rotationMatrix;
    dest->m_frozenRotMatrix = m_frozenRotMatrix;
    dest->m_frozenRotInverse = m_frozenRotInverse;
    dest->m_relPos = m_relPos;
    dest->m_relScale = m_relScale;
    dest->m_relRot = m_relRot;
    dest->m_frozenPos = m_frozenPos;
    dest->m_frozenScale = m_frozenScale;
    dest->m_frozenRot = m_frozenRot;
    dest->m_absPos = m_absPos;
    dest->m_absRot = m_absRot;
    dest->m_absScale = m_absScale;
    dest->m_rotationOrder = m_rotationOrder;
    // The cached local matrix is not among the copied fields. Marking it dirty makes the
    // destination rebuild it from the copied values on its next use.
    dest->m_matrixDirty = 1;
    return true;
}

// Builds a new object, copies this one into it and then clones the children recursively, passing
// the same translation table down. If any descendant fails, the whole partial copy is deleted and
// null is returned, so a caller never receives an incomplete tree.
BaseList2D* BaseObject::Clone(int32_t flags, TransArray* table)
{
    BaseObject* copy = AllocObject(GetType());
    if (copy == nullptr) return nullptr;
    // Tags that a newly allocated object may already carry are removed, so that they cannot mix
    // with the copied ones.
    copy->m_tags.FlushAll();
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    if ((flags & kCopyNoChildShaders) != 0) return copy;
    for (BaseObject* child = GetDown(); child != nullptr; child = child->GetNextObject()) {
        auto* childCopy = dynamic_cast<BaseObject*>(child->Clone(flags & ~kCopyNoChildShaders, table));
        if (childCopy == nullptr || !copy->InsertChildLast(childCopy)) {
            delete childCopy;
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

} // namespace Tessarine::c4dfile
