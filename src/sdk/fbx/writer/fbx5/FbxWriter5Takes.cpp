#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

bool FbxFileWriter5::WriteTakes(FbxScene&) { return true; }
void FbxFileWriter5::WriteNodeTakeChannels(FbxNode&, FbxAnimLayer*, FbxScene&) {}
void FbxFileWriter5::WriteObjectTakeChannels(FbxObject&, const char*, FbxAnimLayer*, FbxScene&) {}
void FbxFileWriter5::WriteChannelBlock(FbxChannelNode&, bool) {}

} // namespace Tessarine::fbx
