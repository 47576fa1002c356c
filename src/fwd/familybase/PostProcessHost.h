#pragma once
// A node that runs the post effects among its children on an image of its
// own, so that they do not register with the frame. The render core asks a
// post effect's parent for it with dynamic_cast; any other parent leaves its
// post-effect children to the frame.

namespace Tessarine::Fwd {

class PostProcessHost {
public:
    // Whether it runs them now (a host may pass them through to the frame).
    virtual bool RunsPostProcessChildren() const = 0;

protected:
    ~PostProcessHost() = default;
};

} // namespace Tessarine::Fwd
