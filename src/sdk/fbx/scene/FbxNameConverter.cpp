/*
 * Hands the separator to the member renamer, which then does the scene conversion itself.
 */
#include "sdk/fbx/scene/FbxNameConverter.h"

namespace Tessarine::fbx {

FbxNameConverter::FbxNameConverter(char separator) { mRenamer.SetSeparator(separator); }

bool FbxNameConverter::ConvertScene(FbxScene* scene) { return mRenamer.RestoreSceneNames(scene); }

} // namespace Tessarine::fbx
