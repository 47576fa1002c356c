/*
 * Implements a deformer whose state is four properties plus one connection to a cache object.
 * InitPropertyValues gives the properties their defaults, while SetCache and GetCache work on the
 * cache connected as a source, so the deformer holds no cache pointer of its own. Copy builds on
 * both: the base copies first, then the cache found on the other deformer is connected here.
 */
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxVertexCacheDeformer, VertexCacheDeformer);

namespace {

FbxClassHandle VertexCacheClass() { return FbxCache::StaticClassId(); }

} // namespace

FbxVertexCacheDeformer::FbxVertexCacheDeformer(FbxManager* manager, const char* name) : FbxDeformer(manager, name) {}

FbxVertexCacheDeformer::~FbxVertexCacheDeformer() = default;

FbxObject& FbxVertexCacheDeformer::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxDeformer::Copy(other);
    // When the other deformer has no cache, SetCache receives null and this deformer keeps the
    // cache it had.
    SetCache(static_cast<const FbxVertexCacheDeformer&>(other).GetCache());
    return *this;
}

void FbxVertexCacheDeformer::InitPropertyValues(bool force)
{
    FbxDeformer::InitPropertyValues(force);
    static const char* const kChannelTypeWords[] = {"Positions", "Normals", "UVs", "UserDefined"};
    const FbxText empty;
    const bool active = true;
    const FbxText cacheSet("FbxCacheExport");
    const int32_t positions = ePositions;
    ChannelName.StaticInit(this, "ChannelName", FbxDataTypeHandle(FbxDataTypeIndex::KString), &empty, force);
    Active.StaticInit(this, "Active", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &active, force);
    CacheSet.StaticInit(this, "CacheSet", FbxDataTypeHandle(FbxDataTypeIndex::KString), &cacheSet, force);
    ChannelType.StaticInit(this, "ChannelType", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &positions, force);
    // Words and enum are matched by position: "Positions" at index 0 is ePositions, so both lists
    // must keep the same order.
    FbxAddEnumWords(ChannelType, kChannelTypeWords, 4);
}

void FbxVertexCacheDeformer::GetTypeFlags(FbxStringList& out) const { out.Add("Deformer"); }

int32_t FbxVertexCacheDeformer::GetDeformerType() const { return eVertexCache; }

void FbxVertexCacheDeformer::SetCache(FbxCache* cache)
{
    if (cache == nullptr) return;
    // Counting down keeps the indices still to be visited valid while sources are taken away.
    for (int32_t i = FbxDeformSrcCount(*this, VertexCacheClass()) - 1; i >= 0; --i) {
        if (FbxObject* old = FbxDeformSrcAt(*this, VertexCacheClass(), i)) RootProperty().DisconnectSrcObject(old);
    }
    RootProperty().ConnectSrcObject(cache);
}

FbxCache* FbxVertexCacheDeformer::GetCache() const
{
    return static_cast<FbxCache*>(FbxDeformSrcAt(*this, VertexCacheClass(), 0));
}

} // namespace Tessarine::fbx
