// Reads bytes as a whole FBX 5 file (binary or ASCII, either layout) through the FBX 5 reader into a scene
// (FbxReaderFuzz.h).
#include "FbxReaderFuzz.h"

#include "sdk/fbx/readers/FbxFileReader5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzFbxReader<Tessarine::fbx::FbxFileReader5>(data, size);
}
