#pragma once
// The player's "+" options. Option names are compared without regard to
// case; an argument that names no option is skipped. An option whose value
// is missing (it is the last argument) ends parsing with false, keeping
// what was set before.
#include <string>

namespace Tessarine::FXApplication {

class ArgumentVector;
struct LaunchSettings;

class CommandLine {
public:
    // Fills the settings, the archive password ("+password", "+nopassword")
    // and the log-file path ("+logfile") from the arguments after the first.
    static bool Parse(const ArgumentVector& arguments, LaunchSettings& settings, std::string& password,
                      std::string& logFilePath);
};

} // namespace Tessarine::FXApplication
