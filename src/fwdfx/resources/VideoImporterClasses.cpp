/*
 * Maps three movie importer class names to the functions that create them, in a static table that
 * outlives each call.
 */
#include "fwdfx/video/LoadMovie.h"
#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

BuiltImporterList GetVideoImporterClasses()
{
    static const BuiltImporter kRows[] = {
        {"LoadMovie", &CreateImporter<LoadMovie>},
        {"LoadQuicktime", &CreateImporter<LoadQuicktime>},
        {"LoadDXVFile", &CreateImporter<LoadDXVFile>},
    };
    return MakeImporterList(kRows);
}

} // namespace Tessarine::FwdFX
