#pragma once
// The "+logfile" sink: every log record's message is appended to the file,
// followed by CR LF. The file is opened and closed for every record; a file
// that cannot be opened loses that record only.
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
};

} // namespace Tessarine::FXApplication
