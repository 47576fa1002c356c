// Reads a Maya point cache made of the input: the bytes before the first NUL are the description (cache.xml), the
// bytes after it the data file, written under every name a one-file or per-frame cache of either width looks for
// (cache.mc, cache.mcx, cacheFrame1.mc, cacheFrame1.mcx). The cache is opened through the handle, its sample
// times loaded, and every channel read at its first sample times and between them; counts read from the data
// file size nothing before they are checked, a description's time grid drives no unbounded loop.
#include "sdk/fbx/cache/FbxMayaCacheFile.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool WriteWhole(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_maya_cache_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return made ? std::string(made) + "/" : std::string();
    }();
    if (folder.empty()) return 0;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t xmlSize = split ? size_t(split - data) : size;
    const uint8_t* payload = split ? split + 1 : data + size;
    const size_t payloadSize = size_t(data + size - payload);
    if (!WriteWhole(folder + "cache.xml", data, xmlSize)) return 0;
    for (const char* name : {"cache.mc", "cache.mcx", "cacheFrame1.mc", "cacheFrame1.mcx"})
        WriteWhole(folder + name, payload, payloadSize);

    {
        FbxMayaCacheFile cache;
        if (cache.Open("cache", folder.c_str())) {
            cache.SetFetchFlag(1);
            const int files = cache.GetFileCount();
            for (int n = 0; n < files && n < 4; ++n) {
                char* name = nullptr;
                if (cache.GetFileName(n, name)) MemRelease(name);
            }
            std::vector<uint8_t> buffer;
            for (int index = 0; index < cache.GetChannelCount() && index < 8; ++index) {
                int samples = cache.GetSampleCount(index);
                for (int s = 0; s < samples && s < 4; ++s) {
                    int t = 0;
                    if (!cache.GetSampleTime(index, s, t)) break;
                    // Around the sample; a time at either end of the int range has no neighbour there.
                    for (int64_t near : {int64_t(t), int64_t(t) + 125, int64_t(t) - 1}) {
                        if (near < INT32_MIN || near > INT32_MAX) continue;
                        const int at = int(near);
                        uint32_t count = 0;
                        if (!cache.GetPointCount(index, at, count) || count > (1u << 20)) continue;
                        buffer.assign(size_t(count) * 24 + 8, 0);
                        cache.Read(index, at, buffer.data(), count);
                    }
                }
            }
        }
    }
    for (const char* name : {"cache.xml", "cache.mc", "cache.mcx", "cacheFrame1.mc", "cacheFrame1.mcx"})
        std::remove((folder + name).c_str());
    return 0;
}
