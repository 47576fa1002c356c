#pragma once

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/shading/FbxTexture.h"

namespace Tessarine::fbx {

using FbxBlobProperty = FbxTypedProperty<FbxBlobValue, kFbxBlobType>;

// A texture whose content is an opaque blob ("BlobProp") that only its producer understands.
class FbxProceduralTexture : public FbxTexture {
public:
    FBX_DECLARE_CLASS(FbxProceduralTexture);

    // The texture copy covers the blob: it is a property value.
    ~FbxProceduralTexture() override;
    // Members back to their defaults and "BlobProp" emptied.
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;

    // False when "BlobProp" is missing, else the write's answer.
    bool SetBlob(const FbxBlobValue& blob);
    // A copy of the blob; empty when "BlobProp" is missing.
    FbxBlobValue GetBlob() const;

    // The texture comparison, then the blobs.
    bool IsEqual(const FbxProceduralTexture& other) const;

    FbxBlobProperty BlobProp;

protected:
    friend class FbxObject;
    FbxProceduralTexture(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
