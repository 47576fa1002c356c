#include "sdk/fbx/scene/FbxPose.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>
#include <new>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxPose, Pose);

namespace {

// Answered for matrix requests out of range; every pose construction puts it back to the identity.
FbxMatrix4x4 gPoseIdentity;

// The flag the "Nodes" property carries from its creation on.
constexpr uint32_t kPoseNodesFlag = 64;

void DeleteEntry(FbxPoseEntry* entry)
{
    if (entry == nullptr) return;
    entry->~FbxPoseEntry();
    MemRelease(entry);
}

// The node among the sources of a pose's "Nodes", connected when it is not yet: false when the connection cannot
// be made (the connection lists could not grow).
bool LinkPoseNode(FbxObjectProperty& nodes, FbxNode* node)
{
    if (node == nullptr) return true;
    nodes.ConnectSrcObject(node);
    return nodes.IsConnectedSrcObject(node);
}

FbxScene* SceneOf(FbxObject* document)
{
    return (document != nullptr && document->Is(FbxScene::StaticClassId())) ? static_cast<FbxScene*>(document)
                                                                            : nullptr;
}

} // namespace

FbxPose* FbxPose::Cast(FbxObject* object)
{
    return (object && object->Is(StaticClassId())) ? static_cast<FbxPose*>(object) : nullptr;
}

const FbxPose* FbxPose::Cast(const FbxObject* object)
{
    return (object && object->Is(StaticClassId())) ? static_cast<const FbxPose*>(object) : nullptr;
}

FbxPose::FbxPose(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxPose::~FbxPose()
{
    // Teardown normally destroyed them; a pose freed without one must not leak its entries.
    DestroyEntries();
}

void FbxPose::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mKind = 'r';
    mStaleLinks = false;
    gPoseIdentity.AssignIdentity();
}

void FbxPose::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    Nodes.StaticInit(this, "Nodes", FbxDataTypeHandle(FbxDataTypeIndex::Object), nullptr, force, kPoseNodesFlag);
}

void FbxPose::Teardown(bool recursive)
{
    DestroyEntries();
    FbxObject::Teardown(recursive);
}

const char* FbxPose::GetTypeName() const { return mKind == 'r' ? "RestPose" : "BindPose"; }

void FbxPose::DestroyEntries() { mEntries.DeleteAll(); }

FbxObject& FbxPose::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const FbxPose& source = static_cast<const FbxPose&>(other);
    mKind = source.mKind == 'b' ? 'b' : 'r';
    source.RelinkIfStale();
    for (const FbxPoseEntry* entry : source.mEntries) {
        if (entry == nullptr || entry->node == nullptr) continue;
        // The look-up sees this pose's own nodes as they are: an entry whose node pointer had already been dropped
        // would let a node this pose holds be appended a second time, and the relink below would then leave an
        // entry without a node.
        int32_t index = -1;
        LocateNode(entry->node, entry->matrix, index);
        if (index < 0) AppendEntry(entry->node, entry->matrix, entry->local);
    }
    // A clone may have redirected "Nodes" to cloned nodes: the next access takes the nodes from there.
    mStaleLinks = true;
    return *this;
}

// ---- entries ----

void FbxPose::RelinkIfStale() const
{
    if (mStaleLinks) RelinkNodes();
}

void FbxPose::RelinkNodes() const
{
    const FbxObjectQuery nodes = FbxObjectQuery::ObjectType(FbxNode::StaticClassId());
    const int32_t available = Nodes.GetSrcObjectCountMatching(nodes);
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        FbxObject* source = i < available ? Nodes.GetSrcObjectMatching(nodes, i) : nullptr;
        if (mEntries[i] != nullptr) mEntries[i]->node = FbxNode::Cast(source);
    }
    mStaleLinks = false;
}

int32_t FbxPose::AppendEntry(FbxNode* node, const FbxMatrix4x4& matrix, bool local)
{
    FbxPoseEntry* entry = mEntries.AddNew(FbxPoseEntry{matrix, local, node});
    if (entry == nullptr) return -1;
    const int32_t index = mEntries.GetCount() - 1;
    // A node's teardown finds the poses that hold it through this connection: an entry kept without it would
    // outlive its node.
    if (!LinkPoseNode(Nodes, node)) {
        mEntries.RemoveAt(index);
        DeleteEntry(entry);
        return -1;
    }
    mStaleLinks = false;
    return index;
}

