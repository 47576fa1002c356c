// Fuzz target: one input read as a RealFlow ".bin" particle file and as a
// Blender ".bphys" point cache.

#include "FuzzInputFile.h"

#include "resource/BlenderPointCache.h"
#include "resource/RealflowFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TessFuzz::WriteInputFile("particle_files", data, size);
    if (path.empty()) return 0;
    Tessarine::TessarineResource::RealflowFrame frame;
    frame.Read(path);
    Tessarine::TessarineResource::BlenderPointCache cache;
    cache.ReadBlenderPointCache(path);
    std::remove(path.c_str());
    return 0;
}
