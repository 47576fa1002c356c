/*
 * Lists the object and scene importers by class name for CreateBuiltImporter. The returned list
 * points into the static array, so it stays valid for the life of the program.
 */
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/FwdSceneFileResource.h"
#include "fwdfx/resources/FwdSceneResource.h"
#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kObjectImporters[] = {
    {"LoadFwdObject", &CreateImporter<LoadFwdObject>},
    {"LoadFwdC4DResource", &CreateImporter<LoadFwdC4DResource>},
    {"LoadFwdFBXResource", &CreateImporter<LoadFwdFBXResource>},
    {"LoadFwdScene", &CreateImporter<LoadFwdScene>},
};
}

BuiltImporterList GetObjectImporterClasses()
{
    return MakeImporterList(kObjectImporters);
}

} // namespace Tessarine::FwdFX
