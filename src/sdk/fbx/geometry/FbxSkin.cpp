#include "sdk/fbx/geometry/FbxSkin.h"

#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSkin, Skin);

FbxSkin::FbxSkin(FbxManager* manager, const char* name) : FbxDeformer(manager, name) {}

FbxSkin::~FbxSkin()
{
    mBlendIndices.Free();
    mBlendWeights.Free();
}

FbxObject& FbxSkin::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxSkin& source = static_cast<const FbxSkin&>(other);
    FbxDeformer::Copy(other);
    mDeformAccuracy = source.mDeformAccuracy;
    mSkinningType = source.mSkinningType;
    const int32_t count = source.mBlendIndices.GetCount();
    if (mBlendIndices.Resize(count) && mBlendWeights.Resize(count)) {
        for (int32_t i = 0; i < count; ++i) {
            mBlendIndices[i] = source.mBlendIndices[i];
            mBlendWeights[i] = source.mBlendWeights[i];
        }
    } else {
        mBlendIndices.Free();
        mBlendWeights.Free();
    }
    if (GetObjectFlags(FlagGeometry)) return *this;
    // Clusters this skin had stay; copies of the other's are appended.
    const int32_t clusters = source.GetClusterCount();
    for (int32_t i = 0; i < clusters; ++i) {
        const FbxCluster* cluster = source.GetCluster(i);
        if (cluster == nullptr) continue;
        FbxCluster* copy = FbxCluster::Create(GetManager(), "");
        if (copy == nullptr) continue;
        copy->Copy(*cluster);
        AddCluster(copy);
    }
    return *this;
}

FbxObject* FbxSkin::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    if (cloneType != 0) return FbxDeformer::Clone(cloneType, container, cloneSet);
    if (GetManager() == nullptr) return nullptr;
    FbxSkin* clone = FbxDeformCast<FbxSkin>(GetManager()->CreateObject(GetClassId(), GetName(), container, nullptr));
    if (clone == nullptr) return nullptr;
    clone->SetObjectFlags(FlagGeometry, true);
    clone->Copy(*this);
    clone->SetObjectFlags(FlagGeometry, false);
    const int32_t clusters = GetClusterCount();
    for (int32_t i = 0; i < clusters; ++i) {
        const FbxCluster* cluster = GetCluster(i);
        if (cluster == nullptr) continue;
        FbxCluster* copy = FbxDeformCast<FbxCluster>(cluster->Clone(0, container, cloneSet));
        if (copy == nullptr) continue;
        clone->AddCluster(copy);
        FbxDeformRecordClone(cloneSet, cluster, copy);
    }
    return clone;
}

void FbxSkin::Compact()
{
    mBlendIndices.Resize(mBlendIndices.GetCount());
    mBlendWeights.Resize(mBlendWeights.GetCount());
    FbxDeformer::Compact();
}

void FbxSkin::ConstructProperties(const FbxObject* cloneSource)
{
    FbxDeformer::ConstructProperties(cloneSource);
    mDeformAccuracy = 50.0;
    mSkinningType = eRigid;
}

void FbxSkin::GetTypeFlags(FbxStringList& out) const { out.Add("Deformer"); }

int32_t FbxSkin::GetDeformerType() const { return eSkin; }

bool FbxSkin::SetGeometry(FbxGeometry* geometry)
{
    return FbxDeformSetOnlyDestination(*this, FbxGeometry::StaticClassId(), geometry);
}

FbxGeometry* FbxSkin::GetGeometry() const
{
    return FbxDeformCast<FbxGeometry>(FbxDeformDstAt(*this, FbxGeometry::StaticClassId(), 0));
}

bool FbxSkin::AddCluster(FbxCluster* cluster) { return cluster != nullptr && RootProperty().ConnectSrcObject(cluster); }

FbxCluster* FbxSkin::RemoveCluster(FbxCluster* cluster)
{
    if (cluster == nullptr || !RootProperty().IsConnectedSrcObject(cluster)) return nullptr;
    return RootProperty().DisconnectSrcObject(cluster) ? cluster : nullptr;
}

int32_t FbxSkin::GetClusterCount() const { return FbxDeformSrcCount(*this, FbxCluster::StaticClassId()); }

FbxCluster* FbxSkin::GetCluster(int32_t index)
{
    return FbxDeformCast<FbxCluster>(FbxDeformSrcAt(*this, FbxCluster::StaticClassId(), index));
}

const FbxCluster* FbxSkin::GetCluster(int32_t index) const
{
    return FbxDeformCast<FbxCluster>(FbxDeformSrcAt(*this, FbxCluster::StaticClassId(), index));
}

void FbxSkin::AddControlPointIndex(int32_t index, double blendWeight)
{
    if (index < 0) return;
    // Not-a-number counts as no weight.
    const double clamped = !(blendWeight > 0.0) ? 0.0 : (blendWeight >= 1.0 ? 1.0 : blendWeight);
    if (mBlendIndices.Add(index) < 0) return;
    if (mBlendWeights.Add(clamped) < 0) mBlendIndices.RemoveAt(mBlendIndices.GetCount() - 1);
}

int32_t* FbxSkin::GetControlPointIndices() const
{
    return mBlendIndices.IsEmpty() ? nullptr : const_cast<int32_t*>(mBlendIndices.GetData());
}

double* FbxSkin::BlendWeightArray() const
{
    return mBlendWeights.IsEmpty() ? nullptr : const_cast<double*>(mBlendWeights.GetData());
}

void FbxSkin::SetControlPointIWCount(int32_t count)
{
    if (count < 0) return;
    if (!mBlendIndices.Resize(count) || !mBlendWeights.Resize(count)) {
        const int32_t kept = mBlendIndices.GetCount() < mBlendWeights.GetCount() ? mBlendIndices.GetCount()
                                                                                 : mBlendWeights.GetCount();
        mBlendIndices.Resize(kept);
        mBlendWeights.Resize(kept);
    }
}

} // namespace Tessarine::fbx
