// Fuzz target: compiled LightWave scenes (".lwc") read through a recording
// loader handler (objects made in memory).

#include "../tests/resource/LwsTestHandler.h"
#include "MemoryInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    auto* handler = new TessTest::LwsTestHandler();
    handler->m_diskObjects = false;
    {
        Tessarine::TessarineResource::LwsScene scene;
        Tessarine::TessarineResource::LwsParser parser;
        parser.LoadCompiled(&scene, &input, "C:\\fuzz\\scene.lws", handler);
        scene.Release(handler);
    }
    handler->Release();
    return 0;
}
