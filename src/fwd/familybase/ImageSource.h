#pragma once
// A node that hands out an image: to a material texture slot that links it
// and to an image input (familybase/ImageNodeInput.h). The render core asks
// a linked node for it with dynamic_cast; a node without it yields nothing
// and is left as it is.

#include "core/math/Matrix44.h"

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
}

namespace Tessarine::Fwd {

class RenderContext;

class ImageSource {
public:
    // Linked to a texture slot: the image the slot samples, null to leave
    // the slot's own. A kind that makes its image only on request marks it
    // requested first.
    virtual D3D11::Texture* SlotImage() = 0;
    // Linked to an image input: the image (null for none), leaving the node
    // unmarked. When there is an image and a transform is asked for, the
    // transform gets what maps it; otherwise it is left alone (the caller
    // starts it at identity, which a kind that maps with none keeps).
    virtual D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) = 0;
    // Marks the output as requested this frame (for kinds that make one only
    // when it is used).
    virtual void RequestImage() {}
    // Makes the image mip-mapped, for kinds that keep an output.
    virtual void RequestImageMipMaps() {}
    // The velocity image the node publishes beside its image; null without.
    virtual const D3D11::RenderTarget* ImageMotionTarget() const { return nullptr; }
    // A second output beside the image; null without.
    virtual D3D11::Texture* SecondImage() { return nullptr; }
    // Whether the node's answer ends an image input's search for a first
    // image, even when it has none.
    virtual bool EndsImageSearch() const { return false; }

protected:
    ~ImageSource() = default;
};

} // namespace Tessarine::Fwd
