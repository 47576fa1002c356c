// Fuzz target: RealFlow track caches (".rfa"), each loaded track evaluated
// at a few times.

#include "MemoryInput.h"

#include "resource/RealflowData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::TessarineResource::RealflowData tracks;
    if (!tracks.LoadCache(input)) return 0;
    for (const Tessarine::TessarineResource::RealflowTrack& track : tracks.m_tracks)
        for (float time : {-1.0f, 0.02f, 0.1f, 1.0f})
            Tessarine::TessarineResource::RealflowData::Evaluate(track.m_keys, track.m_numKeys, time);
    return 0;
}
