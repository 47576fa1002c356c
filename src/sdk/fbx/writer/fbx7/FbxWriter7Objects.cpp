// The objects section of an FBX 7 file: object identifiers, record headers and the passes over the object kinds.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

void FbxFileWriter7Impl::WriteObjectsSection(FbxDocument*) {}
int64_t FbxFileWriter7Impl::ObjectReference(const FbxObject* object) { return objectIds.IdOf(object); }
bool FbxFileWriter7Impl::WriteObjectHeader(FbxObject*, const char*, const char*) { return false; }
void FbxFileWriter7Impl::CollectObjectsOfClass(FbxDocument*, const FbxClassHandle&, std::vector<FbxObject*>&,
                                               const FbxObject*)
{
}
bool FbxFileWriter7Impl::WriteGlobalSettingsInObjects(FbxDocument*) { return true; }

} // namespace Tessarine::fbx
