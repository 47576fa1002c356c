// Fuzz target: baked surface-net animations (".mba"), every frame meshed,
// then saved again.

#include "MemoryInput.h"

#include "resource/BakedSurfaceNet.h"
#include "resource/SurfaceNetMesher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarine::Core::MemStream input;
    OpenCopy(input, data, size);
    Tessarine::TessarineResource::BakedSurfaceNet net;
    if (!net.Load(input)) return 0;
    Tessarine::TessarineResource::SurfaceNetMesher mesher;
    // One mesher, sized from the whole net before the loop, serves each frame in turn.
    mesher.Allocate(net);
    // Frames share the net's one cell array; each gives the index of its first cell and its cell
    // count.
    for (const auto& frame : net.m_frames)
        mesher.Mesh(net.m_cells.data() + frame.m_firstCell, uint32_t(frame.m_numCells));
    Tessarine::Core::MemStream output;
    net.Save(output);
    return 0;
}
