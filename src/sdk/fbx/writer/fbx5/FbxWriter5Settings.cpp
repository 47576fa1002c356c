#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

void FbxFileWriter5::WriteSceneInfo(FbxDocument&) {}
void FbxFileWriter5::WriteThumbnail(FbxDocument&) {}
void FbxFileWriter5::WriteSummary(FbxScene&, int) {}
void FbxFileWriter5::WriteAmbient(FbxScene&) {}
void FbxFileWriter5::WriteFog(FbxScene&) {}
void FbxFileWriter5::WriteShadowPlanes(FbxScene&) {}
void FbxFileWriter5::WriteShadowPlaneRecord(const double*, const double*) {}
void FbxFileWriter5::WriteRendererSettings(FbxScene&) {}
void FbxFileWriter5::WriteSceneSettings(FbxScene&) {}

} // namespace Tessarine::fbx
