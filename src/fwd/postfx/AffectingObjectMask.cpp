#include "fwd/postfx/AffectingObjectMask.h"

#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <vector>

namespace Tessarine::Fwd {

namespace {

// A link selects its own node and, when it is the root of an imported
// scene, every node that scene created (they keep the root as the owner of
// their time).
bool SelectsNode(const Scenegraph::BaseNode* linked, const Scenegraph::BaseNode* node)
{
    return node && (node == linked || node->m_timeOwner == static_cast<const void*>(linked));
}

} // namespace

uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                  int32_t count)
{
    if (links.GetNumLinks() == 0) return kAllObjectsMask;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < links.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* linked = links.GetNode(i);
        if (!linked) continue;
        for (int32_t e = 0; e < count; ++e) {
            const RenderElement* element = elements[e];
            if (!element || !SelectsNode(linked, element->m_node)) continue;
            const int32_t index = element->GetObjectIndex();
            if (index < 0 || index >= kObjectMaskIndexLimit) continue;
            mask |= 1u << (uint32_t(index) & 31u);
        }
    }
    return mask;
}

uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderManager& manager)
{
    std::vector<const RenderElement*> elements;
    elements.reserve(size_t(manager.GetElementCount()));
    for (int32_t i = 0; i < manager.GetElementCount(); ++i) elements.push_back(manager.GetElement(i));
    return BuildAffectingObjectMask(links, elements.data(), int32_t(elements.size()));
}

} // namespace Tessarine::Fwd
