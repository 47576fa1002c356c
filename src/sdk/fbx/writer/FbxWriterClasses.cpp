// The writing side's classes and their rows: each class's creation routine is filled into its registration record
// from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/writer/support/FbxExternalFileCollector.h"

namespace Tessarine::fbx {

void FbxInstallWriterClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxExporter>(rows, FbxClassRow::Exporter);
    FbxInstallClassAllocator<FbxExternalFileCollector>(rows, FbxClassRow::ExternalFileCollector);
}

} // namespace Tessarine::fbx
