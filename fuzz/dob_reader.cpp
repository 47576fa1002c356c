// Fuzz target: ".dob" object files read into an object through a recording
// loader handler, then written again.

#include "../tests/resource/RecordingHandler.h"
#include "MemoryInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    TessTest::RecordingHandler* handler = new TessTest::RecordingHandler();
    Tessarine::TessarineResource::Object* object = handler->CreateObject();
    if (object->ReadDOB(input, handler)) {
        Tessarine::Core::MemStream output;
        object->WriteDOB(output);
    }
    object->Release();
    handler->Release();
    return 0;
}
