/*
 * Ties a node attribute to the point cache that plays its effect. The cache is not held in a
 * member: SetCache connects it as a source of the root property and GetCache finds it again
 * through that connection. The category lives in its own property, and Copy carries both over
 * through SetCache.
 */
#include "sdk/fbx/geometry/FbxCachedEffect.h"

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCachedEffect, CachedEffect);

FbxCachedEffect* FbxNode::GetCachedEffect()
{
    return static_cast<FbxCachedEffect*>(FindTypedAttribute(static_cast<int32_t>(FbxAttributeType::CachedEffect),
                                                            FbxRegisteredClassId(FbxClassRow::CachedEffect), false));
}

FbxCachedEffect::FbxCachedEffect(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxCachedEffect::~FbxCachedEffect() = default;

FbxObject& FbxCachedEffect::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& effect = static_cast<const FbxCachedEffect&>(other);
    // Both effects then share one cache object, since the cache is connected here and not cloned.
    SetCache(effect.GetCache(), effect.GetCategory());
    return *this;
}

void FbxCachedEffect::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    const int32_t generic = eGeneric;
    Category.StaticInit(this, "Category", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &generic, force);
}

const char* FbxCachedEffect::GetTypeName() const { return GetObjectFlags(FlagSavable) ? "CachedEffect" : "Null"; }

void FbxCachedEffect::GetTypeFlags(FbxStringList& out) const
{
    out.Add(GetObjectFlags(FlagSavable) ? "Cached_Effect" : "Null");
}

int32_t FbxCachedEffect::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::CachedEffect); }

int32_t FbxCachedEffect::GetCategory() const
{
    // Preset so that a read that stores nothing still answers eGeneric.
    int32_t category = eGeneric;
    Category.Get(category);
    return category;
}

bool FbxCachedEffect::SetCache(FbxCache* cache, int32_t category)
{
    const bool set = Category.Set(category, false);
    // A null cache changes the category alone; a cache already connected stays.
    if (cache == nullptr) return set;
    const FbxClassHandle cacheClass = FbxCache::StaticClassId();
    // Counting down keeps the remaining indices valid while the list shrinks: with sources 0, 1
    // and 2, removing 2 leaves 0 and 1 where they were, whereas counting up would skip one.
    for (int32_t i = FbxDeformSrcCount(*this, cacheClass) - 1; i >= 0; --i) {
        if (FbxObject* old = FbxDeformSrcAt(*this, cacheClass, i)) RootProperty().DisconnectSrcObject(old);
    }
    return RootProperty().ConnectSrcObject(cache);
}

FbxCache* FbxCachedEffect::GetCache() const
{
    return static_cast<FbxCache*>(FbxDeformSrcAt(*this, FbxCache::StaticClassId(), 0));
}

} // namespace Tessarine::fbx
