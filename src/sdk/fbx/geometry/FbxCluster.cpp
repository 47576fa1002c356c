/*
 * Keeps the data of one skin cluster and its ties to other nodes. Control points and weights sit
 * in two parallel arrays, where entry i of one belongs to entry i of the other, so code that
 * resizes or fills them has to keep their lengths equal. The link and associate model are held as
 * connections, with their names kept beside them as text. Bind matrices are stored as full 4x4
 * matrices and only taken apart when read. Reset brings all of this to a known start, and both
 * construction and Copy rely on it.
 */
#include "sdk/fbx/geometry/FbxCluster.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCluster, Cluster);

namespace {

// Translation, Euler rotation and scaling of a stored matrix, rebuilt as an affine matrix. A reflection is kept
// in the scaling; shear and projective terms are dropped.
FbxAffineMatrix& ClusterRebuild(const FbxMatrix4x4& stored, FbxAffineMatrix& out)
{
    FbxVec4d translation;
    FbxVec4d euler;
    FbxVec4d scaling;
    FbxVec4d shear;
    double sign = 1.0;
    stored.GetElementsEuler(translation, euler, scaling, shear, sign);
    // Negating all three factors turns the sign of the determinant, since (-1)^3 is -1: a scaling
    // of (2, 3, 4) with a negative sign becomes (-2, -3, -4), whose product is -24. Without this a
    // mirrored bind matrix would come back unmirrored.
    if (sign < 0.0) {
        scaling[0] = -scaling[0];
        scaling[1] = -scaling[1];
        scaling[2] = -scaling[2];
    }
    out.AssignTRS(translation, euler, scaling);
    return out;
}

bool ClusterCopyArray(FbxDynArray<int32_t>& to, const FbxDynArray<int32_t>& from)
{
    // Sizing first makes each indexed write below fall inside the array. On false the target's
    // contents are not usable as a copy, and the caller has to deal with it.
    if (!to.Resize(from.GetCount())) return false;
    for (int32_t i = 0; i < from.GetCount(); ++i) to[i] = from[i];
    return true;
}

bool ClusterCopyArray(FbxDynArray<double>& to, const FbxDynArray<double>& from)
{
    if (!to.Resize(from.GetCount())) return false;
    for (int32_t i = 0; i < from.GetCount(); ++i) to[i] = from[i];
    return true;
}

} // namespace

FbxCluster::FbxCluster(FbxManager* manager, const char* name) : FbxSubDeformer(manager, name) {}

FbxCluster::~FbxCluster()
{
    mIndices.Free();
    mWeights.Free();
}

FbxObject& FbxCluster::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxCluster& source = static_cast<const FbxCluster&>(other);
    // Has to come before SetLink, which only adds a connection: the old link would otherwise stay
    // at source 0, and GetLink would go on answering it instead of the copied one.
    Reset();
    FbxSubDeformer::Copy(other);
    if (const FbxNode* link = source.GetLink()) SetLink(link);
    SetAssociateModel(source.SrcModelReferenceNode());
    mUserDataId = source.mUserDataId;
    mUserData = source.mUserData;
    mLinkMode = source.mLinkMode;
    mTransform = source.mTransform;
    mTransformLink = source.mTransformLink;
    mTransformAssociateModel = source.mTransformAssociateModel;
    mTransformParent = source.mTransformParent;
    mTransformParentSet = source.mTransformParentSet;
    // If either array fails, both are emptied, so a cluster is left with no influences rather than
    // with indices that lack weights.
    if (!ClusterCopyArray(mIndices, source.mIndices) || !ClusterCopyArray(mWeights, source.mWeights)) {
        mIndices.Free();
        mWeights.Free();
    }
    return *this;
}

void FbxCluster::ConstructProperties(const FbxObject* cloneSource)
{
    FbxSubDeformer::ConstructProperties(cloneSource);
    // Follows the base step because Reset works through the root property and SrcModelReference.
    Reset();
}

void FbxCluster::InitPropertyValues(bool force)
{
    FbxSubDeformer::InitPropertyValues(force);
    SrcModelReference.StaticInit(this, "SrcModelReference", FbxDataTypeHandle(FbxDataTypeIndex::Object), nullptr,
                                 force);
}

void FbxCluster::GetTypeFlags(FbxStringList& out) const { out.Add("SubDeformer"); }

int32_t FbxCluster::GetSubDeformerType() const { return eCluster; }

void FbxCluster::SetLink(const FbxNode* node)
{
    if (node == nullptr) return;
    RootProperty().ConnectSrcObject(const_cast<FbxNode*>(node));
    // The name is a snapshot taken now; renaming the node later does not change it.
    mLinkName = node->GetName();
}

FbxNode* FbxCluster::GetLink() { return FbxNode::Cast(FbxDeformSrcAt(*this, FbxNode::StaticClassId(), 0)); }

const FbxNode* FbxCluster::GetLink() const { return FbxNode::Cast(FbxDeformSrcAt(*this, FbxNode::StaticClassId(), 0)); }

