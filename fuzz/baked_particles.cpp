// Fuzz target: baked particle animations (".pba"), thinned and saved again.

#include "MemoryInput.h"

#include "resource/BakedParticleAnimation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::TessarineResource::BakedParticleAnimation animation;
    if (!animation.Load(input)) return 0;
    animation.Thin(0.05f);
    Tessarine::Core::MemStream output;
    animation.Save(output);
    return 0;
}
