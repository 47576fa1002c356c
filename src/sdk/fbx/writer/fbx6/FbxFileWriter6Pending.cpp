// TEMPORARY: placeholders for the FBX 6 record writers of the other areas until their files define them. Each is a
// weak definition that writes nothing and succeeds; an area's own (strong) definition replaces it at link time.
// Remove an entry once its area defines it; remove the file once all are defined.

#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#define TESS_FBX6_PENDING __attribute__((weak))

namespace Tessarine::fbx {

TESS_FBX6_PENDING bool FbxFileWriter6::WriteConnectionsSection(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WritePropertyTemplate(FbxTypeRecord6&) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::ApplyPassword() { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteTakes(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSceneInfo(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteGlobalSettings(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteVersion5Settings(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSummary(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteGeometryWeightedMaps(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteDeformers(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSceneModels(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteDocumentModels(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteNodeAttributes(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WritePoses(FbxScene*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSelectionNodes(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteSelectionSets(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteCharacterPoses(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteControlSetPlugs(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteConstraints(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WritePropertyBlock(FbxObject*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteDocuments(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteGenericNodes(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteContainers(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteMaterials(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteVideos(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteTextures(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteCaches(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteImplementations(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteBindingTables(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteBindingOperators(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteLayeredTextures(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteCollections(FbxDocument*) { return true; }
TESS_FBX6_PENDING bool FbxFileWriter6::WriteThumbnails(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
