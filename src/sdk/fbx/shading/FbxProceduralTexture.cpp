/*
 * Keeps a texture's content in a single blob property. InitPropertyValues creates it empty,
 * SetBlob and GetBlob go through it, and equality looks at the blobs only once the base textures
 * match.
 */
#include "sdk/fbx/shading/FbxProceduralTexture.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxProceduralTexture, ProceduralTexture);

FbxProceduralTexture::FbxProceduralTexture(FbxManager* manager, const char* name) : FbxTexture(manager, name) {}

FbxProceduralTexture::~FbxProceduralTexture() = default;

void FbxProceduralTexture::ConstructProperties(const FbxObject* cloneSource)
{
    FbxTexture::ConstructProperties(cloneSource);
    // Comes after the base step and ignores the clone source, so the blob starts empty with or
    // without one; its content is brought over by a copy.
    if (BlobProp.IsValid()) BlobProp.Set(FbxBlobValue());
}

void FbxProceduralTexture::InitPropertyValues(bool force)
{
    FbxTexture::InitPropertyValues(force);
    const FbxBlobValue empty;
    BlobProp.StaticInit(this, "BlobProp", FbxDataTypeHandle(FbxDataTypeIndex::Blob), &empty, force);
}

bool FbxProceduralTexture::SetBlob(const FbxBlobValue& blob) { return BlobProp.IsValid() && BlobProp.Set(blob); }

FbxBlobValue FbxProceduralTexture::GetBlob() const
{
    FbxBlobValue blob;
    if (BlobProp.IsValid()) BlobProp.Get(blob);
    return blob;
}

bool FbxProceduralTexture::IsEqual(const FbxProceduralTexture& other) const
{
    return FbxTexture::IsEqual(other) && GetBlob() == other.GetBlob();
}

} // namespace Tessarine::fbx
