// Reads bytes as a whole AOA marker file, from memory, through the AOA reader into a scene: the header, the
// marker names, every frame and the marker nodes with their curves.
#include "sdk/fbx/motion/FbxAoaFile.h"
#include "MotionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMotionReader<Tessarine::fbx::FbxFileReaderMcdAoa>(data, size, "fuzz.aoa", false, true, false);
}
