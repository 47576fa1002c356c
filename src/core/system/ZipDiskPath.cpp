#include "core/system/ZipDiskPath.h"

#include "platform/os/FileSystem.h"

#include <cctype>

namespace Tessarine::Core::ZipDiskPath {

std::string ExistingPath(const std::string& path)
{
    return Platform::ResolvePath(path);
}

std::string NewPath(const std::string& path)
{
    return Platform::ResolveNewPath(path);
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
    Platform::FileInfo info;
    if (!Platform::GetFileInfo(path, info)) return false;
    size = info.size;
    return true;
}

bool GetLastWriteTime(const std::string& path, std::tm& out)
{
    out = {};
    int64_t seconds = 0;
    if (!Platform::GetLastWriteTime(path, seconds)) return false;
    const time_t time = time_t(seconds);
    return ::localtime_r(&time, &out) != nullptr;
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
    return Platform::SetLastWriteTime(path, int64_t(seconds));
}

} // namespace Tessarine::Core::ZipDiskPath
