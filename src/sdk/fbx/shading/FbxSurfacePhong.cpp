/*
 * Adds specular and reflection channels to the Lambert set. InitPropertyValues runs the Lambert
 * version first, so the inherited channels exist before the five new ones are created.
 */
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSurfacePhong, SurfacePhong);

FbxSurfacePhong::FbxSurfacePhong(FbxManager* manager, const char* name) : FbxSurfaceLambert(manager, name) {}

FbxSurfacePhong::~FbxSurfacePhong() = default;

void FbxSurfacePhong::InitPropertyValues(bool force)
{
    FbxSurfaceLambert::InitPropertyValues(force);
    const FbxValueType color = FbxDataTypeHandle(FbxDataTypeIndex::Color);
    const FbxValueType number = FbxDataTypeHandle(FbxDataTypeIndex::Number);
    const uint32_t anim = kFbxPropertyAnimatableFlag;
    const double black[3] = {0.0, 0.0, 0.0};
    const double specular[3] = {0.2, 0.2, 0.2};
    const double one = 1.0;
    const double shininess = 20.0;
    Specular.StaticInit(this, sSpecular, color, specular, force, anim);
    SpecularFactor.StaticInit(this, sSpecularFactor, number, &one, force, anim);
    Shininess.StaticInit(this, sShininess, number, &shininess, force, anim);
    Reflection.StaticInit(this, sReflection, color, black, force, anim);
    ReflectionFactor.StaticInit(this, sReflectionFactor, number, &one, force, anim);
    // Has to stay after the Lambert call, which writes "Lambert" through its own, non-virtual
    // ApplyShadingModel. On a new material "ShadingModel" thus goes from "Unknown" to "Lambert" to
    // "Phong".
    ApplyShadingModel();
}

void FbxSurfacePhong::ApplyShadingModel() { ShadingModel.Set(FbxText("Phong")); }

} // namespace Tessarine::fbx
