#include "core/system/NodeInput.h"

#include "core/system/BaseNode.h"
#include "core/system/Envelope.h"
#include "core/system/ExchangeSortOrder.h"

#include <utility>
#include <vector>

namespace Tessarine::Core {

NodeInput::NodeInput(const char* name, int32_t maxLinks)
    : m_name(name ? name : ""), m_owner(nullptr), m_maxLinks(maxLinks), m_flag(1)
{
}

NodeInput::NodeInput(int32_t maxLinks) : NodeInput("", maxLinks) {}

NodeInput::NodeInput(Envelope* owner, int32_t maxLinks)
    : m_name(""), m_owner(owner), m_maxLinks(maxLinks), m_flag(0)
{
}

NodeInput::~NodeInput() = default;

void NodeInput::Resolve() {}

void NodeInput::AddLink(BaseNode* node) { AddLink(node, nullptr); }

void NodeInput::AddLink(BaseNode* node, Envelope* envelope)
{
    for (uint32_t i = 0; i < m_links.GetCount(); ++i)
        if (m_links[i].m_node == node)
            return;
    m_links.PushBack(Link{node, envelope});
    LinksChanged();
}

void NodeInput::RemoveLink(BaseNode* node)
{
    uint32_t i = 0;
    while (i < m_links.GetCount()) {
        if (m_links[i].m_node == node)
            m_links.RemoveAt(i);
        else
            ++i;
    }
    LinksChanged();
}

void NodeInput::ClearLinks()
{
    m_links.Clear();
    LinksChanged();
}

void NodeInput::LinksChanged()
{
    if (m_linkedWord)
        *m_linkedWord = m_links.GetCount() > 0 ? *m_linkedWord | m_linkedBit : *m_linkedWord & ~m_linkedBit;
    if (m_owner) {
        m_owner->m_linked = m_links.GetCount() > 0;
        m_owner->Changed();
    }
}

const char* NodeInput::GetName() const { return m_owner ? m_owner->GetName() : m_name; }

void NodeInput::AddAcceptedType(uint32_t typeId) { m_acceptedTypes.PushBack(typeId); }

bool NodeInput::AcceptsType(uint32_t typeId) const
{
    const uint32_t n = m_acceptedTypes.GetCount();
    if (n == 0)
        return true;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t t = m_acceptedTypes[i];
        // A listed 0 is no type id; it accepts nothing.
        if (t != 0 && typeId >= t && typeId % t == 0)
            return true;
    }
    return false;
}

void NodeInput::SortLinks()
{
    const uint32_t n = m_links.GetCount();
    if (n < 2)
        return;
    if (n <= 16) {
        for (uint32_t i = 0; i + 1 < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) {
                const BaseNode* a = m_links[i].m_node;
                const BaseNode* b = m_links[j].m_node;
                if (a && b && b->IsBeforeInGraph(*a))
                    m_links.Swap(i, j);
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
        if (const BaseNode* node = m_links[i].m_node) {
            places.push_back(i);
            links.push_back(m_links[i]);
            int32_t x = 0, y = 0;
            node->GetGraphPosition(x, y);
            positions.emplace_back(y, x);
        }
    const std::vector<size_t> order = ExchangeSortOrder(positions);
    for (size_t k = 0; k < order.size(); ++k)
        m_links[places[k]] = links[order[k]];
    LinksChanged();
}

} // namespace Tessarine::Core
