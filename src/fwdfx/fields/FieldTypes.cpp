// The node-type classes of this folder's family: fields, their emitters,
// affectors and renderers.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/fields/FwdFieldImageEmitterNode.h"
#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"
#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"
#include "fwdfx/fields/FwdFieldRenderNode.h"
#include "fwdfx/fields/FwdFieldRootNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterFieldTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdFieldRootNode", &CreateNodeOf<FwdFieldRootNode>},
        {"FwdFieldPrimitiveEmitterNode", &CreateNodeOf<FwdFieldPrimitiveEmitterNode>},
        {"FwdFieldRenderNode", &CreateNodeOf<FwdFieldRenderNode>},
        {"FwdFieldMeshEmitterNode", &CreateNodeOf<FwdFieldMeshEmitterNode>},
        {"FwdFieldImageEmitterNode", &CreateNodeOf<FwdFieldImageEmitterNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
