#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/LoadImageA.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kImageImporters[] = {
    {"LoadImageA", &CreateImporter<LoadImageA>},
    {"LoadScreen", &CreateImporter<LoadScreen>},
};
}

BuiltImporterList GetImageImporterClasses()
{
    return MakeImporterList(kImageImporters);
}

} // namespace Tessarine::FwdFX
