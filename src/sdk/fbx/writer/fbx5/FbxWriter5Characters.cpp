#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

namespace Tessarine::fbx {

void FbxFileWriter5::WriteCharacters(FbxScene&) {}
void FbxFileWriter5::WriteCharacter(FbxCharacter&, int) {}
void FbxFileWriter5::WriteCharacterGroup(FbxCharacter&, int) {}
void FbxFileWriter5::WriteCharacterLinkFields(FbxCharacter&, int) {}
void FbxFileWriter5::WriteCharacterParameters(FbxCharacter&) {}
void FbxFileWriter5::WriteControlSet(FbxControlSet&) {}
void FbxFileWriter5::WriteControlSetGroup(FbxControlSet&, int) {}
void FbxFileWriter5::WriteControlSetLinkFields(FbxControlSet&, int) {}
void FbxFileWriter5::WriteEffector(FbxControlSet&, int) {}
void FbxFileWriter5::WriteEffectorAux(FbxControlSet&, int) {}
void FbxFileWriter5::WriteConstraints(FbxScene&) {}
void FbxFileWriter5::WritePoses(FbxScene&) {}
void FbxFileWriter5::WriteCharacterPoses(FbxScene&) {}

} // namespace Tessarine::fbx
