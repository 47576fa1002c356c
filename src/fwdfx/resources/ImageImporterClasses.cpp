#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

BuiltImporterList GetImageImporterClasses()
{
    return {nullptr, 0};
}

} // namespace Tessarine::FwdFX
