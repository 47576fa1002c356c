#pragma once
// The mask image of a particle node's "Mask Node" link, as the passes
// sample it: a position taken through the transform lands, after the
// division by w, in -1..1 of the image (x and y × 0.5 + 0.5 give its UV).

#include "core/math/Matrix44.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

// A render-to-texture node gives its output and its camera's view
// projection with y turned over; an image plane (or a 2D image) its image
// and the inverse of its aspect-scaled world matrix. Anything else (or
// null) gives no texture and the identity; false then.
bool ResolveParticleMask(Scenegraph::BaseNode* node, D3D11::Texture*& texture, Core::Matrix44& transform);

} // namespace Tessarine::Fwd
