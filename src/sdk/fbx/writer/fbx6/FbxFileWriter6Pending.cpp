// TEMPORARY: placeholders for the FBX 6 record writers of the other areas until their files define them. Each is a
// weak definition that writes nothing and succeeds; an area's own (strong) definition replaces it at link time.
// Remove an entry once its area defines it; remove the file once all are defined.

#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#define TESS_FBX6_PENDING __attribute__((weak))

namespace Tessarine::fbx {

TESS_FBX6_PENDING bool FbxFileWriter6::WriteTakes(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSceneInfo(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteGlobalSettings(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteVersion5Settings(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSummary(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteGeometryWeightedMaps(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteDeformers(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
