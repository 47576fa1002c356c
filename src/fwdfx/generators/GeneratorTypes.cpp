// The node-type classes of this folder's family: the image-generator node types.
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/generators/FwdCellsGeneratorNode.h"
#include "fwdfx/generators/FwdClearGeneratorNode.h"
#include "fwdfx/generators/FwdCurveMaskGeneratorNode.h"
#include "fwdfx/generators/FwdFFTTextureGeneratorNode.h"
#include "fwdfx/generators/FwdFernGeneratorNode.h"
#include "fwdfx/generators/FwdFractalNoiseGeneratorNode.h"
#include "fwdfx/generators/FwdFreehandMaskGeneratorNode.h"
#include "fwdfx/generators/FwdGradientGeneratorNode.h"
#include "fwdfx/generators/FwdGridGeneratorNode.h"
#include "fwdfx/generators/FwdMIDITextureGeneratorNode.h"
#include "fwdfx/generators/FwdNoiseGeneratorNode.h"
#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"
#include "fwdfx/generators/FwdReactionDiffusionGeneratorNode.h"
#include "fwdfx/generators/FwdTileSheetGeneratorNode.h"
#include "fwdfx/generators/FwdTilesGeneratorNode.h"

namespace Tessarine::FwdFX {

// Returns the table through which the generator node types can be created by class name. It has
// one entry for each of the fifteen generator headers included above; a new type needs both its
// header and an entry here, or the returned list will not contain it.
BuiltClassList RegisterGeneratorTypes()
{
    // Types that are aliases of DeclaredNodeType, such as the gradient and the grid, go in through
    // DeclaredClass. Types written out as classes, such as plasma and noise, pair a name with
    // CreateNodeOf; that string is typed by hand and the compiler does not compare it with the
    // template argument, so the two must be kept in step.
    static const BuiltClass kClasses[] = {
        DeclaredClass<FwdClearGeneratorNode>(),
        {"FwdPlasmaGeneratorNode", &CreateNodeOf<FwdPlasmaGeneratorNode>},
        {"FwdTilesGeneratorNode", &CreateNodeOf<FwdTilesGeneratorNode>},
        DeclaredClass<FwdCellsGeneratorNode>(),
        DeclaredClass<FwdReactionDiffusionGeneratorNode>(),
        DeclaredClass<FwdFernGeneratorNode>(),
        DeclaredClass<FwdFractalNoiseGeneratorNode>(),
        {"FwdNoiseGeneratorNode", &CreateNodeOf<FwdNoiseGeneratorNode>},
        DeclaredClass<FwdGradientGeneratorNode>(),
        DeclaredClass<FwdGridGeneratorNode>(),
        {"FwdFreehandMaskGeneratorNode", &CreateNodeOf<FwdFreehandMaskGeneratorNode>},
        {"FwdCurveMaskGeneratorNode", &CreateNodeOf<FwdCurveMaskGeneratorNode>},
        DeclaredClass<FwdTileSheetGeneratorNode>(),
        {"FwdFFTTextureGeneratorNode", &CreateNodeOf<FwdFFTTextureGeneratorNode>},
        {"FwdMIDITextureGeneratorNode", &CreateNodeOf<FwdMIDITextureGeneratorNode>},
    };
    // The table is static, so it outlives this call and a list that refers to its entries stays
    // valid.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
