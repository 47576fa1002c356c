#pragma once
// Per-pixel fragment lists: a record holding the shared effect whose passes
// count fragments per pixel ("GenerateCellCounts"), turn the counts into
// list offsets with a histopyramid ("HistopyramidCountDown" builds the
// coarser levels, "HistopyramidCountUp0" and "HistopyramidCountUp" the
// offsets from the coarsest level down) and sort each pixel's fragments by
// depth ("SortFragments8"), plus slots for the per-frame targets and
// buffers such lists need, which the owner fills during a frame and
// ReleaseFrameResources returns to the render-target cache.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class DeepPixelBuffer {
public:
    // Fragments one pixel's sort takes at most.
    static constexpr uint32_t kMaxSortedFragments = 64;

    // Takes a reference on the shared effect and the shared full-screen
    // triangle, making them when missing (null without a device).
    DeepPixelBuffer();
    ~DeepPixelBuffer();
    DeepPixelBuffer(const DeepPixelBuffer&) = delete;
    DeepPixelBuffer& operator=(const DeepPixelBuffer&) = delete;

    // Every filled slot back to the cache, emptied.
    void ReleaseFrameResources();

    BaseShader* GetEffect() const { return m_effect; }
    BaseGeometry* GetFullScreenTriangle() const { return m_fullScreenTriangle; }

    // Slots the owner borrows into during a frame.
    D3D11::RenderTarget* m_pixelCounts = nullptr;
    D3D11::RenderTarget* m_cellCounts = nullptr;
    D3D11::RenderTarget* m_cellOffsets = nullptr;
    D3D11::StructuredBuffer* m_samples = nullptr;
    D3D11::StructuredBuffer* m_sortedSamples = nullptr;
    // Three settings whose meaning is the owner's.
    int32_t m_settings[3] = {16, 4, 1024};

private:
    BaseShader* m_effect = nullptr;             // one reference on the shared one
    BaseGeometry* m_fullScreenTriangle = nullptr; // one reference on the shared one
};

} // namespace Tessarine::Fwd
