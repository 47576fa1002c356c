#pragma once
// A node input that takes images from image-producing nodes: it accepts
// only those kinds and knows, for each, where the linked node keeps its
// current texture and which transform maps it. The owning node asks it for
// the texture every frame (Resolve first, so that the linked nodes produce
// their images this frame).
//
// Each kind hands out its image as an ImageSource (familybase/ImageSource.h).
// Kinds and what they yield (world: the linked node's world matrix):
//   video-processing node   its output texture (none without)      world
//   render-to-texture node  its output texture, else its fallback  world
//   image plane             its picture (GetTexture)                world
//   2D image                its picture (GetTexture)                screen placement
//   colour ramp             its ramp texture, refreshed first       identity
//   colour-texture ramp     its image's texture                     identity
//   generator               its output texture (none without)      identity
//   field                   its 2D output copy (none in 3D)         identity
//   (other kinds are accepted and yield nothing until they draw images)

#include "core/math/Matrix44.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class RenderContext;

class ImageNodeInput : public Scenegraph::NodeInput {
public:
    // The accepted kinds' type primes, in the order they are added (the
    // families' numbers are in NodeTypeIds.h).
    static constexpr uint32_t kColourRampPrime = Fwd::kColourRampPrime;
    static constexpr uint32_t kColourTextureRampPrime = Fwd::kColourTextureRampPrime;
    static constexpr uint32_t kImagePlanePrime = Fwd::kImagePlanePrime;
    static constexpr uint32_t kVideoProcessingPrime = 577;
    static constexpr uint32_t kRenderToTexturePrime = Fwd::kRenderToTexturePrime;
    static constexpr uint32_t kFieldPrime = Fwd::kFieldPrime;
    static constexpr uint32_t kGeneratorPrime = Fwd::kGeneratorPrime;
    // Not accepted, but a link to one is answered.
    static constexpr uint32_t kImage2DPrime = Fwd::kImage2DPrime;

    explicit ImageNodeInput(const char* name, int32_t maxLinks = kMaxLinks);

    // Marks the output of the linked video-processing and generator nodes
    // as requested.
    void Resolve() override;
    // Asks the enabled linked video-processing nodes that keep an output
    // for its mip-mapped copy, which their output then is.
    void RequestMipMaps();

    // The texture of the first enabled link that yields one; an image-plane
    // or 2D-image node's answer is final even when it is null.
    D3D11::Texture* GetTexture() const;
    // One link's texture, null when the index is out of range or the node
    // is disabled, out of its time range or yields none; transform (when
    // given) gets the link's transform, identity without one.
    D3D11::Texture* GetLinkTexture(uint32_t index, const RenderContext* context, Core::Matrix44* transform) const;
    // The texture of the last link that yields one (enabled, in range);
    // transform gets the transform of the last link, identity when that
    // link yields nothing.
    D3D11::Texture* GetTextureAndTransform(const RenderContext* context, Core::Matrix44* transform) const;
    // The velocity image of the last link (null when it has none, or is
    // disabled or out of its time range): a render-to-texture node's motion
    // target, an optical-flow node's published flow field, a refine-mask
    // node's refined velocities.
    D3D11::Texture* GetMotionTexture(const RenderContext* context) const;
    // The second output of a linked video-processing node that has an output.
    D3D11::Texture* GetLinkSecondaryOutput(uint32_t index, const RenderContext* context) const;

    // The texture and transform a node yields (null for none); a 2D image's
    // transform needs the context's view and projection.
    static D3D11::Texture* YieldOf(Scenegraph::BaseNode* node, Core::Matrix44* transform,
                                   const RenderContext* context = nullptr);
};

} // namespace Tessarine::Fwd
