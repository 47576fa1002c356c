// The node-type classes of this folder's family: the deformer node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdFoldingDeformerNode.h"
#include "fwdfx/deformers/FwdMDDDeformerNode.h"
#include "fwdfx/deformers/FwdMorphNode.h"
#include "fwdfx/deformers/FwdSplineDeformerNode.h"
#include "fwdfx/deformers/FwdTransformDeformerNode.h"
#include "fwdfx/deformers/FwdFFTDeformerNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterDeformerTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdMDDDeformerNode", &CreateNodeOf<FwdMDDDeformerNode>},
        {"FwdSplineDeformerNode", &CreateNodeOf<FwdSplineDeformerNode>},
        {"FwdTransformDeformerNode", &CreateNodeOf<FwdTransformDeformerNode>},
        {"FwdFoldingDeformerNode", &CreateNodeOf<FwdFoldingDeformerNode>},
        {"FwdMorphNode", &CreateNodeOf<FwdMorphNode>},
        {"FwdDisplacementDeformerNode", &CreateNodeOf<FwdDisplacementDeformerNode>},
        {"FwdFFTDeformerNode", &CreateNodeOf<FwdFFTDeformerNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
