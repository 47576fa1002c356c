#include "sdk/fbx/geometry/FbxShape.h"

#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxShape, Shape);

FbxShape::FbxShape(FbxManager* manager, const char* name) : FbxGeometryBase(manager, name) {}

FbxShape::~FbxShape() { mIndices.Free(); }

FbxObject& FbxShape::Copy(const FbxObject& other)
{
    if (&other == this || !IsSameClass(other)) return *this;
    const FbxShape& source = static_cast<const FbxShape&>(other);
    Reset();
    FbxGeometryBase::Copy(other);
    if (!GetObjectFlags(FlagGeometry)) {
        if (FbxBlendShapeChannel* channel = source.GetBlendShapeChannel()) SetBlendShapeChannel(channel);
    }
    if (mIndices.Resize(source.mIndices.GetCount())) {
        for (int32_t i = 0; i < source.mIndices.GetCount(); ++i) mIndices[i] = source.mIndices[i];
    }
    return *this;
}

FbxObject* FbxShape::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    if (cloneType != 0) return FbxGeometryBase::Clone(cloneType, container, cloneSet);
    if (GetManager() == nullptr) return nullptr;
    FbxShape* clone = FbxDeformCast<FbxShape>(GetManager()->CreateObject(GetClassId(), GetName(), container, nullptr));
    if (clone == nullptr) return nullptr;
    // The clone joins no channel.
    clone->SetObjectFlags(FlagGeometry, true);
    clone->Copy(*this);
    clone->SetObjectFlags(FlagGeometry, false);
    FbxDeformRecordClone(cloneSet, this, clone);
    return clone;
}

void FbxShape::Compact()
{
    mIndices.Resize(mIndices.GetCount());
    FbxGeometryBase::Compact();
}

void FbxShape::GetTypeFlags(FbxStringList& out) const { out.Add("Shape"); }

int32_t FbxShape::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Shape); }

bool FbxShape::SetBlendShapeChannel(FbxBlendShapeChannel* channel)
{
    return FbxDeformSetOnlyDestination(*this, FbxBlendShapeChannel::StaticClassId(), channel);
}

FbxBlendShapeChannel* FbxShape::GetBlendShapeChannel() const
{
    return FbxDeformCast<FbxBlendShapeChannel>(FbxDeformDstAt(*this, FbxBlendShapeChannel::StaticClassId(), 0));
}

FbxGeometry* FbxShape::GetBaseGeometry() const
{
    const FbxBlendShapeChannel* channel = GetBlendShapeChannel();
    const FbxBlendShape* blendShape = channel != nullptr ? channel->GetBlendShapeDeformer() : nullptr;
    return blendShape != nullptr ? blendShape->GetGeometry() : nullptr;
}

int32_t* FbxShape::GetControlPointIndices() const
{
    return mIndices.IsEmpty() ? nullptr : const_cast<int32_t*>(mIndices.GetData());
}

bool FbxShape::SetControlPointIndicesCount(int32_t count) { return count >= 0 && mIndices.Resize(count); }

void FbxShape::AddControlPointIndex(int32_t index)
{
    if (index >= 0) mIndices.Add(index);
}

void FbxShape::Reset()
{
    mIndices.Free();
    if (FbxBlendShapeChannel* channel = GetBlendShapeChannel()) RootProperty().DisconnectDstObject(channel);
}

} // namespace Tessarine::fbx
