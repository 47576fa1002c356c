#include "sdk/fbx/shading/FbxFileTexture.h"

#include <cstring>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxMediaClip.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxFileTexture, FileTexture);

namespace {

// The first video clip among the texture's sources; null when there is none.
FbxVideo* FirstVideoSource(const FbxObject& texture)
{
    const FbxClassHandle videoClass = FbxVideo::StaticClassId();
    if (!videoClass.IsValid()) return nullptr;
    return static_cast<FbxVideo*>(
            texture.RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(videoClass), 0));
}

} // namespace

FbxFileTexture::FbxFileTexture(FbxManager* manager, const char* name) : FbxTexture(manager, name) {}

FbxFileTexture::~FbxFileTexture() = default;

FbxObject& FbxFileTexture::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxTexture::Copy(other);
    const auto& source = static_cast<const FbxFileTexture&>(other);
    if (&source != this) {
        mFileName = source.mFileName;
        mRelativeFileName = source.mRelativeFileName;
        mMediaName = source.mMediaName;
    }
    return *this;
}

void FbxFileTexture::InitPropertyValues(bool force)
{
    FbxTexture::InitPropertyValues(force);
    const FbxValueType boolType = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const bool no = false;
    UseMaterial.StaticInit(this, "UseMaterial", boolType, &no, force);
    UseMipMap.StaticInit(this, "UseMipMap", boolType, &no, force);
}

bool FbxFileTexture::SetFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    mFileName = name;
    if (FbxVideo* clip = FirstVideoSource(*this)) {
        if (std::strcmp(clip->GetFileName().GetChars(), name) != 0) clip->SetFileName(name);
    }
    return true;
}

bool FbxFileTexture::AssignRelativeFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    mRelativeFileName = name;
    if (FbxVideo* clip = FirstVideoSource(*this)) {
        if (std::strcmp(clip->GetRelativeFileName().GetChars(), name) != 0) clip->SetRelativeFileName(name);
    }
    return true;
}

void FbxFileTexture::AssignMediaName(const char* name) { mMediaName = name; }

bool FbxFileTexture::WriteMaterialUse(int32_t mode) { return UseMaterial.Set(mode == eModelMaterial); }

int32_t FbxFileTexture::ReadMaterialUse() const { return UseMaterial.GetBool() ? eModelMaterial : eDefaultMaterial; }

bool FbxFileTexture::IsEqual(const FbxFileTexture& other) const
{
    return FbxTexture::IsEqual(other) && UseMaterial.GetBool() == other.UseMaterial.GetBool()
           && std::strcmp(mFileName.GetChars(), other.mFileName.GetChars()) == 0
           && std::strcmp(mMediaName.GetChars(), other.mMediaName.GetChars()) == 0;
}

} // namespace Tessarine::fbx
