// Containers, templates, environments, metadata, scene references and libraries: each class's creation routine is
// filled into its registration record from this list (see FbxInstallClassAllocators). The manager makes its three
// libraries from the library row when it starts, so every manager holds those three documents.

#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxEnvironment.h"
#include "sdk/fbx/scene/FbxLibrary.h"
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
    FbxInstallClassAllocator<FbxLibrary>(rows, FbxClassRow::Library);
}

} // namespace Tessarine::fbx
