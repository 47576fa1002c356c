#include "fbx/Records.h"

namespace Tessarine::TessarineFBX
{

bool MaterialRecord::Read(const fbx::FbxSurfaceMaterial* material)
{
    sdkMaterial = material;
    return true;
}

void MaterialRecord::ReadChannel(const fbx::FbxSurfaceMaterial*, const char*, const char*, ChannelRecord&) {}

bool MeshRecord::Read(FBXFile&, fbx::FbxNode*, fbx::FbxMesh* mesh)
{
    sdkMesh = mesh;
    return true;
}

void MakeMaterialNamesUnique(std::vector<std::unique_ptr<MaterialRecord>>&) {}

} // namespace Tessarine::TessarineFBX
