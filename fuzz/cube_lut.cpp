// Fuzz target: look-up table text through the ".cube" reader, and through
// the ".3dl" reader on odd-sized inputs.

#include "MemoryInput.h"

#include "resource/CubeLUTFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::TessarineResource::CubeLUTFile* lut = new Tessarine::TessarineResource::CubeLUTFile();
    if (size % 2) lut->Read3dl(input);
    else lut->ReadCube(input);
    lut->Release();
    return 0;
}