void FbxCluster::SetAssociateModel(FbxNode* node)
{
    // The set request can be refused, so the sources are touched only once it is granted, and
    // NotifySet comes last, when the new source is already in place.
    if (SrcModelReference.IsValid() && SrcModelReference.NotifySetRequest()) {
        SrcModelReference.DisconnectAllSrcObject();
        if (node != nullptr) SrcModelReference.ConnectSrcObject(node);
        SrcModelReference.SetValueInheritance(0);
        SrcModelReference.NotifySet();
    }
    mAssociateModelName = node != nullptr ? node->GetName() : "";
}

FbxNode* FbxCluster::SrcModelReferenceNode() const
{
    if (!SrcModelReference.IsValid()) return nullptr;
    SrcModelReference.NotifyGet();
    return FbxNode::Cast(SrcModelReference.GetSrcObject(0));
}

void FbxCluster::AddControlPointIndex(int32_t index, double weight)
{
    if (index < 0) return;
    // Both arrays grow together: a weight that cannot be stored takes its index back out.
    if (mIndices.Add(index) < 0) return;
    if (mWeights.Add(weight) < 0) mIndices.RemoveAt(mIndices.GetCount() - 1);
}

int32_t* FbxCluster::GetControlPointIndices() const
{
    // The pointer leads into the array's own storage, so entries can be edited in place. Fetch it
    // again after any call that adds entries or changes the count.
    return mIndices.IsEmpty() ? nullptr : const_cast<int32_t*>(mIndices.GetData());
}

double* FbxCluster::GetControlPointWeights() const
{
    return mWeights.IsEmpty() ? nullptr : const_cast<double*>(mWeights.GetData());
}

void FbxCluster::SetControlPointIWCount(int32_t count)
{
    if (count < 0) return;
    // Example: growing from 4 to 10, the indices reach 10 but the weights fail and stay at 4. The
    // smaller count, 4, is kept and both arrays are cut back to it. When the indices fail, the
    // weights are not tried at all.
    if (!mIndices.Resize(count) || !mWeights.Resize(count)) {
        // Keep the two arrays parallel.
        const int32_t kept = mIndices.GetCount() < mWeights.GetCount() ? mIndices.GetCount() : mWeights.GetCount();
        mIndices.Resize(kept);
        mWeights.Resize(kept);
    }
}

// Stored whole, shear included; the reduction to translation, rotation and scaling happens at each
// read in ClusterRebuild.
void FbxCluster::StoreMeshBindMatrix(const FbxAffineMatrix& matrix) { mTransform = FbxMatrix4x4(matrix); }

FbxAffineMatrix& FbxCluster::GetTransformMatrix(FbxAffineMatrix& out) const { return ClusterRebuild(mTransform, out); }

void FbxCluster::StoreLinkBindMatrix(const FbxAffineMatrix& matrix) { mTransformLink = FbxMatrix4x4(matrix); }

FbxAffineMatrix& FbxCluster::GetTransformLinkMatrix(FbxAffineMatrix& out) const
{
    return ClusterRebuild(mTransformLink, out);
}

void FbxCluster::StoreAssociateModelMatrix(const FbxAffineMatrix& matrix)
{
    mTransformAssociateModel = FbxMatrix4x4(matrix);
}

FbxAffineMatrix& FbxCluster::GetTransformAssociateModelMatrix(FbxAffineMatrix& out) const
{
    return ClusterRebuild(mTransformAssociateModel, out);
}

void FbxCluster::StoreParentMatrix(const FbxAffineMatrix& matrix)
{
    mTransformParent = FbxMatrix4x4(matrix);
    // Tells a parent matrix that was stored as identity from one never stored, since Reset leaves
    // identity there too.
    mTransformParentSet = true;
}

FbxAffineMatrix& FbxCluster::GetTransformParentMatrix(FbxAffineMatrix& out) const
{
    return ClusterRebuild(mTransformParent, out);
}

void FbxCluster::SetUserData(const char* id, const char* value)
{
    // Null is stored as empty text, so both fields can be read and compared without a null check.
    mUserDataId = id != nullptr ? id : "";
    mUserData = value != nullptr ? value : "";
}

FbxText FbxCluster::GetUserData(const char* id) const
{
    if (id != nullptr && FbxCompareNoCase(id, mUserDataId.GetChars()) == 0) return mUserData;
    return FbxText();
}

void FbxCluster::Reset()
{
    mUserDataId = "";
    mUserData = "";
    mLinkMode = eAdditive;
    mTransform.AssignIdentity();
    mTransformLink.AssignIdentity();
    mTransformAssociateModel.AssignIdentity();
    mTransformParent.AssignIdentity();
    mTransformParentSet = false;
    mIndices.Free();
    mWeights.Free();
    mLinkName = "";
    mAssociateModelName = "";
    if (FbxNode* link = GetLink()) RootProperty().DisconnectSrcObject(link);
    // Clears the connection as well as the name; the node itself is only disconnected, not
    // destroyed.
    SetAssociateModel(nullptr);
}

} // namespace Tessarine::fbx
