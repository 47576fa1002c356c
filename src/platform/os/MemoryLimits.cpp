#include "platform/os/MemoryLimits.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace Tessarine::Platform::Os {

namespace {

// v1 writes a page-rounded LONG_MAX where no limit is set; anything past a
// petabyte is taken for that.
constexpr uint64_t kNoCgroupLimit = uint64_t(1) << 50;

std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint64_t Least(uint64_t a, uint64_t b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// The least limit of the process's control group and of the groups above it
// (a parent's limit binds its children too).
uint64_t CgroupLimit()
{
    std::istringstream groups(ReadSmallFile("/proc/self/cgroup"));
    uint64_t least = 0;
    for (std::string line; std::getline(groups, line);) {
        // "0::/path" (v2) or "N:memory:/path" (v1).
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        const bool v2 = controllers.empty();
        if (!v2 && controllers.find("memory") == std::string::npos) continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* file = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        for (;;) {
            least = Least(least, ParseCgroupMemoryLimit(ReadSmallFile(root + path + file)));
            if (path.empty() || path == "/") break;
            const size_t slash = path.rfind('/');
            path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
    }
    return least;
}

uint64_t ResourceLimit(int resource)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return uint64_t(limit.rlim_cur);
}

} // namespace

uint64_t ParseCgroupMemoryLimit(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value >= kNoCgroupLimit ? 0 : value;
}

uint64_t UsableMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    uint64_t least = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    least = Least(least, CgroupLimit());
    least = Least(least, ResourceLimit(RLIMIT_DATA));
    return Least(least, ResourceLimit(RLIMIT_AS));
}

} // namespace Tessarine::Platform::Os
