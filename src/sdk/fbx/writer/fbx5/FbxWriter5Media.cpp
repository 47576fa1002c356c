#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

int FbxFileWriter5::WriteMedia(FbxScene&, bool) { return 0; }
void FbxFileWriter5::WriteMediaFileFields(FbxObject&, bool) {}
void FbxFileWriter5::WriteLiveVideo(FbxObject&) {}
void FbxFileWriter5::WriteSwitcherSection(FbxScene&) {}
void FbxFileWriter5::WriteGoboManager(FbxScene&) {}
void FbxFileWriter5::WriteGobos(FbxScene&) {}
void FbxFileWriter5::WriteGoboFields(FbxObject&) {}

} // namespace Tessarine::fbx
