// Fuzz target: LightWave object bytes through the reader (chunks, surfaces,
// textures, node data) and the whole object build (conversion, curves,
// morphs, mesh building, vertex streams, skin records), with unwelded
// vertices and edge quads on some inputs.

#include "../tests/resource/RecordingHandler.h"
#include "MemoryInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    TessTest::RecordingHandler* handler = new TessTest::RecordingHandler();
    handler->m_properties.m_convertEdgesToQuads = size % 2;
    handler->m_properties.m_unweldVertices = (size / 2) % 2;
    Tessarine::TessarineResource::Object* object = handler->CreateObject();
    object->LoadLightWaveFromMemory(data, size, handler);
    object->Release();
    handler->Release();
    return 0;
}
