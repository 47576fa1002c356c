#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"

namespace Tessarine::fbx {

// Base of the objects that deform a geometry (skins, blend shapes, vertex caches): a deformer is a source of the
// geometry it acts on.
class FbxDeformer : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxDeformer);

    // Deformer kinds, as GetDeformerType answers them.
    enum EDeformerType : int32_t { eUnknown = 0, eSkin = 1, eBlendShape = 2, eVertexCache = 3 };

    void ConstructProperties(const FbxObject* cloneSource) override;
    void GetTypeFlags(FbxStringList& out) const override;
    virtual int32_t GetDeformerType() const;

    // "MultiLayer" of the FBX files.
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    friend class FbxObject;
    FbxDeformer(FbxManager* manager, const char* name);

private:
    bool mMultiLayer = false;
};

// Base of the parts a deformer is made of (skin clusters, blend-shape channels): a sub-deformer is a source of its
// deformer.
class FbxSubDeformer : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxSubDeformer);

    // Sub-deformer kinds, as GetSubDeformerType answers them.
    enum ESubDeformerType : int32_t { eUnknown = 0, eCluster = 1, eBlendShapeChannel = 2 };

    void ConstructProperties(const FbxObject* cloneSource) override;
    void GetTypeFlags(FbxStringList& out) const override;
    virtual int32_t GetSubDeformerType() const;

    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    friend class FbxObject;
    FbxSubDeformer(FbxManager* manager, const char* name);

private:
    bool mMultiLayer = false;
};

// ---- connection helpers shared by the deformer family ----

// The object as class T (T::StaticClassId() or derived), or null.
template <typename T>
T* FbxDeformCast(FbxObject* object)
{
    return (object != nullptr && object->Is(T::StaticClassId())) ? static_cast<T*>(object) : nullptr;
}
template <typename T>
const T* FbxDeformCast(const FbxObject* object)
{
    return (object != nullptr && object->Is(T::StaticClassId())) ? static_cast<const T*>(object) : nullptr;
}

// Sources (or destinations) of the object's root property of a class, in connection order.
int32_t FbxDeformSrcCount(const FbxObject& object, const FbxClassHandle& classId);
FbxObject* FbxDeformSrcAt(const FbxObject& object, const FbxClassHandle& classId, int32_t index);
FbxObject* FbxDeformDstAt(const FbxObject& object, const FbxClassHandle& classId, int32_t index);

// Makes target the object's only destination of a class: true at once when it already is the first; otherwise the
// current one (if any) is disconnected and, for a non-null target, the object is connected to it (the
// connection's result; true for null).
bool FbxDeformSetOnlyDestination(FbxObject& object, const FbxClassHandle& classId, FbxObject* target);

// Records (original -> clone) in a clone set (an FbxCloneManager::CloneSet, or null for none) with the entry the
// owned parts of a geometry take: sources kept on the originals, external destinations joined, a copy. An original
// already in the set keeps its entry; an entry still without a clone takes this one, so the set's own pass does
// not clone that part a second time.
void FbxDeformRecordClone(void* cloneSet, const FbxObject* original, FbxObject* clone);

} // namespace Tessarine::fbx
