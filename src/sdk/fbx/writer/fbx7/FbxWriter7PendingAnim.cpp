// TEMPORARY: stand-ins for the takes, animation and scene-wide records until that area defines them in its own
// files; delete this file then. They write nothing and report success.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

bool FbxFileWriter7Impl::WriteAnimationStack(FbxAnimStack*) { return true; }
bool FbxFileWriter7Impl::WriteAnimationCurve(FbxAnimCurve*) { return true; }
bool FbxFileWriter7Impl::WriteAnimationCurveNode(FbxAnimCurveNode*) { return true; }
bool FbxFileWriter7Impl::WriteAnimationLayer(FbxAnimLayer*) { return true; }
bool FbxFileWriter7Impl::WriteGlobalSettings(FbxGlobalSettings*) { return true; }
bool FbxFileWriter7Impl::WriteSceneInfo(FbxDocumentInfo*) { return true; }
bool FbxFileWriter7Impl::WriteTakes(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
