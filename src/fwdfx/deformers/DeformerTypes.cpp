// The node-type classes of this folder's family: the deformer node types.
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/deformers/FwdColourDeformerNodes.h"
#include "fwdfx/deformers/FwdCurlNoiseDeformerNode.h"
#include "fwdfx/deformers/FwdChunkEffectorDeformerNode.h"
#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdDisplacementMapNode.h"
#include "fwdfx/deformers/FwdDistortionDeformerNode.h"
#include "fwdfx/deformers/FwdFaceTrackingDeformerNode.h"
#include "fwdfx/deformers/FwdFoldingDeformerNode.h"
#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"
#include "fwdfx/deformers/FwdMDDDeformerNode.h"
#include "fwdfx/deformers/FwdMorphNode.h"
#include "fwdfx/deformers/FwdOceanWaveDeformerNode.h"
#include "fwdfx/deformers/FwdPointDeformerNode.h"
#include "fwdfx/deformers/FwdRippleDeformerNode.h"
#include "fwdfx/deformers/FwdSineDeformerNode.h"
#include "fwdfx/deformers/FwdSpikeDeformerNode.h"
#include "fwdfx/deformers/FwdSplineDeformerNode.h"
#include "fwdfx/deformers/FwdTransformDeformerNode.h"
#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"
#include "fwdfx/deformers/FwdWaterHeightfieldNode.h"
#include "fwdfx/deformers/FwdFFTDeformerNode.h"
#include "fwdfx/deformers/FwdWaterRippleAffectorNode.h"

namespace Tessarine::FwdFX {

// Pairs class names with factory functions, so that a deformer node can be made from its name.
// Building the list creates no node: an entry holds the address of CreateNodeOf for its type, or
// what DeclaredClass returns for it. A deformer type left out of the table is not in the list this
// function returns.
BuiltClassList RegisterDeformerTypes()
{
    // Built on the first call and kept until the program ends. Entries that spell out a name
    // repeat it as the template argument, and the compiler does not check that the two agree, so
    // change both together. DeclaredClass takes only the type, which suits aliases of
    // DeclaredNodeType such as FwdColourRampDeformerNode that have no class of their own to name.
    static const BuiltClass kClasses[] = {
        {"FwdMDDDeformerNode", &CreateNodeOf<FwdMDDDeformerNode>},
        {"FwdSplineDeformerNode", &CreateNodeOf<FwdSplineDeformerNode>},
        {"FwdTransformDeformerNode", &CreateNodeOf<FwdTransformDeformerNode>},
        DeclaredClass<FwdFoldingDeformerNode>(),
        {"FwdMorphNode", &CreateNodeOf<FwdMorphNode>},
        {"FwdDisplacementDeformerNode", &CreateNodeOf<FwdDisplacementDeformerNode>},
        DeclaredClass<FwdRippleDeformerNode>(),
        DeclaredClass<FwdSineDeformerNode>(),
        DeclaredClass<FwdTurbulenceDeformerNode>(),
        DeclaredClass<FwdDistortionDeformerNode>(),
        {"FwdDisplacementMapNode", &CreateNodeOf<FwdDisplacementMapNode>},
        {"FwdWaterHeightfieldNode", &CreateNodeOf<FwdWaterHeightfieldNode>},
        DeclaredClass<FwdSpikeDeformerNode>(),
        {"FwdCurlNoiseDeformerNode", &CreateNodeOf<FwdCurlNoiseDeformerNode>},
        DeclaredClass<FwdColourRampDeformerNode>(),
        DeclaredClass<FwdColourMapDeformerNode>(),
        DeclaredClass<FwdOceanWaveDeformerNode>(),
        {"FwdFFTDeformerNode", &CreateNodeOf<FwdFFTDeformerNode>},
        DeclaredClass<FwdFaceTrackingDeformerNode>(),
        {"FwdGenerateFertilizerTimesDeformerNode", &CreateNodeOf<FwdGenerateFertilizerTimesDeformerNode>},
        {"FwdChunkEffectorDeformerNode", &CreateNodeOf<FwdChunkEffectorDeformerNode>},
        {"FwdPointDeformerNode", &CreateNodeOf<FwdPointDeformerNode>},
        {"FwdWaterRippleAffectorNode", &CreateNodeOf<FwdWaterRippleAffectorNode>},
    };
    // The array is passed whole, so a new entry needs no count to be changed. Being static, it
    // stays valid after the return.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
