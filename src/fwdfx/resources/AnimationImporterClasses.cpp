/*
 * Gives callers a fixed table pairing each animation importer's class name with the function that
 * creates it; a new animation importer needs a row here as well as its class.
 */
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fwdfx/resources/FwdMDDResource.h"
#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kAnimationImporters[] = {
    {"LoadFwdMDD", &CreateImporter<LoadFwdMDD>},
    {"LoadBakedParticleAnimation", &CreateImporter<LoadBakedParticleAnimation>},
    {"LoadBakedMeshingAnimation", &CreateImporter<LoadBakedMeshingAnimation>},
    {"LoadBakedLightmapAnimation", &CreateImporter<LoadBakedLightmapAnimation>},
};
}

BuiltImporterList GetAnimationImporterClasses()
{
    return MakeImporterList(kAnimationImporters);
}

} // namespace Tessarine::FwdFX
