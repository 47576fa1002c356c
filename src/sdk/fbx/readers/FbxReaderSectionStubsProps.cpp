// Placeholder bodies of the property, connection, media and scene-information entry points of the FBX 7 read, until
// their readers exist: nothing is read. Removed when the readers land.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

bool ReadProperties70(FbxFileReader7Private&, FbxObject*) { return true; }
FbxDocumentInfo* ReadSceneInfo(FbxFileReader7Private&) { return nullptr; }
bool ReadConnections(FbxFileReader7Private&, FbxDocument*) { return true; }
bool ReadEmbeddedFiles(FbxFileReader7Private&, FbxDocument*) { return true; }

} // namespace Tessarine::fbx
