#include "core/system/ZipDiskPath.h"

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>

namespace Tessarine::Core::ZipDiskPath {

std::string ToNative(const std::string& path)
{
    std::string out = path;
    if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])))
        out.erase(0, 2);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool IsAbsolute(const std::string& path)
{
    return path.find(':') != std::string::npos || (!path.empty() && IsSeparator(path[0]));
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("\\/");
}

void TrimTrailing(std::string& path)
{
    while (!path.empty() &&
           (std::isspace(static_cast<unsigned char>(path.back())) || IsSeparator(path.back())))
        path.pop_back();
}

bool GetFileSize(const std::string& path, uint64_t& size)
{
    struct stat info {};
    if (::stat(ToNative(path).c_str(), &info) != 0) return false;
    size = uint64_t(info.st_size);
    return true;
}

bool GetLastWriteTime(const std::string& path, std::tm& out)
{
    out = {};
    struct stat info {};
    if (::stat(ToNative(path).c_str(), &info) != 0) return false;
    const time_t seconds = info.st_mtime;
    return ::localtime_r(&seconds, &out) != nullptr;
}

bool SetLastWriteTime(const std::string& path, uint32_t dosDateTime)
{
    std::tm local {};
    const uint32_t date = dosDateTime >> 16;
    const uint32_t time = dosDateTime & 0xFFFFu;
    local.tm_year = int((date >> 9) & 0x7Fu) + 80;
    local.tm_mon = int((date >> 5) & 0x0Fu) - 1;
    local.tm_mday = int(date & 0x1Fu);
    local.tm_hour = int((time >> 11) & 0x1Fu);
    local.tm_min = int((time >> 5) & 0x3Fu);
    local.tm_sec = int(time & 0x1Fu) * 2;
    local.tm_isdst = -1;
    const time_t seconds = std::mktime(&local);
    if (seconds == time_t(-1)) return false;
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds;
    return ::utimensat(AT_FDCWD, ToNative(path).c_str(), times, 0) == 0;
}

} // namespace Tessarine::Core::ZipDiskPath
