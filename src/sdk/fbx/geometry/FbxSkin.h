#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxDeformer.h"

namespace Tessarine::fbx {

class FbxCluster;
class FbxGeometry;

// Skinning of one geometry: one cluster per influencing bone, connected as sources of the skin, and the blend
// weights of the "Blend" skinning type.
class FbxSkin : public FbxDeformer {
public:
    FBX_DECLARE_CLASS(FbxSkin);

    // Skinning types; the FBX files write 1 "Linear", 2 "DualQuaternion", 3 "Blend".
    enum EType : int32_t { eRigid = 0, eLinear = 1, eDualQuaternion = 2, eBlend = 3 };

    ~FbxSkin() override;
    // Same class only: properties, accuracy, type and blend weights; unless flag 0x10000 is set on this skin,
    // copies of the other's clusters are appended to this skin's.
    FbxObject& Copy(const FbxObject& other) override;
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Compact() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetDeformerType() const override;

    // The skin deforms at most one geometry; true at once when unchanged.
    bool SetGeometry(FbxGeometry* geometry);
    FbxGeometry* GetGeometry() const;

    bool AddCluster(FbxCluster* cluster);
    // The cluster when it was disconnected, else null.
    FbxCluster* RemoveCluster(FbxCluster* cluster);
    int32_t GetClusterCount() const;
    FbxCluster* GetCluster(int32_t index);
    const FbxCluster* GetCluster(int32_t index) const;

    // "Link_DeformAcuracy" of the FBX files; 50.0 by default.
    void SetDeformAccuracy(double accuracy) { mDeformAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mDeformAccuracy; }
    void SetSkinningType(int32_t type) { mSkinningType = type; }
    int32_t GetSkinningType() const { return mSkinningType; }

    // Blend weights (used by the "Blend" type only): a negative index is ignored; the weight is clamped to [0, 1].
    void AddControlPointIndex(int32_t index, double blendWeight);
    int32_t GetControlPointIndicesCount() const { return mBlendIndices.GetCount(); }
    // Blend weights held (writers read weights within this count, not the index count).
    int32_t GetBlendWeightsCount() const { return mBlendWeights.GetCount(); }
    // Null while empty.
    int32_t* GetControlPointIndices() const;
    double* BlendWeightArray() const;
    // Both arrays to exactly count entries (new entries zero).
    void SetControlPointIWCount(int32_t count);

protected:
    friend class FbxObject;
    FbxSkin(FbxManager* manager, const char* name);

private:
    double mDeformAccuracy = 50.0;
    int32_t mSkinningType = eRigid;
    FbxDynArray<int32_t> mBlendIndices;
    FbxDynArray<double> mBlendWeights;
};

} // namespace Tessarine::fbx
