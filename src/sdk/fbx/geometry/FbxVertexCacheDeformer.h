#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxCache;

// Deforms a geometry from one channel of a point cache: the cache object is the deformer's only cache source,
// the properties name the channel and what it holds.
class FbxVertexCacheDeformer : public FbxDeformer {
public:
    FBX_DECLARE_CLASS(FbxVertexCacheDeformer);

    // "ChannelType" values.
    enum ECacheChannelType : int32_t { ePositions = 0, eNormals = 1, eUVs = 2, eUserDefined = 3 };

    ~FbxVertexCacheDeformer() override;
    // Same class only: the property values, then the other's cache (both deformers then share it).
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetDeformerType() const override;

    // The cache becomes the only FbxCache source; null changes nothing.
    void SetCache(FbxCache* cache);
    // The first FbxCache source, or null.
    FbxCache* GetCache() const;

    FbxTextProperty ChannelName;
    FbxBoolProperty Active;
    FbxTextProperty CacheSet;
    FbxEnumProperty ChannelType;

protected:
    friend class FbxObject;
    FbxVertexCacheDeformer(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
