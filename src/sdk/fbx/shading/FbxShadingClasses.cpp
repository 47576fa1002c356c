// The shading classes' rows: textures and surface materials. Each class's creation routine is filled into its
// registration record from this list (see FbxInstallClassAllocators), so no class depends on its object file being
// linked.

#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxProceduralTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

namespace Tessarine::fbx {

void FbxInstallShadingClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxTexture>(rows, FbxClassRow::Texture);
    FbxInstallClassAllocator<FbxFileTexture>(rows, FbxClassRow::FileTexture);
    FbxInstallClassAllocator<FbxLayeredTexture>(rows, FbxClassRow::LayeredTexture);
    FbxInstallClassAllocator<FbxProceduralTexture>(rows, FbxClassRow::ProceduralTexture);
    FbxInstallClassAllocator<FbxSurfaceMaterial>(rows, FbxClassRow::SurfaceMaterial);
    FbxInstallClassAllocator<FbxSurfaceLambert>(rows, FbxClassRow::SurfaceLambert);
    FbxInstallClassAllocator<FbxSurfacePhong>(rows, FbxClassRow::SurfacePhong);
}

} // namespace Tessarine::fbx
