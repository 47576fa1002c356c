#pragma once

#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// Base of the materials: a shading-model name and a multi-layer flag. Materials are sources of the nodes that use
// them (a node's material list is its material sources in connection order); a texture belongs to a channel when
// it is a source of the channel's property.
class FbxSurfaceMaterial : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxSurfaceMaterial);

    // The channel property names, shared by the materials, the file readers and writers, the material remapper
    // and the engine's import.
    static constexpr const char* sShadingModel = "ShadingModel";
    static constexpr const char* sMultiLayer = "MultiLayer";
    static constexpr const char* sEmissive = "EmissiveColor";
    static constexpr const char* sEmissiveFactor = "EmissiveFactor";
    static constexpr const char* sAmbient = "AmbientColor";
    static constexpr const char* sAmbientFactor = "AmbientFactor";
    static constexpr const char* sDiffuse = "DiffuseColor";
    static constexpr const char* sDiffuseFactor = "DiffuseFactor";
    static constexpr const char* sSpecular = "SpecularColor";
    static constexpr const char* sSpecularFactor = "SpecularFactor";
    static constexpr const char* sShininess = "ShininessExponent";
    static constexpr const char* sBump = "Bump";
    static constexpr const char* sNormalMap = "NormalMap";
    static constexpr const char* sBumpFactor = "BumpFactor";
    static constexpr const char* sTransparentColor = "TransparentColor";
    static constexpr const char* sTransparencyFactor = "TransparencyFactor";
    static constexpr const char* sReflection = "ReflectionColor";
    static constexpr const char* sReflectionFactor = "ReflectionFactor";
    static constexpr const char* sDisplacementColor = "DisplacementColor";
    static constexpr const char* sDisplacementFactor = "DisplacementFactor";
    static constexpr const char* sVectorDisplacementColor = "VectorDisplacementColor";
    static constexpr const char* sVectorDisplacementFactor = "VectorDisplacementFactor";
    // "ShadingModel" of a plain material.
    static constexpr const char* sShadingModelDefault = "Unknown";

    ~FbxSurfaceMaterial() override;
    void InitPropertyValues(bool force) override;

    // "Unknown"; the Lambert and Phong materials write their own names.
    FbxTextProperty ShadingModel;
    FbxBoolProperty MultiLayer;

protected:
    friend class FbxObject;
    FbxSurfaceMaterial(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
