/*
 * Builds a Lambert material's channels as properties on top of those the base material creates.
 * Each channel goes through StaticInit with its type, its default value, the force flag and, for
 * some, the animatable flag. The base call has to come first: it creates "ShadingModel", which the
 * last step overwrites.
 */
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSurfaceLambert, SurfaceLambert);

FbxSurfaceLambert::FbxSurfaceLambert(FbxManager* manager, const char* name) : FbxSurfaceMaterial(manager, name) {}

FbxSurfaceLambert::~FbxSurfaceLambert() = default;

void FbxSurfaceLambert::InitPropertyValues(bool force)
{
    FbxSurfaceMaterial::InitPropertyValues(force);
    const FbxValueType color = FbxDataTypeHandle(FbxDataTypeIndex::Color);
    const FbxValueType vector = FbxDataTypeHandle(FbxDataTypeIndex::Vector);
    const FbxValueType number = FbxDataTypeHandle(FbxDataTypeIndex::Number);
    const uint32_t anim = kFbxPropertyAnimatableFlag;
    const double black[3] = {0.0, 0.0, 0.0};
    const double ambient[3] = {0.2, 0.2, 0.2};
    const double diffuse[3] = {0.8, 0.8, 0.8};
    const double one = 1.0;
    const double zero = 0.0;
    Emissive.StaticInit(this, sEmissive, color, black, force, anim);
    EmissiveFactor.StaticInit(this, sEmissiveFactor, number, &one, force, anim);
    Ambient.StaticInit(this, sAmbient, color, ambient, force, anim);
    AmbientFactor.StaticInit(this, sAmbientFactor, number, &one, force, anim);
    Diffuse.StaticInit(this, sDiffuse, color, diffuse, force, anim);
    DiffuseFactor.StaticInit(this, sDiffuseFactor, number, &one, force, anim);
    // Bump and normal map are vectors, not colours, so black serves here as the zero vector. Like
    // the displacement channels below, they are created without the animatable flag.
    Bump.StaticInit(this, sBump, vector, black, force);
    NormalMap.StaticInit(this, sNormalMap, vector, black, force);
    BumpFactor.StaticInit(this, sBumpFactor, number, &one, force);
    TransparentColor.StaticInit(this, sTransparentColor, color, black, force, anim);
    TransparencyFactor.StaticInit(this, sTransparencyFactor, number, &zero, force, anim);
    DisplacementColor.StaticInit(this, sDisplacementColor, color, black, force);
    DisplacementFactor.StaticInit(this, sDisplacementFactor, number, &one, force);
    VectorDisplacementColor.StaticInit(this, sVectorDisplacementColor, color, black, force);
    VectorDisplacementFactor.StaticInit(this, sVectorDisplacementFactor, number, &one, force);
    ApplyShadingModel();
}

// Not virtual: a call through a Lambert pointer or reference writes "Lambert" even when the object
// is a Phong material.
void FbxSurfaceLambert::ApplyShadingModel() { ShadingModel.Set(FbxText("Lambert")); }

} // namespace Tessarine::fbx
