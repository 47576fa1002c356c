// The node-type classes of this folder's family: the deformer node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/deformers/FwdChunkEffectorDeformerNode.h"
#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdDisplacementMapNode.h"
#include "fwdfx/deformers/FwdDistortionDeformerNode.h"
#include "fwdfx/deformers/FwdFaceTrackingDeformerNode.h"
#include "fwdfx/deformers/FwdFoldingDeformerNode.h"
#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"
#include "fwdfx/deformers/FwdMDDDeformerNode.h"
#include "fwdfx/deformers/FwdMorphNode.h"
#include "fwdfx/deformers/FwdPointDeformerNode.h"
#include "fwdfx/deformers/FwdRippleDeformerNode.h"
#include "fwdfx/deformers/FwdSineDeformerNode.h"
#include "fwdfx/deformers/FwdSplineDeformerNode.h"
#include "fwdfx/deformers/FwdTransformDeformerNode.h"
#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"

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
        {"FwdRippleDeformerNode", &CreateNodeOf<FwdRippleDeformerNode>},
        {"FwdSineDeformerNode", &CreateNodeOf<FwdSineDeformerNode>},
        {"FwdTurbulenceDeformerNode", &CreateNodeOf<FwdTurbulenceDeformerNode>},
        {"FwdDistortionDeformerNode", &CreateNodeOf<FwdDistortionDeformerNode>},
        {"FwdDisplacementMapNode", &CreateNodeOf<FwdDisplacementMapNode>},
        {"FwdFaceTrackingDeformerNode", &CreateNodeOf<FwdFaceTrackingDeformerNode>},
        {"FwdGenerateFertilizerTimesDeformerNode", &CreateNodeOf<FwdGenerateFertilizerTimesDeformerNode>},
        {"FwdChunkEffectorDeformerNode", &CreateNodeOf<FwdChunkEffectorDeformerNode>},
        {"FwdPointDeformerNode", &CreateNodeOf<FwdPointDeformerNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
