// Fuzz target: LightWave text scenes read into a scene through a recording
// loader handler (objects made in memory), then compiled and read back.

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
        parser.Parse(&scene, &input, "C:\\fuzz\\scene.lws", handler);
        Tessarine::Core::MemStream compiled;
        scene.WriteCompiled(compiled);
        compiled.Seek(0, 0);
        Tessarine::TessarineResource::LwsScene again;
        Tessarine::TessarineResource::LwsParser reader;
        reader.LoadCompiled(&again, &compiled, "C:\\fuzz\\scene.lws", handler);
        again.Release(handler);
        scene.Release(handler);
    }
    handler->Release();
    return 0;
}
