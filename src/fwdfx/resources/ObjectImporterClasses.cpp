#include "fwdfx/resources/ImporterClasses.h"

namespace Tessarine::FwdFX {

BuiltImporterList GetObjectImporterClasses()
{
    return {nullptr, 0};
}

} // namespace Tessarine::FwdFX
