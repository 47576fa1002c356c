// The player's command line: a text split into arguments and parsed as
// options, as a launcher or a shortcut hands it over.
#include "player/ArgumentVector.h"
#include "player/CommandLine.h"
#include "player/LaunchSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tessarine::FXApplication::ArgumentVector arguments(text);
    Tessarine::FXApplication::LaunchSettings settings;
    std::string password, logFile;
    Tessarine::FXApplication::CommandLine::Parse(arguments, settings, password, logFile);
    return 0;
}
