#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

BuiltImporterList GetVideoImporterClasses()
{
    return {nullptr, 0};
}

} // namespace Tessarine::FwdFX
