/*
 * Keeps an input's links and accepted types in a record allocated on first need, and passes link
 * changes outward. Adding, removing, clearing and sorting all finish in LinksChanged, which
 * refreshes the mirrored bit and then the owning envelope. An add that finds the node already
 * linked, or a sort of fewer than two links, returns before that step.
 */
#include "core/system/NodeInput.h"

#include "core/system/BaseNode.h"
#include "core/system/Envelope.h"
#include "core/system/ExchangeSortOrder.h"

#include <utility>
#include <vector>

namespace Tessarine::Core {

const NodeInput::Link NodeInput::s_noLink;

NodeInput::NodeInput(const char* name, int32_t maxLinks)
    : m_name(name ? name : ""), m_maxLinks(maxLinks), m_flag(1), m_embedded(false)
{
}

NodeInput::NodeInput(int32_t maxLinks) : NodeInput("", maxLinks) {}

NodeInput::NodeInput(Envelope* owner, int32_t maxLinks)
    : m_owner(owner), m_maxLinks(maxLinks), m_flag(0), m_embedded(owner != nullptr)
{
    // m_name and m_owner share storage, and GetName reads m_name when m_embedded is false, so a
    // null owner has to be replaced by a real string.
    if (!owner) m_name = "";
}

NodeInput::~NodeInput() { delete m_lists; }

NodeInput::Lists& NodeInput::TheLists()
{
    if (!m_lists) m_lists = new Lists;
    return *m_lists;
}

void NodeInput::Resolve() {}

void NodeInput::AddLink(BaseNode* node) { AddLink(node, nullptr); }

void NodeInput::AddLink(BaseNode* node, Envelope* envelope)
{
    InlineArray<Link, 1>& list = TheLists().links;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i].m_node == node)
            return;
    list.PushBack(Link{node, envelope});
    LinksChanged();
}

void NodeInput::RemoveLink(BaseNode* node)
{
    if (!m_lists) {
        LinksChanged();
        return;
    }
    InlineArray<Link, 1>& list = m_lists->links;
    uint32_t i = 0;
    while (i < list.GetCount()) {
        // After a removal the next link slides into index i, so i must not advance. Removing B
        // from A, B, B, C removes twice at index 1, then moves on to C.
        if (list[i].m_node == node)
            list.RemoveAt(i);
        else
            ++i;
    }
    LinksChanged();
}

void NodeInput::ClearLinks()
{
    // The accepted types live in the same record and survive, so the record itself is not deleted.
    if (m_lists) m_lists->links.Clear();
    LinksChanged();
}

void NodeInput::LinksChanged()
{
    const bool linked = GetNumLinks() > 0;
    if (m_linkedWord && m_linkedShift != kNoBit) {
        const uint32_t bit = 1u << m_linkedShift;
        *m_linkedWord = linked ? *m_linkedWord | bit : *m_linkedWord & ~bit;
    }
    if (m_embedded) {
        // Stored before Changed() runs, so whatever that call reaches reads the current state.
        m_owner->m_linked = linked;
        m_owner->Changed();
    }
}

const char* NodeInput::GetName() const { return m_embedded ? m_owner->GetName() : m_name; }

void NodeInput::AddAcceptedType(uint32_t typeId)
{
    if (m_inlineTypes == 0) {
        m_firstType = typeId;
        m_inlineTypes = 1;
    } else {
        TheLists().acceptedTypes.PushBack(typeId);
    }
}

bool NodeInput::AcceptsType(uint32_t typeId) const
{
    // A listed 0 still counts here: it ends the accept-everything state although it matches
    // nothing. With 4 and 6 listed, 12 passes on the first type, while 9 fails both.
    if (m_inlineTypes == 0)
        return true;
    if (IsOfType(typeId, m_firstType))
        return true;
    const uint32_t n = m_lists ? m_lists->acceptedTypes.GetCount() : 0;
    for (uint32_t i = 0; i < n; ++i)
        if (IsOfType(typeId, m_lists->acceptedTypes[i]))
            return true;
    return false;
}

void NodeInput::SortLinks()
{
    const uint32_t n = GetNumLinks();
    // This return also covers a missing record, which counts as zero links, so m_lists can be
    // dereferenced below.
    if (n < 2)
        return;
    InlineArray<Link, 1>& list = m_lists->links;
    if (n <= 16) {
        for (uint32_t i = 0; i + 1 < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) {
                // Both nodes are read again on each pass because a swap may have put another link
                // at i.
                const BaseNode* a = list[i].m_node;
                const BaseNode* b = list[j].m_node;
                if (a && b && b->IsBeforeInGraph(*a))
                    list.Swap(i, j);
            }
        LinksChanged();
        return;
    }
    // The same order for many links: links without a node keep their
    // places, the others are put in order around them.
    std::vector<uint32_t> places;
    std::vector<Link> links;
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (uint32_t i = 0; i < n; ++i)
        if (const BaseNode* node = list[i].m_node) {
            places.push_back(i);
            links.push_back(list[i]);
            int32_t x = 0, y = 0;
            node->GetGraphPosition(x, y);
            // y goes first, so comparing two pairs looks at y and falls back to x on a tie.
            positions.emplace_back(y, x);
        }
    // order[k] is the index in links of the entry that goes to places[k]. With places 0, 2, 3 and
    // order 2, 0, 1, list[0] receives links[2], and the link without a node at list[1] is
    // untouched.
    const std::vector<size_t> order = ExchangeSortOrder(positions);
    for (size_t k = 0; k < order.size(); ++k)
        list[places[k]] = links[order[k]];
    LinksChanged();
}

} // namespace Tessarine::Core
