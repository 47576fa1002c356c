// TEMPORARY: empty bodies of the FBX 5 node attribute, geometry, texture, material, link, shape and property
// records, so that the FBX 5 writer links before those records land. Each definition goes away when its real one
// is written; the file goes away with the last.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

void FbxFileWriter5::WriteNull(FbxNull*) {}
void FbxFileWriter5::WriteMarker(FbxNode&) {}
void FbxFileWriter5::WriteSkeleton(FbxSkeleton&) {}
void FbxFileWriter5::WriteMesh(FbxMesh&) {}
void FbxFileWriter5::WriteNurbs(FbxNurbs&) {}
void FbxFileWriter5::WritePatch(FbxPatch&) {}
void FbxFileWriter5::WriteCamera(FbxCamera&, bool) {}
void FbxFileWriter5::WriteCameraSwitcher(FbxCameraSwitcher&) {}
void FbxFileWriter5::WriteLight(FbxLight&) {}
void FbxFileWriter5::WriteOpticalReference(FbxNodeAttribute&) {}
bool FbxFileWriter5::IsTypeAnimated(FbxObject&, const char*) { return false; }
void FbxFileWriter5::WriteTexture(FbxTexture&) {}
void FbxFileWriter5::WriteMaterial(FbxSurfaceMaterial&) {}
bool FbxFileWriter5::WriteLink(FbxCluster&) { return false; }
void FbxFileWriter5::WriteShape(FbxShape&, const FbxText&, FbxGeometry&) {}
void FbxFileWriter5::WriteProperties(FbxObject&) {}
void FbxFileWriter5::FillAnimationFlagMaps(FbxScene&) {}
void FbxFileWriter5::FreeAnimationFlagMaps()
{
    mTextureAnimFlags.clear();
    mMaterialAnimFlags.clear();
}
void FbxFileWriter5::PrepareShapeNames(FbxNode&) {}
void FbxFileWriter5::RestoreShapeNames(FbxNode&) {}
void FbxFileWriter5::ApplyPassword() {}
void FbxFileWriter5::WriteSceneGenericPersistence(FbxScene&) {}
void FbxFileWriter5::CreateTransformCurveNodes(FbxNode&) {}
void FbxFileWriter5::ResetPivotStates(FbxNode&) {}
void FbxFileWriter5::StripTypeSuffix(FbxText&) {}
int FbxFileWriter5::IndexOfText(const char*, const FbxStringList&) { return -1; }

} // namespace Tessarine::fbx
