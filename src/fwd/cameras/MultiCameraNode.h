#pragma once
// The multi camera at run time: one frame seen through several linked
// cameras at once. Each linked camera gets a cell of the layer's view grid
// (four cells a row, in link order) and draws there with its own view and
// projection; the group's own view and projection stay the identity.

#include "scenegraph/cameras/MultiCameraNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

struct MultiViewState;

class MultiCameraNode : public Scenegraph::MultiCameraNode {
public:
    // The views one frame holds: later linked cameras are not drawn.
    static constexpr uint32_t kMaxViews = 12;
    static constexpr uint32_t kViewsPerRow = 4;
    // The longest side of a 2D texture the device creates: the grid of
    // views is one target and must fit in it.
    static constexpr uint32_t kMaxGridSide = 16384;

    MultiCameraNode();
    ~MultiCameraNode() override;

    // Fills the context's multi-view block from the linked cameras.
    void PrepareFrame(Scenegraph::RenderContext* context) override;

    // The size of one cell for n views on an output of the given size:
    // the set resolution, else the output width shared among the views and
    // the output height; shrunk (keeping at least one pixel) so that the
    // grid fits in a texture of maxSide. Returns false when it was shrunk.
    static bool CellSize(uint32_t widthResolution, uint32_t heightResolution, uint32_t views, uint32_t outputWidth,
                         uint32_t outputHeight, uint32_t maxSide, uint32_t& width, uint32_t& height);

private:
    bool m_toldTooManyViews = false;
};

} // namespace Tessarine::Fwd
