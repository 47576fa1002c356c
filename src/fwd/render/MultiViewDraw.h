#pragma once
// Drawing once per view of a multi-view or stereo camera: for each view
// the context takes the camera's view matrix with the view's own transform
// before its projection, the view's eye and index, and the device the
// view's viewport; afterwards everything is restored. With a view count of
// 0 (a single ordinary view) the draw runs once as the context stands.

#include <functional>

namespace Tessarine::Fwd {

class RenderContext;

void ForEachView(RenderContext* context, const std::function<void()>& draw);

} // namespace Tessarine::Fwd
