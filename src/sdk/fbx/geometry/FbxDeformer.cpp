/*
 * Implements the two base classes of the deformer family and the connection helpers their code
 * shares. Ownership is expressed through connections on an object's root property: the helpers
 * filter sources or destinations by class there, so no separate list has to be kept in step.
 * FbxGeometry reads its deformers through these helpers and registers their clones in the clone
 * set.
 */
#include "sdk/fbx/geometry/FbxDeformer.h"

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxStringList.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxDeformer, Deformer);
FBX_IMPLEMENT_CLASS(FbxSubDeformer, SubDeformer);

FbxDeformer::FbxDeformer(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

void FbxDeformer::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // The flag starts false even when cloneSource is given; nothing is read from the source here.
    mMultiLayer = false;
}

void FbxDeformer::GetTypeFlags(FbxStringList& out) const { (void)out; }

// FbxGeometry takes eUnknown as "no filter", so a deformer that keeps this answer is found only by
// the untyped lookups.
int32_t FbxDeformer::GetDeformerType() const { return eUnknown; }

FbxSubDeformer::FbxSubDeformer(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

void FbxSubDeformer::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mMultiLayer = false;
}

void FbxSubDeformer::GetTypeFlags(FbxStringList& out) const { (void)out; }

int32_t FbxSubDeformer::GetSubDeformerType() const { return eUnknown; }

int32_t FbxDeformSrcCount(const FbxObject& object, const FbxClassHandle& classId)
{
    return object.RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
}

FbxObject* FbxDeformSrcAt(const FbxObject& object, const FbxClassHandle& classId, int32_t index)
{
    // Only negative indexes are caught here; one past the end goes on to the query.
    if (index < 0) return nullptr;
    return object.RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(classId), index);
}

FbxObject* FbxDeformDstAt(const FbxObject& object, const FbxClassHandle& classId, int32_t index)
{
    if (index < 0) return nullptr;
    return object.RootProperty().GetDstObjectMatching(FbxObjectQuery::ObjectType(classId), index);
}

bool FbxDeformSetOnlyDestination(FbxObject& object, const FbxClassHandle& classId, FbxObject* target)
{
    FbxObject* current = FbxDeformDstAt(object, classId, 0);
    if (current != nullptr && current == target) return true;
    // Only the destination at index 0 is replaced, which suffices while the object has at most one
    // of the class.
    if (current != nullptr) object.RootProperty().DisconnectDstObject(current);
    if (target == nullptr) return true;
    return object.RootProperty().ConnectDstObject(target);
}

void FbxDeformRecordClone(void* cloneSet, const FbxObject* original, FbxObject* clone)
{
    if (cloneSet == nullptr || original == nullptr) return;
    FbxCloneSetEntry entry(FbxCloneManager::kConnectToOriginal, FbxCloneManager::kConnectToExternalDestinations, 0);
    entry.clone = clone;
    FbxCloneManager::Insert(*static_cast<FbxCloneManager::CloneSet*>(cloneSet), original, entry);
}

} // namespace Tessarine::fbx
