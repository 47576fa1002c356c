#pragma once
// What the frame's walks read of a parent's many children, packed apart
// from the children's own objects: a byte a child saying whether it is a
// plain leaf (a node of the scene graph's own two classes, with one parent
// and no children). A plain leaf's time pass does nothing its update does
// not do again, and its update pass only resets its frame words (the
// rendered flag, the path indices, the instance records' roll), which
// nothing reads before the node's own render. So the time and update
// passes of a pooled parent leave its plain leaves alone, and the render
// walk does their update's work just before it renders each of them: a
// frame of 20,000 still children then reads each child's object in one
// pass rather than three.
//
// The work owed is always paid before anything could see it undone: by
// the parent's render walk, by its own render when it stops before its
// children, by any change of a list of children (which might remove an
// owed child), by the next update of the parent, by the instance reset,
// and at the end of the outermost render walk for every parent whose
// render did not come.

#include <cstdint>
#include <vector>

namespace Tessarine::Scenegraph {

class BaseNode;

class ChildWalkPool {
public:
    // Parents with fewer children walk them as before.
    static constexpr uint32_t kMinChildren = 4;

    // The parent's pool, made or brought up to date for its present
    // children; null for a parent with fewer children or of a class whose
    // walks are its own.
    static ChildWalkPool* For(BaseNode* parent);
    // The pool of a parent that owes its plain leaves their update; null
    // when it owes nothing.
    static ChildWalkPool* Owing(const BaseNode* parent);
    // Pays what every parent owes (before the hierarchy changes, at the end
    // of the outermost render walk).
    static void PayAll();
    // A parent goes: what it owed goes with it (its children are not
    // walked by it again).
    static void Forget(const BaseNode* parent);
    // A parent lets go of all its children: what it owed them is dropped
    // unpaid (they may be gone already).
    static void Drop(const BaseNode* parent);
    static bool AnyOwed() { return s_numOwing > 0; }

    // Whether child i is a plain leaf whose time and update passes are left
    // to the render walk.
    bool IsPlainLeaf(uint32_t i) const { return i < m_plainLeaf.size() && m_plainLeaf[i] != 0; }
    uint32_t GetNumPlainLeaves() const { return m_numPlainLeaves; }

    // The update pass: the parent's plain leaves are owed their update.
    void Defer(BaseNode* parent);
    // Pays child i's update if the pool owes it (the render walk, child by
    // child); Settle then marks the whole pool paid.
    void PayChild(BaseNode* parent, uint32_t i);
    void Settle(const BaseNode* parent);
    // Pays every owed child now.
    void PayAllOf(BaseNode* parent);

    // What a plain leaf's update does to it.
    static void ResetFrameWords(BaseNode* leaf);

    // Counted work, for tests: the plain leaves whose update the render
    // walk did, and the children the time and update passes left alone.
    static uint64_t GetLeafUpdatesPaid();
    static uint64_t GetLeafVisitsSkipped();
    static void CountSkipped(uint64_t n);

private:
    void Rebuild(const BaseNode* parent);

    uint64_t m_epoch = ~uint64_t(0);
    const void* m_list = nullptr;
    uint32_t m_count = 0;
    uint32_t m_numPlainLeaves = 0;
    // The children before this one are paid.
    uint32_t m_paidUpTo = 0;
    bool m_owed = false;
    // Whether the pool's parent is in s_owing.
    bool m_listed = false;
    std::vector<uint8_t> m_plainLeaf;

    // The parents that owed since the last PayAll (some may have paid), and
    // how many owe now.
    struct Listed {
        const BaseNode* parent;
        ChildWalkPool* pool; // the map's entries keep their places
    };
    static std::vector<Listed> s_owing;
    static uint32_t s_numOwing;
};

} // namespace Tessarine::Scenegraph
