// TEMPORARY: stand-ins for the model, attribute, pose, constraint, character, camera and light records and the property block until that area defines them in its own
// files; delete this file then. They write nothing and report success.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WritePropertyBlock(FbxObject*) { return true; }
bool FbxFileWriter7Impl::WriteNodeAttribute(FbxNodeAttribute*) { return true; }
bool FbxFileWriter7Impl::WriteModels(FbxScene*) { return true; }
bool FbxFileWriter7Impl::WriteModel(FbxNode*) { return true; }
bool FbxFileWriter7Impl::WritePose(FbxPose*) { return true; }
bool FbxFileWriter7Impl::WriteCharacterPoses(FbxScene*) { return true; }
bool FbxFileWriter7Impl::WriteControlSetPlugs(FbxScene*) { return true; }
bool FbxFileWriter7Impl::WriteSelectionNodes(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteSelectionSets(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteConstraints(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteGenericObjects(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
