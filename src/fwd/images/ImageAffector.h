#pragma once
// A node that works on an image a parent hands it (a field affector below an
// image node). The render core's and the families' image passes ask a child
// for it with dynamic_cast; a child without it is tried as the other kinds.

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class RenderContext;

class ImageAffector {
public:
    // Changes the finished image in place when the node works on finished
    // images (else leaves it); scratch holds what it leaves there for the
    // caller to give back.
    virtual void AffectFinishedImage(RenderContext* context, D3D11::RenderTarget*& image,
                                     D3D11::RenderTarget*& scratch) = 0;

protected:
    ~ImageAffector() = default;
};

} // namespace Tessarine::Fwd
