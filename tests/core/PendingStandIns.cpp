// TEMPORARY: weak stand-ins for three functions that the path helpers and
// the archive layer define, so that the file-stream tests link before those
// land. A real definition replaces a weak one at link time; delete this file
// once main has StringUtils.cpp and ZipUtils.cpp.

#include "core/system/StringUtils.h"
#include "core/system/ZipUtils.h"

namespace Tessarine::Core {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
} // namespace

__attribute__((weak)) void SplitPath(const std::string& path, std::string& drive,
                                     std::string& directory, std::string& fileName,
                                     std::string& extension)
{
    const size_t rest = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    drive = path.substr(0, rest);
    size_t end = path.find(':', rest);
    if (end == std::string::npos) end = path.size();
    size_t dot = end, name = rest;
    for (size_t i = end; i > rest && !IsSeparator(path[i - 1]); --i)
        if (path[i - 1] == '.' && dot == end) dot = i - 1;
    for (size_t i = dot; i > rest; --i)
        if (IsSeparator(path[i - 1])) { name = i; break; }
    extension = path.substr(dot);
    fileName = path.substr(name, dot - name);
    directory = path.substr(rest, name - rest);
}

__attribute__((weak)) std::string GetPathWithoutDrive(const std::string& path)
{
    std::string drive, directory, fileName, extension;
    SplitPath(path, drive, directory, fileName, extension);
    const std::string rest = directory + fileName + extension;
    const size_t start = rest.find_first_not_of("\\/");
    return start == std::string::npos ? std::string() : rest.substr(start);
}

// No archive in these tests: nothing is ever found in one.
__attribute__((weak)) bool ZipUtils::OpenEntryStream(ZipFile*, const std::string&, Stream**)
{
    return false;
}

} // namespace Tessarine::Core
