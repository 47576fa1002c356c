/*
 * Pairs the class name of each shader importer with a CreateImporter instantiation and returns the
 * rows as one list; an importer added to this group needs its row here.
 */
#include "fwdfx/resources/CompiledUbershaderResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kShaderImporters[] = {
    {"LoadShader", &CreateImporter<LoadShader>},
    {"LoadUberShader", &CreateImporter<LoadUberShader>},
    {"LoadCompiledUbershaderResource", &CreateImporter<LoadCompiledUbershaderResource>},
};
}

BuiltImporterList GetShaderImporterClasses()
{
    return MakeImporterList(kShaderImporters);
}

} // namespace Tessarine::FwdFX
