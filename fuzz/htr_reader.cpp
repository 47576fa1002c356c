// Reads bytes as a whole HTR file, from memory, through the HTR reader into a scene: the option pass, the
// hierarchy (nesting bounded), the node building and the frame lines, whose declared count sizes nothing.
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "MotionReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMotionReader<Tessarine::fbx::FbxFileReaderHtr>(data, size, "fuzz.htr", true, false);
}
