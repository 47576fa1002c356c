// Reads bytes as a whole FBX 6 file (binary or ASCII) through the FBX 6 reader into a scene (FbxReaderFuzz.h).
#include "FbxReaderFuzz.h"

#include "sdk/fbx/readers/FbxFileReader6.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzFbxReader<Tessarine::fbx::FbxFileReader6>(data, size);
}
