// Reads bytes as a whole TRC marker file, from memory, through the TRC reader into a scene: the header, the
// marker names, every frame and the marker nodes with their curves.
#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "MotionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMotionReader<Tessarine::fbx::FbxFileReaderTrc>(data, size, "fuzz.trc", false, true);
}
