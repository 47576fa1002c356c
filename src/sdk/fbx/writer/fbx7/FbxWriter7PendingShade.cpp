// TEMPORARY: stand-ins for the material, texture, media and other object records until that area defines them in its own
// files; delete this file then. They write nothing and report success.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WriteMaterial(FbxSurfaceMaterial*) { return true; }
bool FbxFileWriter7Impl::WriteVideos(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteFileTexture(FbxFileTexture*) { return true; }
bool FbxFileWriter7Impl::WriteLayeredTexture(FbxLayeredTexture*) { return true; }
bool FbxFileWriter7Impl::WriteProceduralTexture(FbxProceduralTexture*) { return true; }
bool FbxFileWriter7Impl::WriteCache(FbxObject*) { return true; }
bool FbxFileWriter7Impl::WriteImplementation(FbxImplementation*) { return true; }
bool FbxFileWriter7Impl::WriteBindingTable(FbxBindingTable*) { return true; }
bool FbxFileWriter7Impl::WriteBindingOperator(FbxBindingOperator*) { return true; }
bool FbxFileWriter7Impl::WriteContainer(FbxContainer*) { return true; }
bool FbxFileWriter7Impl::WriteCollections(FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteSceneReference(FbxSceneReference*) { return true; }
bool FbxFileWriter7Impl::WriteGenericNode(FbxGenericNode*) { return true; }
bool FbxFileWriter7Impl::WriteAudioLayer(FbxAudioLayer*) { return true; }
bool FbxFileWriter7Impl::WriteAudio(FbxAudio*) { return true; }
bool FbxFileWriter7Impl::WriteThumbnail(FbxThumbnail*) { return true; }
bool FbxFileWriter7Impl::GatherExternals(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
