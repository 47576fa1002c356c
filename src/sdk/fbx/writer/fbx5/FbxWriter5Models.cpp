#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

void FbxFileWriter5::WriteModelSection(FbxNode&) {}
void FbxFileWriter5::WriteModelBody(FbxNode&) {}
void FbxFileWriter5::WriteShadingFields(FbxNode&) {}
void FbxFileWriter5::WriteCulling(FbxNode&) {}
void FbxFileWriter5::WriteLimits(FbxNode&) {}
void FbxFileWriter5::WriteLookAt(FbxNode&) {}
void FbxFileWriter5::WriteAnimatedLists(FbxNode&) {}
void FbxFileWriter5::WriteNodeAttribute(FbxNode&) {}
void FbxFileWriter5::WriteNodeChannels(FbxNode&) {}
void FbxFileWriter5::WriteChildren(FbxNode&) {}

} // namespace Tessarine::fbx
