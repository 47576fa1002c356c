// TEMPORARY: stand-ins for the animation steps so that the writer links before they land. The area that defines
// these entry points deletes this file.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

namespace Tessarine::fbx {

bool FbxFileWriterCollada::WriteAnimations(FbxNode*) { return true; }
bool FbxFileWriterCollada::IsTranslationAnimated(FbxNode*) { return false; }
bool FbxFileWriterCollada::IsRotationAnimated(FbxNode*) { return false; }
bool FbxFileWriterCollada::IsScalingAnimated(FbxNode*) { return false; }
bool FbxFileWriterCollada::IsRotationChannelAnimated(FbxNode*, int) { return false; }

} // namespace Tessarine::fbx
