#pragma once
// The player's "+" options. Option names are compared without regard to
// case; an argument that names no option is skipped, and the first such
// argument that does not begin with "+" or "-" (a path given without
// "+document", say) is kept in the settings for start-up to refuse. An
// option whose value is missing (it is the last argument) ends parsing
// with false, keeping what was set before.
#include <string>
#include <vector>

namespace Tessarine::FXApplication {

class ArgumentVector;
struct LaunchSettings;

class CommandLine {
public:
    // Fills the settings, the archive password ("+password", "+nopassword")
    // and the log-file path ("+logfile") from the arguments after the first.
    static bool Parse(const ArgumentVector& arguments, LaunchSettings& settings, std::string& password,
                      std::string& logFilePath);

    // What --help says of one option.
    struct OptionText {
        std::string name;
        std::string values;    // "" when the option takes none
        std::string byDefault; // "-" when there is nothing to say
        std::string help;
    };
    // Every option Parse reads, in the order it compares them.
    static std::vector<OptionText> Options();

    // --help, -h or +help anywhere asks for the options; --version for the
    // version. Either is answered before any archive is opened.
    enum class Request { Play, Help, Version };
    static Request FindRequest(const ArgumentVector& arguments);
    static std::string HelpText();
    static std::string VersionText();
};

} // namespace Tessarine::FXApplication
