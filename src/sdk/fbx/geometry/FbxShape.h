#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"

namespace Tessarine::fbx {

class FbxBlendShapeChannel;
class FbxGeometry;

// A morph target: control points (and layers) of the deformed geometry, or of some of its control points when the
// index list is not empty (the i-th point then stands for the base geometry's point indices[i]).
class FbxShape : public FbxGeometryBase {
public:
    FBX_DECLARE_CLASS(FbxShape);

    ~FbxShape() override;
    // Same class only: Reset, the control points and layers, the other's channel (unless flag 0x10000 is set on
    // this shape) and the index list.
    FbxObject& Copy(const FbxObject& other) override;
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Compact() override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // The shape is the target of at most one channel; true at once when unchanged.
    bool SetBlendShapeChannel(FbxBlendShapeChannel* channel);
    FbxBlendShapeChannel* GetBlendShapeChannel() const;
    // The geometry of the blend shape of the shape's channel; null when a link is missing.
    FbxGeometry* GetBaseGeometry() const;

    int32_t GetControlPointIndicesCount() const { return mIndices.GetCount(); }
    // Null while empty.
    int32_t* GetControlPointIndices() const;
    // Exactly count indices (new ones 0).
    bool SetControlPointIndicesCount(int32_t count);
    // A negative index is ignored.
    void AddControlPointIndex(int32_t index);

    // Frees the index list and leaves the channel.
    void Reset();

protected:
    friend class FbxObject;
    FbxShape(FbxManager* manager, const char* name);

private:
    FbxDynArray<int32_t> mIndices;
};

} // namespace Tessarine::fbx