bool FbxPose::LocateNode(const FbxNode* node, const FbxMatrix4x4& matrix, int32_t& index) const
{
    index = -1;
    RelinkIfStale();
    if (node == nullptr) return true;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        const FbxPoseEntry* entry = mEntries[i];
        if (entry == nullptr || entry->node != node) continue;
        index = i;
        return entry->matrix == matrix;
    }
    return true;
}

bool FbxPose::LocateNodeAcrossBindPoses(const FbxNode* node, const FbxMatrix4x4& matrix, int32_t& index) const
{
    if (IsBindPose() && GetManager() != nullptr) {
        FbxManager* manager = GetManager();
        for (int32_t d = 0; d < manager->DocumentCount(); ++d) {
            FbxScene* scene = SceneOf(manager->DocumentAt(d));
            if (scene == nullptr) continue;
            for (int32_t p = 0; p < scene->GetPoseCount(); ++p) {
                const FbxPose* pose = Cast(scene->GetPose(p));
                if (pose == nullptr || pose == this || !pose->IsBindPose()) continue;
                int32_t ignored = -1;
                if (!pose->LocateNode(node, matrix, ignored)) return false;
            }
        }
    }
    return LocateNode(node, matrix, index);
}

int32_t FbxPose::Add(FbxNode* node, const FbxMatrix4x4& matrix, bool localMatrix, bool allowMultiple)
{
    if (node == nullptr) return -1;
    int32_t index = -1;
    if (allowMultiple) {
        LocateNode(node, matrix, index);
    } else if (!LocateNodeAcrossBindPoses(node, matrix, index)) {
        return -1;
    }
    if (index >= 0) return index;
    return AppendEntry(node, matrix, localMatrix);
}

void FbxPose::Remove(int32_t index)
{
    RelinkIfStale();
    if (index < 0 || index >= mEntries.GetCount()) return;
    FbxPoseEntry* entry = mEntries[index];
    mEntries.RemoveAt(index);
    DeleteEntry(entry);
    Nodes.DisconnectAllSrcObject();
    // An entry whose node cannot be connected again is dropped, as one that could not be added is.
    for (int32_t i = 0; i < mEntries.GetCount();) {
        FbxPoseEntry* remaining = mEntries[i];
        if (remaining != nullptr && !LinkPoseNode(Nodes, remaining->node)) {
            mEntries.RemoveAt(i);
            DeleteEntry(remaining);
            continue;
        }
        ++i;
    }
}

FbxNode* FbxPose::GetNode(int32_t index) const
{
    RelinkIfStale();
    if (index < 0 || index >= mEntries.GetCount() || mEntries[index] == nullptr) return nullptr;
    return mEntries[index]->node;
}

const FbxMatrix4x4& FbxPose::GetMatrix(int32_t index) const
{
    RelinkIfStale();
    if (index < 0 || index >= mEntries.GetCount() || mEntries[index] == nullptr) return gPoseIdentity;
    return mEntries[index]->matrix;
}

bool FbxPose::IsLocalMatrix(int32_t index) const
{
    RelinkIfStale();
    if (index < 0 || index >= mEntries.GetCount() || mEntries[index] == nullptr) return false;
    return mEntries[index]->local;
}

FbxPoseEntry* FbxPose::GetEntry(int32_t index)
{
    RelinkIfStale();
    if (index < 0 || index >= mEntries.GetCount()) return nullptr;
    return mEntries[index];
}

FbxNameRecord FbxPose::GetNodeName(int32_t index) const
{
    const FbxNode* node = GetNode(index);
    if (node == nullptr) return FbxNameRecord();
    FbxNameRecord record(node->GetInitialName());
    record.SetCurrentName(node->GetName());
    record.SetNameSpace(node->GetNameRecord().GetNameSpace());
    return record;
}

int32_t FbxPose::Find(const FbxNode* node) const
{
    RelinkIfStale();
    if (node == nullptr) return -1;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        if (mEntries[i] != nullptr && mEntries[i]->node == node) return i;
    }
    return -1;
}

