/*
 * Carries a test's data on its round trip. Volume or Target packs a grid into the format's bytes
 * and uploads it, a solver pass runs on the lent resource, and Read unpacks the result by the size
 * and format the resource itself reports. MaxDifference then compares that with a CPU reference
 * grid. Pack and Unpack share one byte layout, set by Channels and IsHalf, so a change to one of
 * them needs the same change in the other. Tests set a tolerance on the worst difference, since
 * passes round and half floats lose digits.
 */
#pragma once
// Grid-fluid tests on the headless device: grids of RGBA cells uploaded into
// volumes and 2D targets lent by the render-target cache (as the solvers'
// own results are), and read back as grids of floats.

#include "FwdTestSupport.h"
#include "support/FluidSolverReference.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

namespace FluidGrid = TessTest::FluidReference;

class FluidGpuFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // Set after BeginFrame, so this step holds whatever BeginFrame leaves there. Tests derive
        // numbers from it: a fade rate of 15 gives r·dt = 0.5, and 30 gives 1.
        m_context->m_deltaTime = 1.0f / 30.0f;
    }

    // Formats not named here are handled as 32-bit floats, so a new half format has to be added
    // here and, unless it has four channels, in Channels too.
    static bool IsHalf(Gpu::Format format)
    {
        return format == Gpu::FORMAT_R16G16B16A16_FLOAT || format == Gpu::FORMAT_R16_FLOAT;
    }
    static uint32_t Channels(Gpu::Format format)
    {
        if (format == Gpu::FORMAT_R32G32_FLOAT) return 2;
        return (format == Gpu::FORMAT_R16_FLOAT || format == Gpu::FORMAT_R32_FLOAT) ? 1 : 4;
    }
    // Cells keep their order and rows carry no padding. Channels the format lacks are dropped: a
    // 16³ grid takes 65536 bytes as four 32-bit floats, 32768 as four halves.
    static std::vector<uint8_t> Pack(const FluidGrid::Grid& grid, Gpu::Format format)
    {
        const uint32_t channels = Channels(format), size = IsHalf(format) ? 2 : 4;
        std::vector<uint8_t> bytes(grid.cells.size() * channels * size);
        for (size_t i = 0; i < grid.cells.size(); ++i)
            for (uint32_t c = 0; c < channels; ++c) {
                // In a four-channel half format, channel 1 of cell 3 starts at byte (3 * 4 + 1) *
                // 2 = 26.
                uint8_t* at = &bytes[(i * channels + c) * size];
                if (size == 2) {
                    const uint16_t half = Tessarine::Core::FloatToHalf(grid.cells[i][c]);
                    std::memcpy(at, &half, 2);
                } else {
                    std::memcpy(at, &grid.cells[i][c], 4);
                }
            }
        return bytes;
    }
    static FluidGrid::Grid Unpack(const std::vector<uint8_t>& bytes, int w, int h, int d, Gpu::Format format)
    {
        FluidGrid::Grid grid(w, h, d);
        const uint32_t channels = Channels(format), size = IsHalf(format) ? 2 : 4;
        // Too few bytes give the grid as constructed rather than a read past the end. Channels the
        // format lacks also keep their constructed value.
        if (bytes.size() < grid.cells.size() * channels * size) return grid;
        for (size_t i = 0; i < grid.cells.size(); ++i)
            for (uint32_t c = 0; c < channels; ++c) {
                const uint8_t* at = &bytes[(i * channels + c) * size];
                if (size == 2) {
                    uint16_t half;
                    std::memcpy(&half, at, 2);
                    grid.cells[i][c] = Tessarine::Core::HalfToFloat(half);
                } else {
                    std::memcpy(&grid.cells[i][c], at, 4);
                }
            }
        return grid;
    }
    // The grid rounded through the format (what the GPU holds).
    static FluidGrid::Grid Rounded(const FluidGrid::Grid& grid, Gpu::Format format)
    {
        // Feeding the reference this grid keeps upload rounding out of the measured solver error.
        return Unpack(Pack(grid, format), grid.w, grid.h, grid.d, format);
    }

    // The volume is borrowed and nothing here gives it back: the caller passes it, or whatever a
    // pass left in its slot, to ReturnVolume.
    D3D11::VolumeTexture* Volume(const FluidGrid::Grid& grid, Gpu::Format format = Gpu::FORMAT_R32G32B32A32_FLOAT)
    {
        D3D11::VolumeTexture* volume = Fwd::FluidPass::BorrowVolume(grid.w, grid.h, grid.d, format);
        // EXPECT, because gtest's ASSERT macros need a function returning void; the null check
        // then ends the upload.
        EXPECT_NE(volume, nullptr);
        if (!volume) return nullptr;
        const std::vector<uint8_t> bytes = Pack(grid, format);
        // Bytes per row of x: 65536 / (16 * 16) = 256 for a 16³ grid of 32-bit RGBA, and 256 * 16
        // = 4096 per slice.
        const uint32_t row = uint32_t(bytes.size() / (size_t(grid.h) * grid.d));
        Context()->UpdateSubresource(volume->GetTexture(), 0, nullptr, bytes.data(), row, row * grid.h);
        return volume;
    }
    FluidGrid::Grid Read(D3D11::VolumeTexture* volume)
    {
        if (!volume) return {};
        const auto& desc = volume->GetDesc();
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0), int(desc.Width),
                      int(desc.Height), int(desc.Depth), desc.Format);
    }
    D3D11::RenderTarget* Target(const FluidGrid::Grid& grid, Gpu::Format format = Gpu::FORMAT_R32G32B32A32_FLOAT)
    {
        D3D11::RenderTarget* target = Fwd::FluidPass::BorrowTarget(grid.w, grid.h, format);
        EXPECT_NE(target, nullptr);
        if (!target) return nullptr;
        const std::vector<uint8_t> bytes = Pack(grid, format);
        // The row pitch divides by the height alone, so the grid must have a depth of 1. The slice
        // pitch has no meaning for a 2D texture.
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, bytes.data(),
                                     uint32_t(bytes.size() / grid.h), 0);
        return target;
    }
    FluidGrid::Grid Read(D3D11::RenderTarget* target)
    {
        if (!target) return {};
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture(), 0),
                      int(target->GetWidth()), int(target->GetHeight()), 1, target->GetFormat());
    }

    // The largest difference over the first `channels` channels; cells
    // flagged by skip are left out.
    template <class Skip>
    static float MaxDifference(const FluidGrid::Grid& a, const FluidGrid::Grid& b, int channels, Skip skip)
    {
        // Checks cell counts only, so both grids must have the same shape. A mismatch is recorded
        // and the loop goes on, with the index test below keeping it within b.
        EXPECT_EQ(a.cells.size(), b.cells.size());
        float worst = 0;
        for (int z = 0; z < a.d; ++z)
            for (int y = 0; y < a.h; ++y)
                for (int x = 0; x < a.w; ++x) {
                    if (skip(x, y, z) || size_t((z * a.h + y) * a.w + x) >= b.cells.size()) continue;
                    for (int c = 0; c < channels; ++c)
                        worst = std::max(worst, std::fabs(a.At(x, y, z)[c] - b.At(x, y, z)[c]));
                }
        return worst;
    }
    // Passing 3 leaves w out, for passes whose w is not under test.
    static float MaxDifference(const FluidGrid::Grid& a, const FluidGrid::Grid& b, int channels = 4)
    {
        return MaxDifference(a, b, channels, [](int, int, int) { return false; });
    }
};

} // namespace TessTest
