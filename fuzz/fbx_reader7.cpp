// Reads bytes as a whole FBX 7 file (binary or ASCII) through the FBX 7 reader into a scene (FbxReaderFuzz.h).
#include "FbxReaderFuzz.h"

#include "sdk/fbx/readers/FbxFileReader7.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzFbxReader<Tessarine::fbx::FbxFileReader7>(data, size);
}
