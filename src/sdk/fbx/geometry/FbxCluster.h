#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/geometry/FbxDeformer.h"

namespace Tessarine::fbx {

class FbxNode;

// One bone's influence in a skin: the node that drives it (the link, its first node source), the control points
// it moves with one weight each, and the matrices captured at bind time.
class FbxCluster : public FbxSubDeformer {
public:
    FBX_DECLARE_CLASS(FbxCluster);

    // Link modes; the FBX files write 1 "Additive" and 2 "Total1".
    enum ELinkMode : int32_t { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };

    ~FbxCluster() override;
    // Same class only: Reset, properties, then the same link node and associate model (shared, not copied), user
    // data, link mode, matrices and weights.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetSubDeformerType() const override;

    void SetLinkMode(int32_t mode) { mLinkMode = mode; }
    int32_t GetLinkMode() const { return mLinkMode; }

    // Connects the node (an earlier link stays connected) and keeps its name; null is ignored.
    void SetLink(const FbxNode* node);
    FbxNode* GetLink();
    const FbxNode* GetLink() const;
    const FbxText& GetLinkName() const { return mLinkName; }

    // The node becomes the only source of "SrcModelReference" (null empties it).
    void SetAssociateModel(FbxNode* node);
    FbxNode* SrcModelReferenceNode() const;
    const FbxText& GetAssociateModelName() const { return mAssociateModelName; }

    // A negative index is ignored; the weight is kept as given.
    void AddControlPointIndex(int32_t index, double weight);
    int32_t GetControlPointIndicesCount() const { return mIndices.GetCount(); }
    // Weights held (writers read weights within this count, not the index count).
    int32_t GetControlPointWeightsCount() const { return mWeights.GetCount(); }
    // Null while empty.
    int32_t* GetControlPointIndices() const;
    double* GetControlPointWeights() const;
    // Both arrays to exactly count entries (new entries zero).
    void SetControlPointIWCount(int32_t count);

    // Bind matrices. A read rebuilds the matrix from its translation, Euler rotation and scaling, so shear and
    // projective terms do not survive; out is also answered.
    void StoreMeshBindMatrix(const FbxAffineMatrix& matrix);
    FbxAffineMatrix& GetTransformMatrix(FbxAffineMatrix& out) const;
    void StoreLinkBindMatrix(const FbxAffineMatrix& matrix);
    FbxAffineMatrix& GetTransformLinkMatrix(FbxAffineMatrix& out) const;
    void StoreAssociateModelMatrix(const FbxAffineMatrix& matrix);
    FbxAffineMatrix& GetTransformAssociateModelMatrix(FbxAffineMatrix& out) const;
    void StoreParentMatrix(const FbxAffineMatrix& matrix);
    FbxAffineMatrix& GetTransformParentMatrix(FbxAffineMatrix& out) const;
    bool IsTransformParentSet() const { return mTransformParentSet; }

    void SetUserData(const char* id, const char* value);
    const FbxText& GetUserDataID() const { return mUserDataId; }
    const FbxText& GetUserData() const { return mUserData; }
    // The value when id equals the stored id ignoring case, else the empty text.
    FbxText GetUserData(const char* id) const;

    // Empty user data and weights, link mode 1, identity matrices, no link and no associate model.
    void Reset();

    // ---- read by the FBX readers ----
    // The names an embedded link record gives for its link and associate model.
    void SetLinkNameForRead(const char* name);
    void SetAssociateModelNameForRead(const char* name);

    // "SrcModelReference": an object reference whose first source is the associate model.
    FbxTypedProperty<FbxObject*, kFbxReferenceType> SrcModelReference;

protected:
    friend class FbxObject;
    FbxCluster(FbxManager* manager, const char* name);

private:
    FbxText mLinkName;
    FbxText mAssociateModelName;
    int32_t mLinkMode = eAdditive;
    FbxText mUserDataId;
    FbxText mUserData;
    FbxDynArray<int32_t> mIndices;
    FbxDynArray<double> mWeights;
    FbxMatrix4x4 mTransform;
    FbxMatrix4x4 mTransformLink;
    FbxMatrix4x4 mTransformAssociateModel;
    FbxMatrix4x4 mTransformParent;
    bool mTransformParentSet = false;
};

} // namespace Tessarine::fbx
