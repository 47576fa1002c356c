#pragma once

#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

namespace Tessarine::fbx {

// A diffuse material: emissive, ambient and diffuse colours, bump and normal maps, transparency and displacement,
// each colour with its factor. "ShadingModel" reads "Lambert". It has no specular channel: a lookup of
// "SpecularColor" answers an invalid property.
class FbxSurfaceLambert : public FbxSurfaceMaterial {
public:
    FBX_DECLARE_CLASS(FbxSurfaceLambert);

    ~FbxSurfaceLambert() override;
    // Creates the channels (create-or-find: existing values are kept unless forced), then writes "Lambert" to
    // "ShadingModel" in every case.
    void InitPropertyValues(bool force) override;

    // Writes "Lambert" to "ShadingModel".
    void ApplyShadingModel();

    FbxDouble3Property Emissive;
    FbxDoubleProperty EmissiveFactor;
    FbxDouble3Property Ambient;
    FbxDoubleProperty AmbientFactor;
    FbxDouble3Property Diffuse;
    FbxDoubleProperty DiffuseFactor;
    FbxDouble3Property NormalMap;
    FbxDouble3Property Bump;
    FbxDoubleProperty BumpFactor;
    FbxDouble3Property TransparentColor;
    // 0 by default: a new material is opaque.
    FbxDoubleProperty TransparencyFactor;
    FbxDouble3Property DisplacementColor;
    FbxDoubleProperty DisplacementFactor;
    FbxDouble3Property VectorDisplacementColor;
    FbxDoubleProperty VectorDisplacementFactor;

protected:
    friend class FbxObject;
    FbxSurfaceLambert(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
