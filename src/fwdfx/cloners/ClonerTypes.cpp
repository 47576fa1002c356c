// The node-type classes of this folder's family: the cloner and effector node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/cloners/FwdCloner.h"
#include "fwdfx/cloners/FwdPlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdRandomCloner.h"
#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterClonerTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdPlainMoEffectorNode", &CreateNodeOf<FwdPlainMoEffectorNode>},
        {"FwdRandomiseMoEffectorNode", &CreateNodeOf<FwdRandomiseMoEffectorNode>},
        {"FwdTargetMoEffectorNode", &CreateNodeOf<FwdTargetMoEffectorNode>},
        {"FwdCloner", &CreateNodeOf<FwdCloner>},
        {"FwdRandomCloner", &CreateNodeOf<FwdRandomCloner>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
