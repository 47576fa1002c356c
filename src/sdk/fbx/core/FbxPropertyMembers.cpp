// Declared property members and the source and destination iterators.
#include "sdk/fbx/core/FbxPropertyMembers.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

void FbxDeclaredProperty::Declare(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                  const void* defaultValue, int32_t basicType, bool force, uint32_t flags)
{
    bool found = false;
    // Only the base handle is assigned, so the member keeps its own type while it refers to the
    // created or found property.
    static_cast<FbxObjectProperty&>(*this) = FbxObjectProperty::Create(owner, dataType, name, "", true, &found);
    if (!IsValid()) return;
    // A property that already existed keeps its value and flags unless force is set.
    if (!found || force) {
        if (flags) ModifyFlag(flags, true);
        if (defaultValue) SetValue(defaultValue, basicType, false);
    }
    ModifyFlag(kFbxPropertyDeclaredFlag, true);
}

FbxText& FbxDeclaredProperty::GetText(FbxText& out) const
{
    // Clearing on failure keeps the caller's earlier text from passing as the value.
    if (!GetValue(&out, kFbxTextType)) out.Clear();
    return out;
}

// ---- Iterators ------------------------------------------------------------------

FbxObject* FbxConnectedObjectIterator::First()
{
    // Reset before the validity check, so that after a failed First the count is 0 and Next
    // answers null.
    index_ = 0;
    count_ = 0;
    if (!property_.IsValid() || !classId_.IsValid()) return nullptr;
    query_ = FbxObjectQuery::ObjectType(classId_);
    count_ = sources_ ? property_.GetSrcObjectCountMatching(query_) : property_.GetDstObjectCountMatching(query_);
    return count_ > 0 ? At(0) : nullptr;
}

FbxObject* FbxConnectedObjectIterator::Next()
{
    // With a count of 3 the index stops at 2, and further calls keep answering null.
    if (index_ + 1 >= count_) return nullptr;
    return At(++index_);
}

FbxObject* FbxConnectedObjectIterator::At(int32_t index) const
{
    return sources_ ? property_.GetSrcObjectMatching(query_, index) : property_.GetDstObjectMatching(query_, index);
}

} // namespace Tessarine::fbx
