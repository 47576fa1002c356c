// Reads bytes as a C3D file, from memory, through the C3D reader into a scene: the header block and its events,
// the parameter records (names, dimensions and elements bounded by each record's length), the time code, the
// labels and the frames of both forms in the three processor layouts.
#include "sdk/fbx/motion/FbxC3dReaderWriter.h"
#include "MotionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMotionReader<Tessarine::fbx::FbxFileReaderC3d>(data, size, "fuzz.c3d", true, true);
}
