// The binding and processor classes: each class's creation routine is filled into its registration record from
// this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/scene/FbxProcessorShaderDependency.h"
#include "sdk/fbx/scene/FbxProcessorXRefCopy.h"
#include "sdk/fbx/shading/FbxBindingOperator.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxImplementation.h"

namespace Tessarine::fbx {

void FbxInstallBindClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxImplementation>(rows, FbxClassRow::Implementation);
    FbxInstallClassAllocator<FbxBindingTable>(rows, FbxClassRow::BindingTable);
    FbxInstallClassAllocator<FbxBindingOperator>(rows, FbxClassRow::BindingOperator);
    FbxInstallClassAllocator<FbxProcessor>(rows, FbxClassRow::Processor);
    FbxInstallClassAllocator<FbxProcessorXRefCopy>(rows, FbxClassRow::ProcessorXRefCopy);
    FbxInstallClassAllocator<FbxProcessorXRefCopyUserLibrary>(rows, FbxClassRow::ProcessorXRefCopyUserLibrary);
    FbxInstallClassAllocator<FbxProcessorShaderDependency>(rows, FbxClassRow::ProcessorShaderDependency);
}

void FbxRegisterBindingFunctions() { FbxBindingOperator::RegisterFunctions(); }

void FbxUnregisterBindingFunctions() { FbxBindingOperator::UnregisterFunctions(); }

} // namespace Tessarine::fbx
