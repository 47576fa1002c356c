// The "Connections" section of FBX 7 files.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

void FbxFileWriter7Impl::WriteConnectionsSection(FbxDocument*) {}
void FbxFileWriter7Impl::WriteObjectConnections(FbxDocument*, FbxObject*) {}
bool FbxFileWriter7Impl::WriteDocumentConnection(FbxDocument*, FbxDocument*) { return true; }
bool FbxFileWriter7Impl::WriteObjectObjectConnection(FbxDocument*, FbxObject*, FbxObject*) { return true; }
bool FbxFileWriter7Impl::WriteObjectPropertyConnection(FbxDocument*, FbxObject*, const FbxObjectProperty&)
{
    return true;
}
bool FbxFileWriter7Impl::WritePropertyObjectConnection(FbxDocument*, const FbxObjectProperty&, FbxObject*)
{
    return true;
}
bool FbxFileWriter7Impl::WritePropertyPropertyConnection(FbxDocument*, const FbxObjectProperty&,
                                                         const FbxObjectProperty&)
{
    return true;
}
void FbxFileWriter7Impl::WriteConnectionComment(const char*, const char*) {}

} // namespace Tessarine::fbx
