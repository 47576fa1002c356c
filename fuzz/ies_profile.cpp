// Fuzz target: IES LM-63 profile text, header, keywords and numeric block.

#include "MemoryInput.h"

#include "resource/IESLightFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    Tessarine::TessarineResource::IESLightFile* profile = new Tessarine::TessarineResource::IESLightFile();
    profile->Read(std::string_view(reinterpret_cast<const char*>(data), size));
    profile->Release();
    return 0;
}
