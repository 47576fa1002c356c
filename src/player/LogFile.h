#pragma once
// The "+logfile" sink: every log record's message is appended to the file,
// followed by CR LF. The file is opened and closed for every record; a file
// that cannot be opened loses that record only.
//
// The terminal: the program shows warnings, errors and start-up failures on
// standard error (the debugger output) and keeps the information records
// for the log file, unless the environment variable TESSARINE_DEBUG_OUTPUT
// is 1 (any value but empty or 0), which shows every record as before.
#include <string>

namespace Tessarine::FXApplication {

class LogFile {
public:
    static void SetPath(const std::string& path);
    static const std::string& GetPath();
    // The log callback: always false, so later callbacks and the default
    // output still run.
    static bool WriteLogFileCallback(int level, const std::string& file, int line, const std::string& condition,
                                     const std::string& message);

    static constexpr const char* kDebugOutputVariable = "TESSARINE_DEBUG_OUTPUT";
    // Sets the debugger output's level from the environment and routes the
    // GPU layer's lines into the log at their levels (so they reach the log
    // file and obey that level). For the program's start, not for tests
    // that run the application in their own process.
    static void SetUpTerminalOutput();
};

} // namespace Tessarine::FXApplication
