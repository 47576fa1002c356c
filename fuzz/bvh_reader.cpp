// Reads bytes as a whole BVH file, from memory, through the BVH reader into a scene: the option pass, the
// hierarchy (nesting bounded), the node building and the frame lines, whose declared count sizes nothing.
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "MotionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMotionReader<Tessarine::fbx::FbxFileReaderBvh>(data, size, "fuzz.bvh", true, false);
}
