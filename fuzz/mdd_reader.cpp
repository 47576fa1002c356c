// Fuzz target: point-cache bytes read as an MDD file, as the optimised form
// and as a chunk animation; a cache that loads is optimised and written
// back.

#include "FuzzInputFile.h"
#include "MemoryInput.h"

#include "resource/MDDFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    const std::string path = TessFuzz::WriteInputFile("mdd_reader", data, size);
    if (path.empty()) return 0;
    using namespace Tessarine::TessarineResource;
    MDDFile* cache = new MDDFile();
    if (cache->Load(path)) {
        cache->Optimise(0.02f);
        cache->SaveOptimised(path + ".mddopt");
        MDDFile* optimised = new MDDFile();
        optimised->Load(path + ".mddopt");
        optimised->Release();
        std::remove((path + ".mddopt").c_str());
    }
    cache->Release();
    MDDChunkAnimation* animation = new MDDChunkAnimation();
    animation->Load(path);
    animation->Release();
    std::remove(path.c_str());
    return 0;
}
