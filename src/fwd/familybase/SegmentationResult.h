#pragma once
// One frame's segmentation of a foreground mask, all on the GPU: the
// segment index image (R32_UINT, 0xFFFFFFFF for no segment), the segments'
// boxes, the count buffer (word 0: the number of segments; word 1 set when
// the label space ran full, word 2 when segments past the map's capacity
// were dropped), the map to the previous frame's segments and the static
// bodies made from the boxes. Every slot is borrowed from the render-target
// cache and may be null; Release gives them back.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

struct SegmentationResult {
    // Labels a mask can hold; every foreground pixel takes one at first.
    static constexpr uint32_t kLabelCapacity = 131072;
    // Segments kept per frame (the map and the body buffer hold as many).
    static constexpr uint32_t kMaxSegments = 1024;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kBodyRecordSize = 48;
    // Count buffer words.
    static constexpr uint32_t kCountWord = 0, kLabelOverflowWord = 1, kSegmentOverflowWord = 2;

    D3D11::RenderTarget* m_segmentIndex = nullptr;
    D3D11::StructuredBuffer* m_bounds = nullptr; // kLabelCapacity x (~minX, ~minY, maxX, maxY)
    D3D11::StructuredBuffer* m_count = nullptr;  // 4 words
    D3D11::StructuredBuffer* m_segmentToPrevious = nullptr;
    D3D11::StructuredBuffer* m_staticBodies = nullptr;

    // Returns the slots to the cache and clears them.
    void Release();
};

} // namespace Tessarine::Fwd
