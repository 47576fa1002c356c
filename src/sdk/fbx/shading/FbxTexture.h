#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// Base of every texture: how an image is placed on a surface (UV transform, wrap modes, mapping, cropping, blend
// mode). Textures are sources of material properties, of layered textures, of nodes and of layer-element texture
// channels; a texture keeps no pointer to what uses it.
//
// The mapping kind and the planar mapping normal mirror the "CurrentMappingType" property in both directions: the
// setters write the property, and a value written to the property (by a reader, a copy, anyone) updates the pair.
// The link follows the numbers files store, not the words of the property's enum.
class FbxTexture : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxTexture);

    // What the texture is used for, as the texture-use operations take it (stored in "TextureTypeUse" through a
    // table of its own).
    enum ETextureUse : int32_t {
        eStandard = 0,
        eShadowMap = 1,
        eLightMap = 2,
        eSphericalReflectionMap = 3,
        eSphereReflectionMap = 4,
        eBumpNormalMap = 5,
    };
    // The mapping kind (member); 6 is the default.
    enum EMappingType : int32_t {
        eNull = 0,
        ePlanar = 1,
        eSpherical = 2,
        eCylindrical = 3,
        eBox = 4,
        eFace = 5,
        eUV = 6,
        eEnvironment = 7,
    };
    // The planar mapping normal, meaningful with ePlanar.
    enum EPlanarMappingNormal : int32_t { ePlanarNormalX = 0, ePlanarNormalY = 1, ePlanarNormalZ = 2 };
    enum EAlphaSource : int32_t { eNone = 0, eRGBIntensity = 1, eBlack = 2 };
    // "WrapModeU" and "WrapModeV".
    enum EWrapMode : int32_t { eRepeat = 0, eClamp = 1 };
    // "CurrentTextureBlendMode".
    enum EBlendMode : int32_t { eTranslucent = 0, eAdditive = 1, eModulate = 2, eModulate2 = 3 };

    ~FbxTexture() override;
    // Same class only: the object copy (name, property values), then alpha source, mapping kind, planar normal,
    // UV scaling and UV translation. The cropping values stay the target's.
    FbxObject& Copy(const FbxObject& other) override;
    // Members back to their defaults (Reset).
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // After "CurrentMappingType" is written: the mapping kind and planar normal follow it.
    bool PropertyNotify(int32_t type, const FbxObjectProperty& property) override;

    // Cropping 0, alpha source 0, mapping kind 6, planar normal 0, UV scaling (1, 1), UV translation (0, 0);
    // property values are left alone.
    virtual void Reset();

    // --- properties ---
    bool SetSwapUV(bool swap);
    bool GetSwapUV() const;
    bool SetPremultipliedAlpha(bool premultiplied);
    bool GetPremultipliedAlpha() const;
    // 0 (default), 1 or 2 (EAlphaSource).
    void SetAlphaSource(int32_t source) { mAlphaSource = source; }
    int32_t GetAlphaSource() const { return mAlphaSource; }

    // Cropping values 1 to 4 in the order files store them: (a, b, c, d) goes to 1, 3, 2, 4, so GetCropping1 to
    // GetCropping4 answer a, c, b, d.
    void SetCropping(int32_t a, int32_t b, int32_t c, int32_t d);
    int32_t GetCropping1() const { return mCropping[0]; }
    int32_t GetCropping2() const { return mCropping[1]; }
    int32_t GetCropping3() const { return mCropping[2]; }
    int32_t GetCropping4() const { return mCropping[3]; }

    // Stores the mapping kind, then writes "CurrentMappingType"; the answer is the write's (true when nothing is
    // written: a planar kind with a normal outside 0..2).
    bool SetMappingType(int32_t kind);
    int32_t GetMappingType() const { return mMappingType; }
    // Stores the normal; with the planar kind, also writes "CurrentMappingType".
    bool SetPlanarMappingNormal(int32_t normal);
    int32_t GetPlanarMappingNormal() const { return mPlanarNormal; }

    // A use number 0..5 (ETextureUse) through "TextureTypeUse"; other numbers store 0, other stored values read 0.
    bool SetTextureUse(int32_t use);
    int32_t GetTextureUse() const;

    bool WriteWrapModes(int32_t modeU, int32_t modeV);
    int32_t ReadWrapModeU() const;
    int32_t ReadWrapModeV() const;
    bool WriteBlendMode(int32_t mode);
    int32_t ReadBlendMode() const;
    // "Texture alpha".
    bool SetDefaultAlpha(double alpha);
    double GetDefaultAlpha() const;

    // "Translation" := (u, v, 0).
    bool SetTranslation(double u, double v);
    double GetTranslationU() const;
    double GetTranslationV() const;
    // "Rotation" := (u, v, w).
    bool SetRotation(double u, double v, double w = 0.0);
    double GetRotationU() const;
    double GetRotationV() const;
    double GetRotationW() const;
    // "Scaling" := (u, v, 1).
    bool SetScale(double u, double v);
    double GetScaleU() const;
    double GetScaleV() const;
    // "Translation", "Rotation" and "Scaling" as (x, y, z, 1).
    FbxVec4d GetDefaultT() const;
    FbxVec4d GetDefaultR() const;
    FbxVec4d GetDefaultS() const;

    // The UV placement members (readers fill them from "ModelUVTranslation" and "ModelUVScaling").
    void SetUVTranslation(const FbxVec2d& translation) { mUVTranslation = translation; }
    FbxVec2d& GetUVTranslation() { return mUVTranslation; }
    const FbxVec2d& GetUVTranslation() const { return mUVTranslation; }
    void SetUVScaling(const FbxVec2d& scaling) { mUVScaling = scaling; }
    FbxVec2d& GetUVScaling() { return mUVScaling; }
    const FbxVec2d& GetUVScaling() const { return mUVScaling; }

    // The type writers give every texture: "TextureVideoClip".
    const char* GetTextureType() const;

    // Names equal once trailing digits and white space are cut, the transform ("Translation" and "Scaling" x and
    // y, "Rotation" x, y and z), "Texture alpha", cropping, alpha source, mapping kind, planar normal,
    // "TextureTypeUse", "UVSwap", "PremultiplyAlpha", UV scaling and UV translation all equal. Wrap modes, blend
    // mode, pivots and "UVSet" are not compared.
    bool IsEqual(const FbxTexture& other) const;

    FbxEnumProperty TextureTypeUse;
    FbxDoubleProperty Alpha;
    FbxEnumProperty CurrentMappingType;
    FbxEnumProperty WrapModeU;
    FbxEnumProperty WrapModeV;
    FbxBoolProperty UVSwap;
    FbxBoolProperty PremultiplyAlpha;
    FbxDouble3Property Translation;
    FbxDouble3Property Rotation;
    FbxDouble3Property Scaling;
    FbxDouble3Property RotationPivot;
    FbxDouble3Property ScalingPivot;
    FbxEnumProperty CurrentTextureBlendMode;
    FbxTextProperty UVSet;

protected:
    friend class FbxObject;
    FbxTexture(FbxManager* manager, const char* name);

private:
    // Writes "CurrentMappingType" from the mapping kind and planar normal; true when nothing is written.
    bool WriteMappingProperty();

    int32_t mCropping[4] = {0, 0, 0, 0};
    int32_t mAlphaSource = eNone;
    int32_t mMappingType = eUV;
    int32_t mPlanarNormal = ePlanarNormalX;
    FbxVec2d mUVScaling{1.0, 1.0};
    FbxVec2d mUVTranslation{0.0, 0.0};
};

// The sources of class FbxTexture (or derived) of a property, in connection order, and the index-th of them (null
// out of range). A node's or a material channel's textures are its property's texture sources.
int32_t FbxGetSrcTextureCount(const FbxObjectProperty& property);
FbxTexture* FbxGetSrcTexture(const FbxObjectProperty& property, int32_t index);

} // namespace Tessarine::fbx
