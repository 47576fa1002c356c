#pragma once
// Material textures taken from linked nodes when the material is drawn:
// every node linked to a texture slot is asked in link order (enabled or
// not, in its time range or not) and each that yields a texture replaces
// the slot's, so the last one wins; without one the slot keeps its own.
// The kinds that hand out images answer as image sources
// (familybase/ImageSource.h); a resource modifier is asked only when it is
// none of them:
//   render-to-texture node   its output texture, nothing while it passes through
//   image plane, 2D image    the image of its "Video Node" input, else its own texture
//   colour ramp              its ramp texture, refreshed first
//   colour-texture ramp      its image's texture
//   video-processing node    marked as used; its output texture when it has one
//   generator                marked as used; its output texture when it has one
//   resource modifier        what it puts into a texture slot (a replacement
//                            texture, a texture blender's output); asked
//                            only when a render context is given
// Other image kinds yield nothing until they produce images.

namespace Tessarine::Core {
class NodeInput;
}

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class RenderContext;
}

namespace Tessarine::Fwd {

struct MaterialShadingState;

void ResolveTextureSlot(D3D11::Texture*& texture, const Core::NodeInput* nodes, bool processNow,
                        Scenegraph::RenderContext* context = nullptr);
// Every slot but the metallicness texture, which keeps its own; the
// displacement slot never asks for processing.
void ResolveMaterialTextures(MaterialShadingState& state, bool processNow,
                             Scenegraph::RenderContext* context = nullptr);

} // namespace Tessarine::Fwd
