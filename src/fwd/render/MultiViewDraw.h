#pragma once
// Drawing once per view of a multi-view or stereo camera: for each view
// the context takes the camera's view matrix with the view's own transform
// before its projection, the view's eye and index, and the device the
// view's viewport; afterwards everything is restored. With a view count of
// 0 (a single ordinary view) the draw runs once as the context stands.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <functional>

namespace Tessarine::Fwd {

class RenderContext;
struct MultiViewState;

void ForEachView(RenderContext* context, const std::function<void()>& draw);

// The context's camera matrices while one view of a block draws, put back
// when the selection goes. A view draws with the camera's view and the
// view's transform times its projection; the frame before is seen the same
// way, through the camera's previous view and the view's previous transform
// and projection, so that the screen velocities a view writes are its own.
class ViewSelection {
public:
    explicit ViewSelection(RenderContext* context);
    ~ViewSelection();
    ViewSelection(const ViewSelection&) = delete;
    ViewSelection& operator=(const ViewSelection&) = delete;

    // View i's matrices, eye and index (not its viewport).
    void Select(const MultiViewState& views, int32_t i);

private:
    RenderContext* m_context;
    Core::Matrix44 m_view, m_projection, m_previousProjection;
    int32_t m_eye, m_index;
};

} // namespace Tessarine::Fwd
