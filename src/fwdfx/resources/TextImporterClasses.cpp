/*
 * Maps two importer class names to the functions that create them, in a static table that outlives
 * each call.
 */
#include "fwdfx/resources/FwdFontResource.h"
#include "fwdfx/resources/FwdJavascriptResource.h"
#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

BuiltImporterList GetTextImporterClasses()
{
    static const BuiltImporter kRows[] = {
        {"LoadFont", &CreateImporter<LoadFont>},
        {"LoadJavascript", &CreateImporter<LoadJavascript>},
    };
    return MakeImporterList(kRows);
}

} // namespace Tessarine::FwdFX
