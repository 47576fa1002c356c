// Reads bytes as a PC2 point cache: the header check (counts are held against the bytes present), every sample
// the file holds from memory, and the same file through FbxCache (opened by name, samples read by time and by
// index, past-the-end samples refused).
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxPC2File.h"
#include "sdk/fbx/core/FbxManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    FbxPC2File file;
    if (file.OpenMemory(data, size)) {
        int32_t points = file.GetPointCount();
        // Opening proved the first sample is present, so this is bounded by the input's size.
        std::vector<float> sample(size_t(points) * 3);
        for (int32_t i = 0; i < file.GetSampleCount() && i < 4096; ++i)
            if (!file.ReadSample(i, sample.data(), points)) break;
    }
    // The input as a file of this process: the cache opens names only. The cache adds ".pc2" to the base name.
    const std::string path = "/tmp/fuzz_pc2_" + std::to_string(::getpid());
    const std::string named = path + ".pc2";
    FILE* out = std::fopen(named.c_str(), "wb");
    if (out == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) {
        std::remove(named.c_str());
        return 0;
    }
    FbxManager* manager = FbxManager::Create();
    {
        FbxCache* cache = FbxCache::Create(manager, "fuzz");
        cache->SetCacheFileName("", path.c_str());
        cache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
        FbxErrorState status;
        if (cache->OpenFileForRead(&status)) {
            float* values = nullptr;
            uint32_t count = 0;
            for (int64_t frame : {0, 1, 2, 1000000}) {
                FbxTickTime time;
                time.SetFrame(frame);
                cache->Read(&values, &count, time, 0);
            }
            const int32_t valueCount = cache->GetPC2ValueCount(&status);
            std::vector<double> doubles(size_t(valueCount > 0 ? valueCount : 0));
            for (uint32_t i = 0; i < 3; ++i) cache->ReadPC2Sample(i, doubles.data(), uint32_t(valueCount / 3), &status);
            FbxTickTime perFrame;
            cache->GetCacheTimePerFrame(perFrame, &status);
            cache->CloseFile(&status);
        }
        std::remove(named.c_str());
    }
    manager->Destroy();
    return 0;
}
