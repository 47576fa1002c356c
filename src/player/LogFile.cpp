/*
 * Appends log messages to a chosen file and sets how much reaches the terminal. The path lives in
 * one function-local static shared by the setter, the getter and the callback, and an empty path
 * turns the file off. GPU-layer lines enter the ordinary log through a hook, so they follow the
 * same route as other records.
 */
#include "player/LogFile.h"

#include "core/system/LogMessage.h"
#include "platform/gpu/GpuLog.h"
#include "platform/os/DebugOutput.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tessarine::FXApplication {

namespace {
std::string& Path()
{
    static std::string path;
    return path;
}

void ForwardGpuLine(int level, const char* message)
{
    // Level 0 and below become information, 1 a warning, and 2 and above an error.
    const int engineLevel = level <= 0 ? Core::LogLevel::Info : level == 1 ? Core::LogLevel::Warning : Core::LogLevel::Error;
    TESS_LOG(engineLevel, "Platform\\Gpu", "") << message;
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
    // write may accept only part of the line, so the rest is sent again from where it stopped; an
    // error or a zero count drops the remainder.
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written <= 0) break;
        p += written;
        left -= size_t(written);
    }
    ::close(fd);
    return false;
}

void LogFile::SetUpTerminalOutput()
{
    const char* value = std::getenv(kDebugOutputVariable);
    // Only an unset, empty or exactly "0" value keeps the quieter level; "false" or "00" shows
    // everything.
    const bool everything = value && *value && std::strcmp(value, "0") != 0;
    Platform::SetDebugOutputLevel(everything ? Core::LogLevel::Info : Core::LogLevel::Warning);
    Platform::Gpu::SetGpuLogHook(&ForwardGpuLine);
}

} // namespace Tessarine::FXApplication
