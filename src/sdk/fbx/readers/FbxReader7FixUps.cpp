// The scene fix-ups after a successful FBX 7 read.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

void ApplyReader7FixUps(FbxFileReader7Private&, FbxScene*) {}
void RebuildTrimSurfaceRegions(FbxScene*) {}
void FixLayeredTextureAlphas(FbxFileReader7Private&, FbxScene*) {}
void CompleteShapes(FbxFileReader7Private&, FbxScene*) {}

} // namespace Tessarine::fbx
