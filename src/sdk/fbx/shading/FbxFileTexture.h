#pragma once

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/shading/FbxTexture.h"

namespace Tessarine::fbx {

// A texture read from an image or movie file: its absolute, relative and media names. A video clip connected as a
// source of the texture follows the file names the texture is given.
class FbxFileTexture : public FbxTexture {
public:
    FBX_DECLARE_CLASS(FbxFileTexture);

    // The material-use mode: 0 means "UseMaterial" true, anything else false.
    enum EMaterialUse : int32_t { eModelMaterial = 0, eDefaultMaterial = 1 };

    ~FbxFileTexture() override;
    // Same class only: the texture copy, then the three names.
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;

    // False for null or empty text (the old name stays); otherwise stores the absolute name and, when the first
    // video clip among the texture's sources has another absolute name, gives the clip this one. True.
    bool SetFileName(const char* name);
    // The same for the relative name (and the clip's relative name).
    bool AssignRelativeFileName(const char* name);
    // The stored names; empty text when never set.
    const char* GetFileName() const { return mFileName.GetChars(); }
    const char* GetRelativeFileName() const { return mRelativeFileName.GetChars(); }
    // The media name (the "Media" field of files), stored as given (null stores the empty text).
    void AssignMediaName(const char* name);
    FbxText& MediaNameText() { return mMediaName; }
    const FbxText& MediaNameText() const { return mMediaName; }

    // The material-use mode through "UseMaterial".
    bool WriteMaterialUse(int32_t mode);
    int32_t ReadMaterialUse() const;

    // The texture comparison, then "UseMaterial", the absolute file name and the media name.
    bool IsEqual(const FbxFileTexture& other) const;

    FbxBoolProperty UseMaterial;
    FbxBoolProperty UseMipMap;

protected:
    friend class FbxObject;
    FbxFileTexture(FbxManager* manager, const char* name);

private:
    FbxText mFileName;
    FbxText mRelativeFileName;
    FbxText mMediaName;
};

} // namespace Tessarine::fbx
