#include "sdk/fbx/scene/FbxSkeleton.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSkeleton, Skeleton);

FbxSkeleton::FbxSkeleton(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxSkeleton::~FbxSkeleton() = default;

void FbxSkeleton::ConstructProperties(const FbxObject* cloneSource)
{
    FbxNodeAttribute::ConstructProperties(cloneSource);
    if (cloneSource == nullptr) Reset(true);
}

void FbxSkeleton::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    const double size = GetSizeDefault();
    const double limbLength = GetLimbLengthDefault();
    const FbxValueType& numberType = FbxDataTypeHandle(FbxDataTypeIndex::Number);
    Size.StaticInit(this, "Size", numberType, &size, force);
    LimbLength.StaticInit(this, "LimbLength", numberType, &limbLength, force, kFbxPropertyHiddenFlag);
}

FbxObject& FbxSkeleton::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    const auto& source = static_cast<const FbxSkeleton&>(other);
    Reset(true);
    FbxObject::Copy(other);
    mKind = source.mKind;
    mKindSet = true;
    UpdateColorFlag();
    mCopied = true;
    if (source.mKind == eLimb) {
        double length = 0.0;
        if (source.LimbLength.Get(length)) LimbLength.Set(length);
        mLimbLengthCopied = true;
    }
    if (source.mKind == eLimb || source.mKind == eLimbNode) {
        double color[3];
        source.Color.Get(color);
        Color.Set(color);
        mColorSet = true;
    }
    mLimbLengthCopied = source.mLimbLengthCopied;
    mCopied = source.mCopied;
    mColorSet = source.mColorSet;
    return *this;
}

const char* FbxSkeleton::GetTypeName() const
{
    switch (mKind) {
    case eRoot:
    case eEffector:
        return "Root";
    case eLimb:
        return "Limb";
    case eLimbNode:
        return "LimbNode";
    default:
        return "";
    }
}

void FbxSkeleton::GetTypeFlags(FbxStringList& out) const
{
    switch (mKind) {
    case eLimb:
    case eLimbNode:
        out.Add("Skeleton");
        break;
    case eRoot:
    case eEffector:
        out.Add("Null");
        out.Add("Skeleton");
        out.Add("Root");
        break;
    default:
        break;
    }
}

int32_t FbxSkeleton::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Skeleton); }

void FbxSkeleton::UpdateColorFlag() { Color.ModifyFlag(kNotLimbColorFlag, mKind != eLimb && mKind != eLimbNode); }

void FbxSkeleton::SetKind(int32_t kind)
{
    mKind = kind;
    mKindSet = true;
    UpdateColorFlag();
}

bool FbxSkeleton::WriteLimbNodeColor(const FbxRgbaValue& color)
{
    if (mKind != eLimb && mKind != eLimbNode) return false;
    const double rgb[3] = {color.red, color.green, color.blue};
    Color.Set(rgb);
    mColorSet = true;
    return true;
}

FbxRgbaValue FbxSkeleton::ReadLimbNodeColor() const
{
    double rgb[3];
    Color.Get(rgb);
    return FbxRgbaValue{rgb[0], rgb[1], rgb[2], 1.0};
}

bool FbxSkeleton::IsSkeletonRoot() const
{
    const FbxNode* node = GetNode(0);
    if (node == nullptr) return false;
    FbxNode* parent = const_cast<FbxNode*>(node->GetParent());
    return parent == nullptr || parent->GetSkeleton() == nullptr;
}

void FbxSkeleton::Reset(bool withDefaults)
{
    mKind = eRoot;
    if (withDefaults) {
        const FbxRgbaValue color = GetLimbNodeColorDefault();
        const double rgb[3] = {color.red, color.green, color.blue};
        Color.Set(rgb);
        Color.ModifyFlag(kNotLimbColorFlag, true);
        Size.Set(GetSizeDefault());
        LimbLength.Set(GetLimbLengthDefault());
    }
    mLimbLengthCopied = false;
    mCopied = false;
    mColorSet = false;
    mKindSet = false;
}

} // namespace Tessarine::fbx
