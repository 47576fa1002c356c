#pragma once
// The object mask of the post effects that act on chosen objects only
// (AFFECTINGOBJECTMASK): bit (k mod 32) for every object index k that a
// render element of a linked node drew with this frame. Object indices that
// differ by a multiple of 32 share a bit.

#include <cstdint>

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class RenderElement;
class RenderManager;

// Every pixel qualifies.
constexpr uint32_t kAllObjectsMask = 0xFFFFFFFFu;
// Object indices from this on (and -1, GPU particles) have no bit.
constexpr int32_t kObjectMaskIndexLimit = 256;

// No links: every pixel (kAllObjectsMask); otherwise the bits of the
// elements (of the list) that belong to a linked node.
uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                  int32_t count);
// A link to the root of an imported scene selects the elements of every
// node the scene created.
// The same over the render elements the manager collected for the frame.
uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderManager& manager);

} // namespace Tessarine::Fwd
