/*
 * Lists the image-family importers as rows of class name and creation function.
 * CreateBuiltImporter compares the names exactly, including case; the row count follows from the
 * array's size.
 */
#include "fwdfx/resources/CubeLUTAndIcon.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/LoadImageA.h"

namespace Tessarine::FwdFX {

namespace {
const BuiltImporter kImageImporters[] = {
    {"LoadImageA", &CreateImporter<LoadImageA>},
    {"LoadScreen", &CreateImporter<LoadScreen>},
    {"LoadFwdCubeLUT", &CreateImporter<LoadFwdCubeLUT>},
    {"LoadIconA", &CreateImporter<LoadIconA>},
};
}

BuiltImporterList GetImageImporterClasses()
{
    return MakeImporterList(kImageImporters);
}

} // namespace Tessarine::FwdFX
