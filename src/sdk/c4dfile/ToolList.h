#pragma once

// Intrusive doubly linked lists with head and tail sentinels. Scene
// elements, alias cross-links and chunks are nodes of such lists; a list
// owns its members and deletes them when it is flushed or destroyed.

#include <cstdint>

namespace Tessarine::c4dfile
{

class GeToolNode2D
{
public:
    GeToolNode2D() = default;
    // Unlinks the node from any list it is still in.
    virtual ~GeToolNode2D();

    GeToolNode2D(const GeToolNode2D&) = delete;
    GeToolNode2D& operator=(const GeToolNode2D&) = delete;

    // Links this node in right after `existing` (a node already in a list).
    // A node that is still linked elsewhere is unlinked first.
    void InsertAfter(GeToolNode2D* existing);
    // Unlinks the node when both neighbours are set and clears both links;
    // a node in no list is left alone.
    void Remove();

    // True for a real member of a list: linked, and not the tail sentinel.
    bool IsMember() const { return m_next != nullptr && m_prev != nullptr; }
    // The next real member, or null at the end of the list.
    GeToolNode2D* NextMember() const;
    // The previous real member, or null at the start of the list.
    GeToolNode2D* PrevMember() const;

    GeToolNode2D* m_next = nullptr;
    GeToolNode2D* m_prev = nullptr;
};

class GeToolList2D
{
public:
    GeToolList2D();
    // Deletes every member, then unlinks both sentinels.
    virtual ~GeToolList2D();

    GeToolList2D(const GeToolList2D&) = delete;
    GeToolList2D& operator=(const GeToolList2D&) = delete;

    // The node becomes the first or the last member. A node that is still
    // linked into a list is unlinked first, so no list is ever corrupted.
    void InsertFirst(GeToolNode2D* node);
    void InsertLast(GeToolNode2D* node);
    // Deletes every member in list order and leaves the list empty.
    void FlushAll();
    void FreeAll() { FlushAll(); }

    bool IsEmpty() const { return m_head.m_next == &m_tail; }
    GeToolNode2D* GetFirstNode() const { return IsEmpty() ? nullptr : m_head.m_next; }
    GeToolNode2D* GetLastNode() const { return IsEmpty() ? nullptr : m_tail.m_prev; }
    int32_t CountMembers() const;

    GeToolNode2D m_head;
    GeToolNode2D m_tail;
    int32_t m_word = 0;

private:
    void ResetSentinels();
};

// Typed forms: the members of such a list are all of type T.
template <typename T>
class GeTempPublicNode2D : public GeToolNode2D
{
public:
    T* GetNextMember() const { return static_cast<T*>(NextMember()); }
    T* GetPrevMember() const { return static_cast<T*>(PrevMember()); }
};

template <typename T>
class GeTempPublicList2D : public GeToolList2D
{
public:
    T* GetFirst() const { return static_cast<T*>(GetFirstNode()); }
    T* GetLast() const { return static_cast<T*>(GetLastNode()); }
};

} // namespace Tessarine::c4dfile
