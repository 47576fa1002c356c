// Typed three-double members and the source and destination iterators.
#include "sdk/fbx/core/FbxPropertyMembers.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FbxDouble3Property& FbxDouble3Property::StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                                   const double* defaultValue, bool force, uint32_t flags)
{
    bool found = false;
    static_cast<FbxObjectProperty&>(*this) = FbxObjectProperty::Create(owner, dataType, name, "", true, &found);
    if (!IsValid()) return *this;
    if (!found || force) {
        if (flags) ModifyFlag(flags, true);
        if (defaultValue) SetValue(defaultValue, kBasicType, false);
    }
    ModifyFlag(kFbxPropertyDeclaredFlag, true);
    return *this;
}

void FbxDouble3Property::Get(double out[3]) const
{
    double value[3] = {0, 0, 0};
    if (!GetValue(value, kBasicType)) value[0] = value[1] = value[2] = 0;
    out[0] = value[0];
    out[1] = value[1];
    out[2] = value[2];
}

bool FbxDouble3Property::Set(const double value[3], bool checkEqual) { return SetValue(value, kBasicType, checkEqual); }

FbxText& FbxDouble3Property::GetText(FbxText& out) const
{
    if (!GetValue(&out, kFbxTextType)) out.Clear();
    return out;
}

// ---- Iterators ------------------------------------------------------------------

FbxObject* FbxSrcObjectIterator::First()
{
    index_ = 0;
    count_ = 0;
    if (!property_.IsValid() || !classId_.IsValid()) return nullptr;
    query_ = FbxObjectQuery::ObjectType(classId_);
    count_ = property_.GetSrcObjectCountMatching(query_);
    return count_ > 0 ? property_.GetSrcObjectMatching(query_, 0) : nullptr;
}

FbxObject* FbxSrcObjectIterator::Next()
{
    if (index_ + 1 >= count_) return nullptr;
    return property_.GetSrcObjectMatching(query_, ++index_);
}

FbxObject* FbxDstObjectIterator::First()
{
    index_ = 0;
    count_ = 0;
    if (!property_.IsValid() || !classId_.IsValid()) return nullptr;
    query_ = FbxObjectQuery::ObjectType(classId_);
    count_ = property_.GetDstObjectCountMatching(query_);
    return count_ > 0 ? property_.GetDstObjectMatching(query_, 0) : nullptr;
}

FbxObject* FbxDstObjectIterator::Next()
{
    if (index_ + 1 >= count_) return nullptr;
    return property_.GetDstObjectMatching(query_, ++index_);
}

} // namespace Tessarine::fbx
