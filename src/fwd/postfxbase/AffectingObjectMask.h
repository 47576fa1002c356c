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

// One bit for each object index 0..255: bit k in word k / 32.
struct ObjectIndexMask {
    uint32_t m_words[8] = {};

    bool IsEmpty() const;
    bool Has(int32_t index) const;
    // Bit (k mod 32) for every index k set: the 32-bit mask.
    uint32_t Folded() const;
    static ObjectIndexMask All();
};

// No links: every index; otherwise the indices of the elements (of the
// list) that belong to a linked node, or, with parentsSelect, whose node's
// first parent is a linked node.
ObjectIndexMask BuildObjectIndexMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                     int32_t count, bool parentsSelect);
ObjectIndexMask BuildObjectIndexMask(const Scenegraph::NodeInput& links, const RenderManager& manager,
                                     bool parentsSelect);

// No links: every pixel (kAllObjectsMask); otherwise the bits of the
// elements (of the list) that belong to a linked node.
uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                  int32_t count);
// A link to the root of an imported scene selects the elements of every
// node the scene created.
// The same over the render elements the manager collected for the frame.
uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderManager& manager);

} // namespace Tessarine::Fwd
