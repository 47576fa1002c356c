// Fuzz target: baked light-map animations (".bla"), decoded at a few times
// (before the first frame, inside, far past the last) and saved again.

#include "MemoryInput.h"

#include "resource/BakedLightmapAnimation.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::TessarineResource::BakedLightmapAnimation animation;
    if (!animation.Load(input)) return 0;
    std::vector<uint8_t> image(size_t(animation.m_width) * animation.m_height);
    float transform[16];
    for (float time : {-1.0f, 0.15f, 1.0e6f}) animation.Decode(time, image.data(), transform);
    Tessarine::Core::MemStream output;
    animation.Save(output);
    return 0;
}
