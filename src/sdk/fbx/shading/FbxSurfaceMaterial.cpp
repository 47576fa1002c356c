/*
 * Creates the two properties the materials share, "ShadingModel" set to "Unknown" and "MultiLayer"
 * set to false. The Lambert class runs this InitPropertyValues before it writes its own model
 * name, so the property exists by then.
 */
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSurfaceMaterial, SurfaceMaterial);

FbxSurfaceMaterial::FbxSurfaceMaterial(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxSurfaceMaterial::~FbxSurfaceMaterial() = default;

void FbxSurfaceMaterial::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const FbxText unknown(sShadingModelDefault);
    const bool no = false;
    ShadingModel.StaticInit(this, sShadingModel, FbxDataTypeHandle(FbxDataTypeIndex::KString), &unknown, force);
    MultiLayer.StaticInit(this, sMultiLayer, FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
}

} // namespace Tessarine::fbx
