/*
 * Gives a null attribute its two properties, "Size" and "Look", and their defaults.
 * InitPropertyValues sets them up with the same values that Reset writes, so a changed default
 * must stay equal in both.
 */
#include "sdk/fbx/scene/FbxNull.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxNull, Null);

FbxNull::FbxNull(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxNull::~FbxNull() = default;

FbxObject& FbxNull::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    Reset();
    return FbxObject::Copy(other);
}

void FbxNull::ConstructProperties(const FbxObject* cloneSource)
{
    FbxNodeAttribute::ConstructProperties(cloneSource);
    // A clone skips the reset, which would overwrite its "Size" and "Look" with the defaults.
    if (cloneSource == nullptr) Reset();
}

void FbxNull::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    // The words stand in ELook order, so that eCross, value 1, matches "Cross" at index 1.
    static const char* const kLookWords[] = {"None", "Cross"};
    const double size = GetSizeDefault();
    const int32_t look = eCross;
    Size.StaticInit(this, "Size", FbxDataTypeHandle(FbxDataTypeIndex::Number), &size, force);
    Look.StaticInit(this, "Look", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &look, force);
    FbxAddEnumWords(Look, kLookWords, 2);
}

void FbxNull::GetTypeFlags(FbxStringList& out) const { out.Add("Null"); }

int32_t FbxNull::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Null); }

void FbxNull::Reset()
{
    Size.Set(GetSizeDefault());
    Look.Set(eCross);
}

} // namespace Tessarine::fbx
