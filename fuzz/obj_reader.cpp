// Fuzz target: OBJ text through the reader and the whole object build
// (conversion, smoothing, mesh building, vertex streams, skin records),
// with edge quads on every other input.

#include "../tests/resource/RecordingHandler.h"
#include "FuzzInputFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TessFuzz::WriteInputFile("obj_reader", data, size);
    if (path.empty()) return 0;
    TessTest::RecordingHandler* handler = new TessTest::RecordingHandler();
    handler->m_properties.m_convertEdgesToQuads = size % 2;
    handler->m_properties.m_flipZAxis = (size / 2) % 2;
    Tessarine::TessarineResource::Object* object = handler->CreateObject();
    object->LoadOBJ(path, handler);
    object->Release();
    handler->Release();
    std::remove(path.c_str());
    return 0;
}
