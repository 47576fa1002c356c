// The node-type classes of this folder's family: fields, their emitters,
// affectors and renderers.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"
#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"
#include "fwdfx/fields/FwdFieldRenderNode.h"
#include "fwdfx/fields/FwdFieldRootNode.h"
#include "fwdfx/fields/FwdFluidAffectorNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterFieldTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdFieldRootNode", &CreateNodeOf<FwdFieldRootNode>},
        {"FwdFieldPrimitiveEmitterNode", &CreateNodeOf<FwdFieldPrimitiveEmitterNode>},
        {"FwdFieldRenderNode", &CreateNodeOf<FwdFieldRenderNode>},
        {"FwdFluidAffectorNode", &CreateNodeOf<FwdFluidAffectorNode>},
        {"FwdFieldReactionDiffusionAffectorNode", &CreateNodeOf<FwdFieldReactionDiffusionAffectorNode>},
        {"FwdFieldDerivativeFeedbackAffectorNode", &CreateNodeOf<FwdFieldDerivativeFeedbackAffectorNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
