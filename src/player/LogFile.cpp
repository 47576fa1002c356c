#include "player/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tessarine::FXApplication {

namespace {
std::string& Path()
{
    static std::string path;
    return path;
}
} // namespace

void LogFile::SetPath(const std::string& path) { Path() = path; }

const std::string& LogFile::GetPath() { return Path(); }

bool LogFile::WriteLogFileCallback(int, const std::string&, int, const std::string&, const std::string& message)
{
    if (message.empty() || Path().empty()) return false;
    const int fd = ::open(Path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string line = message;
    line += "\r\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written <= 0) break;
        p += written;
        left -= size_t(written);
    }
    ::close(fd);
    return false;
}

} // namespace Tessarine::FXApplication
