// Fuzz target: bytes read as an SVG drawing and triangulated, as the object
// loader does.

#include "MemoryInput.h"

#include "resource/SVGLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    Tessarine::TessarineResource::SVGLoader loader;
    loader.LoadFromMemory(reinterpret_cast<const char*>(data), size);
    for (int32_t t = 0; t < loader.m_triangles.GetCount(); ++t)
        for (int32_t index : loader.m_triangles[t].indices)
            if (index < 0 || index >= loader.m_vertices.GetCount()) __builtin_trap();
    return 0;
}
