#pragma once
// A node that owns a render layer and has it meet the frame by the layer's
// own blend mode (the deferred compositor's), not by a plain alpha blend.
// The scene asks a layer's owner for it with dynamic_cast.

namespace Tessarine::Fwd {

class BlendedLayerOwner {
public:
    virtual bool ComposesByBlendMode() const = 0;

protected:
    ~BlendedLayerOwner() = default;
};

} // namespace Tessarine::Fwd
