/*
 * Links and unlinks list nodes by rewriting their neighbours' pointers. Each sentinel has one link
 * that stays null, so the member walks can recognise the ends without knowing which list they are
 * in. Both insert calls of the list go through InsertAfter, which relinks next to a sentinel or
 * the current last node.
 */
#include "sdk/c4dfile/ToolList.h"

namespace Tessarine::c4dfile
{

GeToolNode2D::~GeToolNode2D()
{
    Remove();
}

void GeToolNode2D::InsertAfter(GeToolNode2D* existing)
{
    if (existing == nullptr || existing == this || existing->m_next == nullptr) return;
    // Must come before existing->m_next is read: if this node already follows existing, that
    // pointer changes here, and the old value would link the node to itself.
    Remove();
    m_next = existing->m_next;
    m_prev = existing;
    existing->m_next->m_prev = this;
    existing->m_next = this;
}

void GeToolNode2D::Remove()
{
    if (m_next == nullptr || m_prev == nullptr) return;
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_next = nullptr;
    m_prev = nullptr;
}

GeToolNode2D* GeToolNode2D::NextMember() const
{
    // A node whose own m_next is null is the tail sentinel, so it counts as the end.
    if (m_next == nullptr || m_next->m_next == nullptr) return nullptr;
    return m_next;
}

GeToolNode2D* GeToolNode2D::PrevMember() const
{
    if (m_prev == nullptr || m_prev->m_prev == nullptr) return nullptr;
    return m_prev;
}

GeToolList2D::GeToolList2D()
{
    ResetSentinels();
}

GeToolList2D::~GeToolList2D()
{
    FlushAll();
    m_head.m_next = nullptr;
    m_tail.m_prev = nullptr;
}

void GeToolList2D::ResetSentinels()
{
    m_head.m_next = &m_tail;
    m_head.m_prev = nullptr;
    m_tail.m_prev = &m_head;
    m_tail.m_next = nullptr;
}

void GeToolList2D::InsertFirst(GeToolNode2D* node)
{
    if (node == nullptr || node == &m_head || node == &m_tail) return;
    node->InsertAfter(&m_head);
}

void GeToolList2D::InsertLast(GeToolNode2D* node)
{
    if (node == nullptr || node == &m_head || node == &m_tail) return;
    // If the node is already last, m_tail.m_prev is the node itself and InsertAfter leaves it in
    // place.
    node->InsertAfter(m_tail.m_prev);
}

void GeToolList2D::FlushAll()
{
    GeToolNode2D* node = m_head.m_next;
    while (node != nullptr && node != &m_tail) {
        GeToolNode2D* next = node->m_next;
        // Unlink before deleting, so a destructor that looks at its list
        // sees a consistent one.
        node->m_next = nullptr;
        node->m_prev = nullptr;
        delete node;
        node = next;
    }
    ResetSentinels();
}

int32_t GeToolList2D::CountMembers() const
{
    int32_t count = 0;
    for (GeToolNode2D* node = GetFirstNode(); node != nullptr; node = node->NextMember()) ++count;
    return count;
}

} // namespace Tessarine::c4dfile
