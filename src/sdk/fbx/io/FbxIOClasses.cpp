// The IO framework's classes and their rows: each class's creation routine is filled into its registration record
// from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/io/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/writer/support/FbxExternalFileCollector.h"

namespace Tessarine::fbx {

void FbxInstallIOClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxExporter>(rows, FbxClassRow::Exporter);
    FbxInstallClassAllocator<FbxIOSettings>(rows, FbxClassRow::IOSettings);
    FbxInstallClassAllocator<FbxExternalFileCollector>(rows, FbxClassRow::ExternalFileCollector);
}

} // namespace Tessarine::fbx
