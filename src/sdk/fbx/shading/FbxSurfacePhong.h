#pragma once

#include "sdk/fbx/shading/FbxSurfaceLambert.h"

namespace Tessarine::fbx {

// A Lambert material with specular and reflection channels; "ShadingModel" reads "Phong".
class FbxSurfacePhong : public FbxSurfaceLambert {
public:
    FBX_DECLARE_CLASS(FbxSurfacePhong);

    ~FbxSurfacePhong() override;
    // The Lambert channels, then the specular and reflection ones; "ShadingModel" ends as "Phong".
    void InitPropertyValues(bool force) override;

    // Writes "Phong" to "ShadingModel".
    void ApplyShadingModel();

    FbxDouble3Property Specular;
    FbxDoubleProperty SpecularFactor;
    FbxDoubleProperty Shininess;
    FbxDouble3Property Reflection;
    FbxDoubleProperty ReflectionFactor;

protected:
    friend class FbxObject;
    FbxSurfacePhong(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
