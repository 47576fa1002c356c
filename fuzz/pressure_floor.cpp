// Fuzz target: captured pressure-floor data (".fr"), every frame's values
// and time read back.

#include "MemoryInput.h"

#include "fwd/input/PressureFloorRecording.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::Fwd::PressureFloorRecording recording;
    if (!recording.Read(input)) return 0;
    const size_t values = size_t(recording.GetWidth()) * size_t(recording.GetHeight());
    float sum = 0.0f;
    for (uint32_t i = 0; i < recording.GetCount(); ++i) {
        sum += float(recording.GetFrameTimes()[i]);
        // Frames lie back to back, so this is the last value of frame i: with 4 by 3 values, frame
        // 2 reads index 35. An empty grid has no last value and is skipped.
        if (values) sum += recording.GetFrames()[values * i + values - 1];
    }
    (void)sum;
    return 0;
}