int32_t FbxPose::FindByName(const FbxNameRecord& name, int32_t compareFlags) const
{
    RelinkIfStale();
    const bool initial = (compareFlags & eInitialNameCompare) != 0;
    const bool current = (compareFlags & eCurrentNameCompare) != 0;
    if (!initial && !current) return -1;
    const char* wantedInitial = StripNamePrefix(name.GetInitialName());
    const char* wantedCurrent = StripNamePrefix(name.GetCurrentName());
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        const FbxNode* node = mEntries[i] != nullptr ? mEntries[i]->node : nullptr;
        if (node == nullptr) continue;
        if (initial && std::strcmp(StripNamePrefix(node->GetInitialName()), wantedInitial) == 0) return i;
        if (current && std::strcmp(StripNamePrefix(node->GetName()), wantedCurrent) == 0) return i;
    }
    return -1;
}

// ---- look-ups across scenes ----

bool FbxPose::FindPosesOfNodeByKind(int32_t kind, FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                    FbxDynArray<int32_t>& indices)
{
    if (scene == nullptr || node == nullptr) return false;
    bool found = false;
    for (int32_t p = 0; p < scene->GetPoseCount(); ++p) {
        FbxPose* pose = Cast(scene->GetPose(p));
        if (pose == nullptr) continue;
        const bool matches = kind == eAnyPose || (kind == eBindPoseOnly && pose->IsBindPose())
                             || (kind == eRestPoseOnly && pose->IsRestPose());
        if (!matches) continue;
        const int32_t index = pose->Find(node);
        if (index < 0) continue;
        poses.Add(pose);
        indices.Add(index);
        found = true;
    }
    return found;
}

namespace {

bool FindInManagerScenes(int32_t kind, FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                         FbxDynArray<int32_t>& indices)
{
    if (manager == nullptr || node == nullptr) return false;
    bool found = false;
    for (int32_t d = 0; d < manager->DocumentCount(); ++d) {
        if (FbxScene* scene = SceneOf(manager->DocumentAt(d))) {
            found = FbxPose::FindPosesOfNodeByKind(kind, scene, node, poses, indices) || found;
        }
    }
    return found;
}

} // namespace

bool FbxPose::FindPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                              FbxDynArray<int32_t>& indices)
{
    return FindInManagerScenes(eAnyPose, manager, node, poses, indices);
}

bool FbxPose::FindPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                     FbxDynArray<int32_t>& indices)
{
    return FindPosesOfNodeByKind(eAnyPose, scene, node, poses, indices);
}

bool FbxPose::FindBindPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                  FbxDynArray<int32_t>& indices)
{
    return FindInManagerScenes(eBindPoseOnly, manager, node, poses, indices);
}

bool FbxPose::FindBindPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                         FbxDynArray<int32_t>& indices)
{
    return FindPosesOfNodeByKind(eBindPoseOnly, scene, node, poses, indices);
}

bool FbxPose::FindRestPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                  FbxDynArray<int32_t>& indices)
{
    return FindInManagerScenes(eRestPoseOnly, manager, node, poses, indices);
}

bool FbxPose::FindRestPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                         FbxDynArray<int32_t>& indices)
{
    return FindPosesOfNodeByKind(eRestPoseOnly, scene, node, poses, indices);
}

void FbxPose::RemoveNodeFromPoses(FbxNode* node)
{
    // While the manager destroys everything at once the poses may already be gone.
    if (node == nullptr || IsTeardownSuspended()) return;
    // Every pose that holds the node has it among the sources of its "Nodes": the node's destinations name them
    // all, those of the manager's scenes and any other. Each removal reconnects, so the destinations are searched
    // again after each pose; no list is made, which could fail to grow and leave a pose pointing at the node.
    const FbxObjectProperty& root = node->RootProperty();
    for (;;) {
        FbxPose* holder = nullptr;
        const int32_t count = root.GetDstCount();
        for (int32_t i = 0; i < count && holder == nullptr; ++i) {
            const FbxObjectProperty destination = root.GetDst(i);
            FbxPose* pose = Cast(destination.GetOwnerObject());
            if (pose != nullptr && destination == pose->Nodes && pose->Find(node) >= 0) holder = pose;
        }
        if (holder == nullptr) return;
        for (int32_t index = holder->Find(node); index >= 0; index = holder->Find(node)) holder->Remove(index);
    }
}

} // namespace Tessarine::fbx
