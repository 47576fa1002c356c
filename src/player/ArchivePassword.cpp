#include "player/ArchivePassword.h"

#include <cstdlib>

#ifndef TESS_ARCHIVE_PASSWORD
#error "TESS_ARCHIVE_PASSWORD must be defined by the build"
#endif

namespace Tessarine::FXApplication {

std::string ArchivePassword::GetDefault()
{
    if (const char* value = std::getenv(kEnvironmentVariable)) return value;
    return TESS_ARCHIVE_PASSWORD;
}

} // namespace Tessarine::FXApplication
