/*
 * Works out which object indices an effect acts on, starting from a node's links. Every path ends
 * in the array version of BuildObjectIndexMask, which goes over links times elements and sets one
 * bit per matching index; the manager version only gathers its elements into an array first. The
 * 32-bit builders fold that wide mask into one word. Having no links at all selects everything, at
 * each entry point.
 */
#include "fwd/postfxbase/AffectingObjectMask.h"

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
    // An element without a node is selected by no link.
    return node && (node == linked || node->m_timeOwner == static_cast<const void*>(linked));
}

} // namespace

bool ObjectIndexMask::IsEmpty() const
{
    for (uint32_t word : m_words)
        if (word) return false;
    return true;
}

bool ObjectIndexMask::Has(int32_t index) const
{
    if (index < 0 || index >= kObjectMaskIndexLimit) return false;
    // Index 70 reads word 70 >> 5 = 2, bit 70 & 31 = 6.
    return (m_words[index >> 5] >> (uint32_t(index) & 31u)) & 1u;
}

uint32_t ObjectIndexMask::Folded() const
{
    // Indices 5 and 37 both end up as bit 5, so a folded mask can also match objects that no link
    // selected.
    uint32_t folded = 0;
    for (uint32_t word : m_words) folded |= word;
    return folded;
}

ObjectIndexMask ObjectIndexMask::All()
{
    ObjectIndexMask mask;
    for (uint32_t& word : mask.m_words) word = 0xFFFFFFFFu;
    return mask;
}

ObjectIndexMask BuildObjectIndexMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                     int32_t count, bool parentsSelect)
{
    // Only a link count of zero means everything. Links that are null or match no element leave
    // the mask empty, so nothing is selected.
    if (links.GetNumLinks() == 0) return ObjectIndexMask::All();
    ObjectIndexMask mask;
    for (uint32_t i = 0; i < links.GetNumLinks(); ++i) {
        const Scenegraph::BaseNode* linked = links.GetNode(i);
        if (!linked) continue;
        for (int32_t e = 0; e < count; ++e) {
            const RenderElement* element = elements[e];
            if (!element) continue;
            const Scenegraph::BaseNode* node = element->m_node;
            const bool selected = SelectsNode(linked, node)
                                  || (parentsSelect && node && node->GetNumParents() > 0
                                      && node->GetParent(0) == linked);
            if (!selected) continue;
            const int32_t index = element->GetObjectIndex();
            // This test must come before the shift below: -1 or 256 would address a word outside
            // the eight.
            if (index < 0 || index >= kObjectMaskIndexLimit) continue;
            mask.m_words[index >> 5] |= 1u << (uint32_t(index) & 31u);
        }
    }
    return mask;
}

ObjectIndexMask BuildObjectIndexMask(const Scenegraph::NodeInput& links, const RenderManager& manager,
                                     bool parentsSelect)
{
    std::vector<const RenderElement*> elements;
    elements.reserve(size_t(manager.GetElementCount()));
    for (int32_t i = 0; i < manager.GetElementCount(); ++i) elements.push_back(manager.GetElement(i));
    return BuildObjectIndexMask(links, elements.data(), int32_t(elements.size()), parentsSelect);
}

uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderElement* const* elements,
                                  int32_t count)
{
    if (links.GetNumLinks() == 0) return kAllObjectsMask;
    return BuildObjectIndexMask(links, elements, count, false).Folded();
}

uint32_t BuildAffectingObjectMask(const Scenegraph::NodeInput& links, const RenderManager& manager)
{
    // Answered before the manager's elements are gathered; folding the full mask would give the
    // same value.
    if (links.GetNumLinks() == 0) return kAllObjectsMask;
    return BuildObjectIndexMask(links, manager, false).Folded();
}

} // namespace Tessarine::Fwd
