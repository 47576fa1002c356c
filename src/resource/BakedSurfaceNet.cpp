/*
 * Picks the surface-crossed cells out of a grid of corner masks, packs each into one 32-bit word,
 * and moves whole animations of such cells to and from a stream. A file holds nine header words,
 * the frame ranges, the cells and the optional shades, an order Load and Save must share. Load
 * builds and checks everything in locals before it sets a member, so after a successful load every
 * frame range lies inside the cells. GetFrameAtTime works from the frame count and rate that Load
 * sets.
 */
#include "resource/BakedSurfaceNet.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "resource/RecordIo.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

const char* const kBakedSurfaceNetSource = "BakedSurfaceNet";

// With a mask of 0 or 255 all eight corners lie on one side, so no surface passes between them.
bool Crossed(uint8_t mask) { return mask != 0 && mask != 255; }

} // namespace

int32_t BakedSurfaceNet::CountCells(const uint8_t* grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ)
{
    const size_t total = size_t(std::max(sizeX, 0)) * size_t(std::max(sizeY, 0)) * size_t(std::max(sizeZ, 0));
    return int32_t(std::count_if(grid, grid + total, Crossed));
}

// The caller must give out room for as many words as CountCells returns for the same grid. Sizes
// may not exceed 256: an x of 256 would spill into the bits of y.
int32_t BakedSurfaceNet::PackCells(uint32_t* out, const uint8_t* grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ)
{
    int32_t count = 0;
    for (int32_t z = 0; z < sizeZ; ++z)
        for (int32_t y = 0; y < sizeY; ++y)
            for (int32_t x = 0; x < sizeX; ++x) {
                const uint8_t mask = *grid++;
                if (Crossed(mask)) out[count++] = PackCell(uint32_t(x), uint32_t(y), uint32_t(z), mask);
            }
    return count;
}

bool BakedSurfaceNet::Load(Core::Stream& stream)
{
    RecordReader reader(stream);
    int32_t header[9];
    if (!reader.Read(header, sizeof(header))) {
        TESS_LOG(1, kBakedSurfaceNetSource, "") << "Baked meshing animation shorter than its header";
        return false;
    }
    if (header[0] != kVersion) {
        TESS_LOG(1, kBakedSurfaceNetSource, "") << "Bad baked particle animation version";
        return false;
    }
    const int32_t numFrames = header[1], totalCells = header[7], shadeBytes = header[8];
    const int32_t grid[3] = {header[3], header[4], header[5]};
    auto refuse = [](const char* what) {
        TESS_LOG(1, kBakedSurfaceNetSource, "") << "Baked meshing animation refused: " << what;
        return false;
    };
    for (int32_t size : grid)
        if (size < 1 || size > kMaxGridSize) return refuse("grid size");
    if (numFrames < 0 || totalCells < 0 || (shadeBytes != 0 && shadeBytes != totalCells)) return refuse("counts");
    // Summed in 64 bits before anything is allocated, so large counts cannot wrap: 10 frames and
    // 1000 shaded cells need 80 + 4000 + 1000 = 5080 bytes.
    const uint64_t bytes = uint64_t(numFrames) * 8 + uint64_t(totalCells) * 4 + uint64_t(shadeBytes);
    if (!reader.CanHold(bytes, 1)) return refuse("file shorter than its counts");

    std::vector<FrameRange> frames(static_cast<size_t>(numFrames));
    std::vector<uint32_t> cells(static_cast<size_t>(totalCells));
    std::vector<uint8_t> shades(static_cast<size_t>(totalCells), 255);
    if (!reader.Read(frames.data(), frames.size() * sizeof(FrameRange)) || !reader.Read(cells.data(), cells.size() * 4)
        || (shadeBytes && !reader.Read(shades.data(), shades.size())))
        return refuse("short read");
    int32_t largest = 0;
    for (const FrameRange& frame : frames) {
        // Comparing with what is left after the first cell avoids a sum that could overflow: of
        // 100 cells, a range from 90 may hold 10 but not 11.
        if (frame.m_firstCell < 0 || frame.m_numCells < 0 || frame.m_firstCell > totalCells
            || frame.m_numCells > totalCells - frame.m_firstCell)
            return refuse("frame range");
        largest = std::max(largest, frame.m_numCells);
    }
    for (uint32_t cell : cells)
        if (int32_t(cell & 0xFF) >= grid[0] || int32_t((cell >> 8) & 0xFF) >= grid[1]
            || int32_t((cell >> 16) & 0xFF) >= grid[2])
            return refuse("cell outside the grid");

    m_frames = std::move(frames);
    m_cells = std::move(cells);
    m_shades = std::move(shades);
    m_hasShades = shadeBytes != 0;
    m_numFrames = numFrames;
    m_frameRate = header[2];
    std::copy(grid, grid + 3, m_gridSize);
    // The mesher sizes its arrays by the largest frame: taken from the
    // ranges, not from the header's word.
    m_largestFrame = largest;
    return true;
}

bool BakedSurfaceNet::Save(Core::Stream& stream) const
{
    // The cell count comes from the furthest range end, so cells behind the last range are not
    // written.
    int32_t total = 0, largest = 0;
    for (const FrameRange& frame : m_frames) {
        total = std::max(total, frame.m_firstCell + frame.m_numCells);
        largest = std::max(largest, frame.m_numCells);
    }
    total = std::min(total, int32_t(m_cells.size()));
    RecordWriter writer(stream);
    const int32_t header[9] = {
            kVersion, int32_t(m_frames.size()), m_frameRate, m_gridSize[0], m_gridSize[1], m_gridSize[2], largest,
            total,    m_hasShades ? total : 0};
    writer.Write(header, sizeof(header));
    writer.Write(m_frames.data(), m_frames.size() * sizeof(FrameRange));
    writer.Write(m_cells.data(), uint64_t(total) * 4);
    if (m_hasShades) {
        // Load accepts only as many shades as cells, so a short shade array is padded with 255.
        std::vector<uint8_t> shades(size_t(total), 255);
        std::copy_n(m_shades.begin(), std::min(shades.size(), m_shades.size()), shades.begin());
        writer.Write(shades.data(), shades.size());
    }
    return writer.IsGood();
}

int32_t BakedSurfaceNet::GetFrameAtTime(float time) const
{
    if (m_numFrames <= 0) return 0;
    const double frame = std::floor(double(m_frameRate) * double(std::max(time, 0.0f)));
    // Written as a negation so that a NaN also ends at the last frame. At rate 30, time 1.5 gives
    // frame 45, or 39 when there are 40 frames.
    if (!(frame < double(m_numFrames - 1))) return m_numFrames - 1;
    return int32_t(std::max(frame, 0.0)); // a negative rate shows the first frame
}

} // namespace Tessarine::TessarineResource
