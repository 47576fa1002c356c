// TEMPORARY: stand-ins for the geometry, material, camera, light and controller steps so that the writer links
// before they land. The area that defines these entry points deletes this file.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

namespace Tessarine::fbx {

ColladaXmlNode* FbxFileWriterCollada::WriteGeometryElement(FbxNode*) { return nullptr; }
ColladaXmlNode* FbxFileWriterCollada::WriteCameraToLibrary(FbxNode*) { return nullptr; }
ColladaXmlNode* FbxFileWriterCollada::WriteLightToLibrary(FbxNode*) { return nullptr; }
void FbxFileWriterCollada::WriteSceneAmbientLight(ColladaXmlNode*) {}
bool FbxFileWriterCollada::WritePendingControllerGeometries() { return true; }

} // namespace Tessarine::fbx
