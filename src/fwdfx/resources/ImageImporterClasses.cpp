#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/LoadImageA.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kImageImporters[] = {
    {"LoadImageA", &CreateImporter<LoadImageA>},
};
}

BuiltImporterList GetImageImporterClasses()
{
    return MakeImporterList(kImageImporters);
}

} // namespace Tessarine::FwdFX
