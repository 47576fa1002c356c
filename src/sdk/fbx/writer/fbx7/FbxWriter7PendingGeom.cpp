// TEMPORARY: stand-ins for the geometry, layer element and deformer records until that area defines them in its own
// files; delete this file then. They write nothing and report success.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WriteSkin(FbxSkin*) { return true; }
bool FbxFileWriter7Impl::WriteCluster(FbxCluster*) { return true; }
bool FbxFileWriter7Impl::WriteVertexCacheDeformer(FbxVertexCacheDeformer*) { return true; }
bool FbxFileWriter7Impl::WriteBlendShape(FbxBlendShape*) { return true; }
bool FbxFileWriter7Impl::WriteBlendShapeChannel(FbxBlendShapeChannel*) { return true; }
bool FbxFileWriter7Impl::WriteGeometryWeightedMaps(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
