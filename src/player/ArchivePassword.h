#pragma once
// The password of project archives when the command line names none. It is
// a setting, not a constant of the code: the environment variable
// TESSARINE_ARCHIVE_PASSWORD when set, else the value the build was
// configured with (CMake option TESS_ARCHIVE_PASSWORD). It is never written
// to the log or shown.
#include <string>

namespace Tessarine::FXApplication {

class ArchivePassword {
public:
    static constexpr const char* kEnvironmentVariable = "TESSARINE_ARCHIVE_PASSWORD";

    static std::string GetDefault();
};

} // namespace Tessarine::FXApplication
