#pragma once
// A node attribute for an effect played back from a point cache (particles, fluids, hair or a generic effect):
// its cache is the first FbxCache source of the attribute, its "Category" says what kind of effect it is.

#include <cstdint>

#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxCache;

class FbxCachedEffect : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxCachedEffect);

    // "Category" values.
    enum ECategory : int32_t { eParticles = 0, eFluids = 1, eHair = 2, eGeneric = 3 };

    ~FbxCachedEffect() override;
    // Same class only: the object copy, then the other's cache and category.
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    // "CachedEffect" / "Cached_Effect" for an object read from or made for files (flag 4), else "Null".
    const char* GetTypeName() const override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    int32_t GetCategory() const;
    // Sets the category; a cache replaces every FbxCache source of the attribute. The result is the
    // connection's (the category's when the cache is null).
    bool SetCache(FbxCache* cache, int32_t category = eGeneric);
    FbxCache* GetCache() const;

    FbxEnumProperty Category;

protected:
    friend class FbxObject;
    FbxCachedEffect(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
