// Containers, templates, environments, metadata and scene references: each class's creation routine is filled into
// its registration record from this list (see FbxInstallClassAllocators). FbxLibrary is not listed yet: the manager
// makes its three libraries from that row when it starts, and they become documents once the row creates libraries.

#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxEnvironment.h"
#include "sdk/fbx/scene/FbxMetadata.h"
#include "sdk/fbx/scene/FbxSceneReference.h"

namespace Tessarine::fbx {

void FbxInstallSceneNamesClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxContainer>(rows, FbxClassRow::Container);
    FbxInstallClassAllocator<FbxContainerTemplate>(rows, FbxClassRow::ContainerTemplate);
    FbxInstallClassAllocator<FbxEnvironment>(rows, FbxClassRow::Environment);
    FbxInstallClassAllocator<FbxObjectMetaData>(rows, FbxClassRow::ObjectMetaData);
    FbxInstallClassAllocator<FbxSceneReference>(rows, FbxClassRow::SceneReference);
}

} // namespace Tessarine::fbx
